// Pictures read from files are held at the size they are drawn, decoded side by side on worker
// threads when a frame first shows them, and show the same pixels as a picture held whole.
#include <chrono>
#include <fstream>
#include <thread>

#include <SDL2/SDL.h>

#include <functional>
#include <string>

#include "support/ReadWholeFile.h"
#include "support/TempFolder.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/render/PictureDecoder.h"
#include "engine/render/SizedCopy.h"
#include "engine/render/SpriteRenderer.h"
#include "RenderTestSupport.h"

using namespace Velm;
using namespace Velm::Testing;

namespace {

constexpr int kWidth = 200, kHeight = 100;

// A picture large enough to be read ahead: 600 x 500, all green.
Image GreenPicture() {
    Image image(600, 500);
    for (int i = 0; i < 600 * 500; ++i) {
        image.Data()[i * 4 + 1] = 255;
        image.Data()[i * 4 + 3] = 255;
    }
    return image;
}

// width x height pixels of one ARGB colour, for a sized copy.
SDL_Surface* SolidSurface(int width, int height, Uint32 argb) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(surface, nullptr, argb);
    return surface;
}

// One-pixel stripes of four colours with a vertical fade: shrinking it mixes neighbours, so any
// other way of shrinking shows.
Image Stripes() {
    Image image(kWidth, kHeight);
    const Color32 colours[4] = {Red, Green, Blue, White};
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const Color32 c = colours[x % 4];
            std::uint8_t* p = image.Data() + (y * kWidth + x) * 4;
            p[0] = static_cast<std::uint8_t>(c.r * y / kHeight);
            p[1] = c.g;
            p[2] = static_cast<std::uint8_t>(c.b * (kHeight - y) / kHeight);
            p[3] = 255;
        }
    return image;
}

struct PictureSize : RenderFixture {
    VelmTest::TempFolder folder;
    std::filesystem::path stripesFile = folder / "Stripes.png";

    void SetUp() override {
        RenderFixture::SetUp();
        ASSERT_TRUE(Stripes().SavePng(stripesFile));
    }
    SpriteRenderer& Add(std::shared_ptr<Sprite> sprite, float x) {
        GameObject& o = GameObject::Create("picture");
        o.transform().SetPosition({x, 0, 0});
        auto& r = o.AddComponent<SpriteRenderer>();
        r.SetSprite(std::move(sprite));
        return r;
    }
    // At 192 pixels per unit the 200 x 100 picture covers 100 x 50 screen pixels at scale 1.
    std::shared_ptr<Sprite> FromFile() { return Sprite::Create(Texture::Load(stripesFile), {}, 192); }
    std::shared_ptr<Sprite> InMemory() {
        const Image stripes = Stripes();
        return Sprite::Create(Texture::FromPixels(kWidth, kHeight, stripes.Data()), {}, 192);
    }
    // The screen pixels of a 100 x 50 picture centred at world x (96 pixels per unit).
    static std::vector<Color32> Region(const Image& frame, float x, int w = 100, int h = 50) {
        std::vector<Color32> pixels;
        const int left = 270 + static_cast<int>(x * 96) - w / 2, top = 480 - h / 2;
        for (int row = top; row < top + h; ++row)
            for (int col = left; col < left + w; ++col) pixels.push_back(frame.GetPixel(col, row));
        return pixels;
    }
};

TEST_F(PictureSize, HeldAtItsDrawnSizeWithThePixelsOfAPictureHeldWhole) {
    auto file = FromFile();
    Add(file, -1.5f);
    Add(InMemory(), 1.5f);
    const Image frame = graphics.Capture();
    EXPECT_EQ(file->GetTexture().PixelWidth(), 100);
    EXPECT_EQ(file->GetTexture().PixelHeight(), 50);
    EXPECT_EQ(file->GetTexture().Width(), kWidth) << "sizes stay the file's";
    EXPECT_EQ(Region(frame, -1.5f), Region(frame, 1.5f));
    EXPECT_NE(Region(frame, -1.5f)[0], Black);
}

