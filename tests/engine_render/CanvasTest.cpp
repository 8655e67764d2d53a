// Canvases: pictures redrawn in place draw exactly what a picture made afresh of the same pixels
// draws, through every kind of draw, while their content shrinks and grows within the capacity.
#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/VisibleChanges.h"
#include "engine/render/Renderer.h"
#include "engine/render/ScreenOverlays.h"
#include "RenderTestSupport.h"

using namespace Velm;
using namespace Velm::Testing;

namespace {

// Not powers of two: texture coordinates of the content are then inexact in floating point.
constexpr int kCapacityWidth = 67, kCapacityHeight = 29;

// width x height ARGB pixels of varied colour and alpha, soft at the edges as a line of text is:
// a draw that samples a pixel beyond the content, or a stale one, shows.
std::vector<std::uint32_t> Content(int width, int height, std::uint32_t seed) {
    std::vector<std::uint32_t> px(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint32_t v = (static_cast<std::uint32_t>(x) * 73856093u) ^ (static_cast<std::uint32_t>(y) * 19349663u) ^ (seed * 83492791u);
            v ^= v >> 13;
            v *= 0x5bd1e995u;
            v ^= v >> 15;
            const std::uint32_t a = (x + y + seed) % 3 == 0 ? 255 : v & 0xff;
            px[static_cast<std::size_t>(y) * width + x] = a << 24 | (v & 0xffffff);
        }
    return px;
}

std::shared_ptr<Texture> Fresh(const std::vector<std::uint32_t>& px, int width, int height) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    for (int y = 0; y < height; ++y)
        std::memcpy(static_cast<std::uint8_t*>(surface->pixels) + y * surface->pitch, px.data() + static_cast<std::size_t>(y) * width,
                    static_cast<std::size_t>(width) * 4);
    return Texture::FromSurface(surface);
}

struct Draw {
    const char* name;
    std::function<void(Renderer&, Texture&, Rect source, float x, float y)> draw;
};

const Color kTint{1.0f, 0.6f, 0.3f, 0.8f};

// Each draw in a band of its own, 110 pixels high, its picture's source {0, 0, content size}.
const std::vector<Draw>& Draws() {
    static const std::vector<Draw> draws = {
        {"plain copy", [](Renderer& r, Texture& t, Rect s, float x, float y) { r.DrawTexture(t, s, {x, y, s.width, s.height}, Color::White()); }},
        {"tinted copy", [](Renderer& r, Texture& t, Rect s, float x, float y) { r.DrawTexture(t, s, {x, y, s.width, s.height}, kTint); }},
        {"stretched copy",
         [](Renderer& r, Texture& t, Rect s, float x, float y) { r.DrawTexture(t, s, {x, y, s.width * 1.5f, s.height * 1.5f}, Color::White()); }},
        {"shrunk tinted copy",
         [](Renderer& r, Texture& t, Rect s, float x, float y) { r.DrawTexture(t, s, {x, y, s.width * 0.7f, s.height * 0.7f}, kTint); }},
        {"mirrored", [](Renderer& r, Texture& t, Rect s, float x, float y) { r.DrawTexture(t, s, {x, y, s.width, s.height}, Color::White(), true); }},
        {"turned",
         [](Renderer& r, Texture& t, Rect s, float x, float y) { r.DrawTextureRotated(t, s, {x, y + 20, s.width, s.height}, 30, kTint); }},
        {"scaled and turned quad",
         [](Renderer& r, Texture& t, Rect s, float x, float y) {
             const Matrix4 m = Matrix4::Translation({x + 50, y + 50, 0}) * Matrix4::RotationEuler({0, 0, -20}) *
                               Matrix4::Scale({1.3f, 1.1f, 1});
             r.DrawQuad(&t, s, {-s.width / 2, -s.height / 2, s.width, s.height}, m, Color::White());
         }},
    };
    return draws;
}

constexpr float kBand = 110;