TEST_F(PictureSize, GrowsSharpWhileSettlingAndLetsTheWholePixelsGo) {
    auto file = FromFile();
    SpriteRenderer& drawn = Add(file, -1.5f);
    SpriteRenderer& reference = Add(InMemory(), 1.5f);
    Texture& texture = file->GetTexture();
    Texture::Tick(1000);
    drawn.transform().SetLocalScale({0.5f, 0.5f, 1});
    graphics.Capture();
    EXPECT_EQ(texture.PixelWidth(), 50);
    EXPECT_EQ(Texture::PicturesKeptWhole(), 1) << "kept while its size settles";
    // Growing in: each larger size at once, from the pixels kept.
    drawn.transform().SetLocalScale({1, 1, 1});
    Image frame = graphics.Capture();
    EXPECT_EQ(texture.PixelWidth(), 100);
    EXPECT_EQ(Region(frame, -1.5f), Region(frame, 1.5f));

    Texture::Tick(1000 + Texture::kSettleTicks);
    EXPECT_EQ(Texture::PicturesKeptWhole(), 1);
    Texture::Tick(1001 + Texture::kSettleTicks);
    EXPECT_EQ(Texture::PicturesKeptWhole(), 0) << "settled: only the drawn size is held";

    // Larger again once settled: read from the file for a size asked for two frames in a row.
    drawn.transform().SetLocalScale({2, 2, 1});
    reference.transform().SetLocalScale({2, 2, 1});
    graphics.Capture();
    EXPECT_EQ(texture.PixelWidth(), 100) << "one frame at a new size reads nothing";
    frame = graphics.Capture();
    EXPECT_EQ(texture.PixelWidth(), kWidth);
    EXPECT_EQ(Region(frame, -1.5f, 200, 100), Region(frame, 1.5f, 200, 100));
}