struct CanvasDraws : RenderFixture {
    int overlay = 0;
    void Show(Texture& texture, int width, int height) {
        if (overlay) ScreenOverlays::Remove(overlay);
        overlay = ScreenOverlays::Add(0, [&texture, width, height](Renderer& r) {
            const Rect source{0, 0, static_cast<float>(width), static_cast<float>(height)};
            for (std::size_t i = 0; i < Draws().size(); ++i)
                Draws()[i].draw(r, texture, source, 100, 10 + kBand * static_cast<float>(i));
        });
    }
    Image Frame(bool copiesAtOnce) {
        Renderer& r = graphics.GetRenderer();
        r.SetSteadyCopiesAtOnce(copiesAtOnce);
        r.InvalidateAll();
        return graphics.Capture();
    }
    void TearDown() override {
        if (overlay) ScreenOverlays::Remove(overlay);
    }
    // The first pixel of draw band `band` where the two frames differ, or "" when none does.
    static std::string Difference(const Image& a, const Image& b, std::size_t band) {
        const int bottom = static_cast<int>(kBand * static_cast<float>(band)), top = bottom + static_cast<int>(kBand);
        for (int y = bottom; y < top; ++y)
            for (int x = 0; x < a.Width(); ++x)
                if (!(a.AtScreenPoint(x, y) == b.AtScreenPoint(x, y))) {
                    std::ostringstream s;
                    s << "at (" << x << ", " << y << "): " << a.AtScreenPoint(x, y) << " against " << b.AtScreenPoint(x, y);
                    return s.str();
                }
        return "";
    }
};

TEST_F(CanvasDraws, ShowWhatAPictureMadeAfreshShowsAsTheContentShrinksAndGrows) {
    auto canvas = Texture::Canvas(kCapacityWidth, kCapacityHeight);
    ASSERT_TRUE(canvas);
    struct Step {
        int width, height;
    };
    // Shrinking, growing, the whole capacity (no room for the edge), a single pixel, the same
    // size again with other pixels.
    const Step steps[] = {{40, 16}, {23, 9}, {57, 20}, {kCapacityWidth, kCapacityHeight}, {1, 1}, {33, 17},
                          {kCapacityWidth - 1, kCapacityHeight - 2}, {40, 16}, {40, 16}};
    std::uint32_t seed = 1;
    for (const Step& step : steps) {
        SCOPED_TRACE(std::to_string(step.width) + " x " + std::to_string(step.height));
        const std::vector<std::uint32_t> px = Content(step.width, step.height, seed++);
        ASSERT_TRUE(canvas->Redraw(px.data(), step.width, step.width, step.height));
        EXPECT_EQ(canvas->ContentWidth(), step.width);
        EXPECT_EQ(canvas->ContentHeight(), step.height);
        Show(*canvas, step.width, step.height);
        // Copies are made once asked for on two frames in a row; after that every new content
        // shows in the frame that first draws it, through the copies refilled or taken over.
        if (seed == 2) Frame(false);
        const Image drawn = Frame(false);
        EXPECT_FALSE(graphics.GetRenderer().CopiesPending()) << "a draw waited for a copy";
        auto fresh = Fresh(px, step.width, step.height);
        Show(*fresh, step.width, step.height);
        const Image expected = Frame(true);
        for (std::size_t i = 0; i < Draws().size(); ++i) EXPECT_EQ(Difference(drawn, expected, i), "") << Draws()[i].name;
        EXPECT_FALSE(drawn.AtScreenPoint(100, 10) == Black) << "something was drawn";
    }
}

TEST_F(CanvasDraws, CopiesStayOnTheCanvasTexturesAndAreCountedAtTheirSize) {
    const std::int64_t before = Texture::BytesOnRenderer();
    auto canvas = Texture::Canvas(kCapacityWidth, kCapacityHeight);
    const std::vector<std::uint32_t> px = Content(40, 16, 7);
    canvas->Redraw(px.data(), 40, 40, 16);
    const std::int64_t capacity = std::int64_t{kCapacityWidth} * kCapacityHeight * 4;
    const Rect source{0, 0, 40, 16};
    overlay = ScreenOverlays::Add(0, [&](Renderer& r) {
        r.DrawTexture(*canvas, source, {10, 10, 40, 16}, Color::White());
        r.DrawTexture(*canvas, source, {10, 100, 40, 16}, kTint);
    });
    Frame(true);
    EXPECT_EQ(Texture::BytesOnRenderer() - before, 2 * capacity) << "the texture and a tinted copy, each at the capacity";
    // Another size of the content takes the tinted copy over: nothing more is held.
    const std::vector<std::uint32_t> wider = Content(60, 20, 8);
    canvas->Redraw(wider.data(), 60, 60, 20);
    ScreenOverlays::Remove(overlay);
    overlay = ScreenOverlays::Add(0, [&](Renderer& r) {
        r.DrawTexture(*canvas, {0, 0, 60, 20}, {10, 10, 60, 20}, Color::White());
        r.DrawTexture(*canvas, {0, 0, 60, 20}, {10, 100, 60, 20}, kTint);
    });
    Frame(false);
    EXPECT_EQ(Texture::BytesOnRenderer() - before, 2 * capacity);
    canvas.reset();
    EXPECT_EQ(Texture::BytesOnRenderer(), before);
    // A content whose size changes every frame has its copy made on the second frame as any other.
    auto changing = Texture::Canvas(kCapacityWidth, kCapacityHeight);
    int frame = 0;
    ScreenOverlays::Remove(overlay);
    overlay = ScreenOverlays::Add(0, [&](Renderer& r) {
        const int width = frame % 2 ? 30 : 40, height = frame % 2 ? 12 : 16;
        const std::vector<std::uint32_t> content = Content(width, height, static_cast<std::uint32_t>(frame));
        changing->Redraw(content.data(), width, width, height);
        const Rect part{0, 0, static_cast<float>(width), static_cast<float>(height)};
        r.DrawTexture(*changing, part, {10, 100, part.width * 2, part.height * 2}, kTint);
    });
    for (frame = 0; frame < 4; ++frame) {
        Frame(false);
        EXPECT_EQ(graphics.GetRenderer().CopiesPending(), frame == 0) << "frame " << frame;
    }
    changing.reset();
    // A picture that is not a canvas keeps copies of its own size.
    auto fresh = Fresh(px, 40, 16);
    ScreenOverlays::Remove(overlay);
    overlay = ScreenOverlays::Add(0, [&](Renderer& r) { r.DrawTexture(*fresh, source, {10, 100, 40, 16}, kTint); });
    Frame(true);
    EXPECT_EQ(Texture::BytesOnRenderer() - before, 2 * 40 * 16 * 4);
}

// The pixels held after a redraw: content, its edge repeated once, transparent elsewhere.
std::uint32_t HeldAt(Texture& t, int x, int y) {
    SDL_Surface* s = t.Surface();
    return reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch)[x];
}

TEST(Canvas, RedrawsTheContentWithItsEdgeAndClearsWhatTheLastContentLeft) {
    auto canvas = Texture::Canvas(8, 6);
    ASSERT_TRUE(canvas);
    EXPECT_TRUE(canvas->IsCanvas());
    EXPECT_EQ(canvas->Width(), 8);
    EXPECT_EQ(canvas->Height(), 6);
    const std::vector<std::uint32_t> large = Content(7, 5, 3);
    ASSERT_TRUE(canvas->Redraw(large.data(), 7, 7, 5));
    // 3 x 2 pixels out of rows 5 pixels apart.
    const std::vector<std::uint32_t> rows = {0xff000001u, 0xff000002u, 0x80000003u, 9, 9, 0xff000004u, 0x40000005u, 0xff000006u, 9, 9};
    ASSERT_TRUE(canvas->Redraw(rows.data(), 5, 3, 2));
    const std::uint32_t expected[6][8] = {
        {0xff000001u, 0xff000002u, 0x80000003u, 0x80000003u, 0, 0, 0, 0},
        {0xff000004u, 0x40000005u, 0xff000006u, 0xff000006u, 0, 0, 0, 0},
        {0xff000004u, 0x40000005u, 0xff000006u, 0xff000006u, 0, 0, 0, 0},
        {0, 0, 0, 0, 0, 0, 0, 0},
        {0, 0, 0, 0, 0, 0, 0, 0},
        {0, 0, 0, 0, 0, 0, 0, 0},
    };
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) EXPECT_EQ(HeldAt(*canvas, x, y), expected[y][x]) << x << ", " << y;
    // The whole capacity leaves no room for an edge; an empty content clears everything.
    const std::vector<std::uint32_t> full = Content(8, 6, 4);
    ASSERT_TRUE(canvas->Redraw(full.data(), 8, 8, 6));
    EXPECT_EQ(HeldAt(*canvas, 7, 5), full[47]);
    ASSERT_TRUE(canvas->Redraw(nullptr, 0, 0, 0));
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) EXPECT_EQ(HeldAt(*canvas, x, y), 0u) << x << ", " << y;
}