TEST_F(PictureSize, AFramesNewPicturesDecodeSideBySideAndABrokenOneDrawsNothing) {
    // A PNG whose header is whole and whose pixels are cut off.
    std::string bytes;
    {
        std::ifstream in(stripesFile, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    const auto broken = folder / "Broken.png";
    std::ofstream(broken, std::ios::binary) << bytes.substr(0, 60);
    auto brokenSprite = Sprite::Create(Texture::Load(broken), {}, 192);
    ASSERT_NE(brokenSprite, nullptr) << "its size comes from the header";

    std::vector<std::shared_ptr<Sprite>> sprites;
    for (float x : {-1.5f, 0.0f, 1.5f}) Add(sprites.emplace_back(FromFile()), x).transform().SetPosition({x, 1.5f, 0});
    Add(brokenSprite, 0);
    Add(InMemory(), 1.5f);
    LogCapture log;
    const Image frame = graphics.Capture();
    EXPECT_EQ(Texture::DeferredDecodes(), 4);
    for (const auto& s : sprites) EXPECT_EQ(s->GetTexture().PixelWidth(), 100);
    const std::vector<Color32> reference = Region(frame, 1.5f);
    for (float x : {-1.5f, 0.0f, 1.5f}) {
        std::vector<Color32> shown;
        const int left = 270 + static_cast<int>(x * 96) - 50, top = 480 - 144 - 25;
        for (int row = top; row < top + 50; ++row)
            for (int col = left; col < left + 100; ++col) shown.push_back(frame.GetPixel(col, row));
        EXPECT_EQ(shown, reference) << "the picture at " << x;
    }
    EXPECT_EQ(Region(frame, 0)[0], Black) << "the broken picture draws nothing";
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
    graphics.Capture();
    EXPECT_EQ(log.Count(LogLevel::Error), 1u) << "reported once";
}

// Large pictures start reading when loaded, before any draw asks; one never drawn lets go.
TEST_F(PictureSize, LargePicturesReadAheadOfTheirFirstDraw) {
    const Image large = GreenPicture();
    ASSERT_TRUE(large.SavePng(folder / "Large.png"));
    Texture::Tick(2000);
    Texture::SetReadLargePicturesAhead(true);
    auto drawn = Sprite::Create(Texture::Load(folder / "Large.png"), {}, 600);
    auto never = Texture::Load(folder / "Large.png");
    auto small = Texture::Load(stripesFile);
    Texture::SetReadLargePicturesAhead(false);
    EXPECT_EQ(Texture::PicturesReadAhead(), 2) << "the small picture waits for its draw";
    Add(drawn, 0);
    const Image frame = graphics.Capture();
    EXPECT_EQ(frame.AtScreenPoint(270, 480), Green);
    EXPECT_EQ(drawn->GetTexture().PixelWidth(), 96) << "shrunk to its drawn size from the read ahead";
    EXPECT_EQ(Texture::PicturesReadAhead(), 1);
    Texture::Tick(2000 + Texture::kAheadTicks);
    EXPECT_EQ(Texture::PicturesReadAhead(), 1) << "kept a while for its draw";
    for (int i = 0; i < 2000 && Texture::PicturesReadAhead() > 0; ++i) {
        Texture::Tick(2001 + Texture::kAheadTicks);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(Texture::PicturesReadAhead(), 0) << "not drawn in time: let go";
    EXPECT_EQ(never->PixelWidth(), 0);
}

// A read begun before anything loads the file (the first screen's background while the window
// opens) is taken over by its Load; one no Load takes in time is let go.
TEST_F(PictureSize, EarlyReadsAreTakenOverByTheirLoad) {
    const Image large = GreenPicture();
    ASSERT_TRUE(large.SavePng(folder / "Large.png"));
    ASSERT_TRUE(large.SavePng(folder / "Unused.png"));
    EXPECT_FALSE(Texture::ReadEarly(stripesFile)) << "small pictures wait for their draw";
    EXPECT_FALSE(Texture::ReadEarly(folder / "Missing.png"));
    EXPECT_TRUE(Texture::ReadEarly(folder / "Large.png"));
    EXPECT_TRUE(Texture::ReadEarly(folder / "Large.png"));
    EXPECT_TRUE(Texture::ReadEarly(folder / "Unused.png"));
    EXPECT_EQ(Texture::EarlyReads(), 2) << "one read per file";

    auto drawn = Sprite::Create(Texture::Load(folder / "Large.png"), {}, 600);
    EXPECT_EQ(Texture::EarlyReads(), 1);
    EXPECT_EQ(Texture::PicturesReadAhead(), 1) << "the load took the read over";
    Add(drawn, 0);
    const Image frame = graphics.Capture();
    EXPECT_EQ(frame.AtScreenPoint(270, 480), Green);
    EXPECT_EQ(drawn->GetTexture().PixelWidth(), 96) << "shrunk to its drawn size from the early read";
    EXPECT_EQ(Texture::PicturesReadAhead(), 0);

    for (std::uint64_t i = 0; i <= Texture::kAheadTicks; ++i) Texture::Tick(5000 + i);
    EXPECT_EQ(Texture::EarlyReads(), 0) << "never loaded: let go";
    EXPECT_EQ(Texture::Load(folder / "Unused.png")->PixelWidth(), 0) << "a later load reads at its draw";
    EXPECT_EQ(Texture::PicturesReadAhead(), 0);
}

// A copy made ahead at the size a draw needs is drawn in place of decoding and shrinking the
// picture; one at another size, damaged or made from other bytes of the picture is not.
TEST_F(PictureSize, ACopyMadeAheadAtTheDrawnSizeStandsInForThePicture) {
    SDL_Surface* blue = SolidSurface(100, 50, 0xFF0000FFu);
    std::string error;
    ASSERT_TRUE(SizedCopy::Write(stripesFile, blue, error)) << error;
    SDL_FreeSurface(blue);
    const std::filesystem::path copy = SizedCopy::PathFor(stripesFile, 100, 50);
    ASSERT_TRUE(std::filesystem::is_regular_file(copy));

    struct Case {
        const char* what;
        std::function<void()> change;
        bool copyDrawn;
    };
    const std::string bytes = VelmTest::ReadWholeFile(copy);
    const Case cases[] = {
        {"a copy at the drawn size", [] {}, true},
        {"a damaged copy", [&] { std::ofstream(copy, std::ios::binary) << bytes.substr(0, bytes.size() - 7); }, false},
        {"a copy of other bytes",
         [&] {
             std::ofstream(copy, std::ios::binary) << bytes;
             Image changed = Stripes();
             changed.Data()[0] ^= 1;
             ASSERT_TRUE(changed.SavePng(stripesFile));
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        LogCapture log;
        auto file = FromFile();
        SpriteRenderer& drawn = Add(file, -1.5f);
        Add(InMemory(), 1.5f);
        const Image frame = graphics.Capture();
        if (c.copyDrawn) {
            EXPECT_EQ(Region(frame, -1.5f), std::vector<Color32>(100 * 50, Blue));
            EXPECT_EQ(log.Count(LogLevel::Warning), 0u);
        } else {
            EXPECT_EQ(Region(frame, -1.5f), Region(frame, 1.5f)) << "the picture's own pixels";
            EXPECT_TRUE(log.Contains(LogLevel::Warning, copy.string()));
        }
        EXPECT_EQ(file->GetTexture().PixelWidth(), 100);
        GameObject::DestroyImmediate(&drawn.gameObject());
    }
}

// Made by the build as the game makes its own (read, then shrunk), a copy draws the very pixels
// the picture draws without it; a read begun before the window opens takes it at the size given.
TEST_F(PictureSize, ACopyMadeAsTheGameShrinksDrawsTheSamePixels) {
    std::string error;
    SDL_Surface* whole = PictureDecoder::Read(stripesFile, kWidth, kHeight, error);
    ASSERT_NE(whole, nullptr) << error;
    SDL_Surface* shrunk = PictureDecoder::Shrink(whole, 100, 50);
    SpriteRenderer& plain = Add(FromFile(), 0);
    const std::vector<Color32> withoutCopy = Region(graphics.Capture(), 0);
    ASSERT_TRUE(SizedCopy::Write(stripesFile, shrunk, error)) << error;
    SDL_FreeSurface(shrunk);
    SDL_FreeSurface(whole);
    GameObject::DestroyImmediate(&plain.gameObject());

    Image large(1000, 500);
    ASSERT_TRUE(large.SavePng(folder / "Large.png"));
    SDL_Surface* red = SolidSurface(500, 250, 0xFFFF0000u);
    ASSERT_TRUE(SizedCopy::Write(folder / "Large.png", red, error)) << error;
    SDL_FreeSurface(red);
    ASSERT_TRUE(Texture::ReadEarly(folder / "Large.png", 500, 250));
    auto early = Texture::Load(folder / "Large.png");
    EXPECT_EQ(Texture::PicturesReadAhead(), 1) << "the load took the read over";
    EXPECT_EQ(early->Surface()->w, 500) << "read at the size given, from its copy";
    EXPECT_EQ(static_cast<const Uint32*>(early->Surface()->pixels)[0], 0xFFFF0000u);

    Add(FromFile(), 0);
    EXPECT_EQ(Region(graphics.Capture(), 0), withoutCopy);
}

// What no drawn frame asked for in a while is not on screen: its copies at other sizes go first,
// then all it holds, and it is read again when drawn again.
TEST_F(PictureSize, WhatIsNoLongerDrawnLetsGoOfItsPixels) {
    auto file = FromFile();
    SpriteRenderer& drawn = Add(file, -1.5f);
    Add(InMemory(), 1.5f);
    Texture& texture = file->GetTexture();
    graphics.Capture();
    drawn.transform().SetLocalScale({0.5f, 0.5f, 1});
    graphics.Capture();
    graphics.Capture();  // a second size, steady: a copy beside the size held
    const std::int64_t both = Texture::BytesOnRenderer();
    drawn.transform().SetLocalScale({1, 1, 1});
    for (std::uint64_t i = 0; i <= Texture::kUnusedCopyFrames; ++i) graphics.Capture();
    EXPECT_EQ(Texture::BytesOnRenderer(), both - 50 * 25 * 4) << "the copy at half size went";
    EXPECT_EQ(texture.PixelWidth(), 100);

    drawn.SetEnabled(false);
    for (std::uint64_t i = 0; i <= Texture::kUnusedFrames; ++i) graphics.Capture();
    EXPECT_EQ(texture.PixelWidth(), 0) << "not drawn for a while: nothing held";
    EXPECT_FALSE(texture.PixelsLoaded());
    drawn.SetEnabled(true);
    const Image frame = graphics.Capture();
    EXPECT_EQ(texture.PixelWidth(), 100) << "read again for its draw";
    EXPECT_EQ(Region(frame, -1.5f), Region(frame, 1.5f));
}

}  // namespace