TEST(Canvas, RedrawMarksAVisibleChangeOrRefusesAndChangesNothing) {
    auto canvas = Texture::Canvas(8, 6);
    const std::vector<std::uint32_t> px = Content(9, 7, 5);
    ASSERT_TRUE(canvas->Redraw(px.data(), 9, 3, 2));
    VisibleChanges::Clear();
    const std::uint32_t version = canvas->Version();
    const std::uint32_t held = HeldAt(*canvas, 0, 0);
    auto picture = Fresh(px, 9, 7);
    struct Refused {
        const char* why;
        Texture& texture;
        const std::uint32_t* pixels;
        int pitch, width, height;
    };
    const Refused refused[] = {
        {"not a canvas", *picture, px.data(), 9, 3, 2},  {"too wide", *canvas, px.data(), 9, 9, 2},
        {"too high", *canvas, px.data(), 9, 3, 7},       {"rows closer than the width", *canvas, px.data(), 2, 3, 2},
        {"no pixels", *canvas, nullptr, 9, 3, 2},        {"a negative size", *canvas, px.data(), 9, -1, 2},
    };
    for (const Refused& r : refused) EXPECT_FALSE(r.texture.Redraw(r.pixels, r.pitch, r.width, r.height)) << r.why;
    EXPECT_EQ(canvas->Version(), version);
    EXPECT_EQ(HeldAt(*canvas, 0, 0), held);
    EXPECT_EQ(canvas->ContentWidth(), 3);
    EXPECT_FALSE(VisibleChanges::Pending());
    EXPECT_FALSE(picture->IsCanvas());
    EXPECT_FALSE(Texture::Canvas(0, 6)) << "no room";
    ASSERT_TRUE(canvas->Redraw(px.data() + 10, 9, 3, 2));
    EXPECT_NE(canvas->Version(), version);
    EXPECT_TRUE(VisibleChanges::Pending());
    EXPECT_EQ(HeldAt(*canvas, 0, 0), px[10]);
}

// On the GPU path pictures are sampled smoothly even where they are drawn at their own size: the
// edge a canvas keeps beside its content is what a picture's own edge would be sampled as.
// (Named for the OpenGL path's tests, which share their run settings.)
TEST(OpenGlPath, CanvasDrawsWhatAPictureMadeAfreshDraws) {
    if (!VelmTest::OnPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    const VirtualDisplay display;
    ASSERT_TRUE(display.Ok());
    Engine engine;
    Graphics graphics{GraphicsOptions{.resizable = false, .openGl = true}};
    ASSERT_TRUE(graphics.Ok()) << graphics.Error();
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(graphics.GetRenderer().Native(), &info);
    ASSERT_EQ(std::string(info.name), "opengl");
    auto canvas = Texture::Canvas(kCapacityWidth, kCapacityHeight);
    const std::vector<std::uint32_t> larger = Content(kCapacityWidth, kCapacityHeight, 11), px = Content(37, 15, 12);
    auto fresh = Fresh(px, 37, 15);
    Texture* shown = canvas.get();
    const int overlay = ScreenOverlays::Add(0, [&shown](Renderer& r) {
        r.Clear({0.1f, 0.2f, 0.3f, 1});
        const Rect source{0, 0, 37, 15};
        r.DrawTexture(*shown, source, {100, 100, 37 * 2.5f, 15 * 2.5f}, Color::White());
        r.DrawTexture(*shown, source, {100, 300, 37, 15}, kTint);
        r.DrawTextureRotated(*shown, source, {100, 500, 37 * 3.0f, 15 * 3.0f}, 25, Color::White());
    });
    canvas->Redraw(larger.data(), kCapacityWidth, kCapacityWidth, kCapacityHeight);
    graphics.Capture();  // on the renderer before the redraw that shrinks it
    canvas->Redraw(px.data(), 37, 37, 15);
    const Image drawn = graphics.Capture();
    shown = fresh.get();
    const Image expected = graphics.Capture();
    ScreenOverlays::Remove(overlay);
    int worst = 0, covered = 0;
    for (int y = 0; y < drawn.Height(); ++y)
        for (int x = 0; x < drawn.Width(); ++x) {
            const Color32 a = drawn.GetPixel(x, y), b = expected.GetPixel(x, y);
            worst = std::max({worst, std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
            if (!Near(b, Color32{26, 51, 77, 255}, 2)) ++covered;
        }
    EXPECT_GT(covered, 37 * 15 * 10) << "the pictures drew";
    EXPECT_LE(worst, 2) << "texture coordinates of the capacity sample as a picture's own";
}

}  // namespace
