/*
 * These tests draw through the renderer and read single pixels back from a captured frame, each
 * probe chosen so that a wrong edge, clip or draw order changes its colour. Screen points count
 * from the bottom left, so a larger y is higher up. Drawing code is registered as a screen overlay
 * and runs when a frame is captured, so whatever it refers to has to live until then. A last test
 * needs no window and sorts renderer names into software and GPU.
 */
#include <vector>

#include "engine/core/Transform.h"
#include "engine/render/Renderer.h"
#include "engine/render/ScreenOverlays.h"
#include "engine/render/SpriteRenderer.h"
#include "RenderTestSupport.h"

using namespace Velm;
using namespace Velm::Testing;

namespace {

// 48 x 48: a 16-pixel red frame around a green centre, borders set for nine-slicing.
std::shared_ptr<Sprite> FramedSprite() {
    std::vector<std::uint8_t> px(48 * 48 * 4);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 48; ++x) {
            // Pixels 16 to 31 on both axes are green, the rest red. The picture looks the same
            // upside down, so the tests do not depend on row order.
            const bool frame = x < 16 || x >= 32 || y < 16 || y >= 32;
            std::uint8_t* p = &px[(y * 48 + x) * 4];
            p[0] = frame ? 255 : 0;
            p[1] = frame ? 0 : 255;
            p[2] = 0;
            p[3] = 255;
        }
    auto sprite = Sprite::Create(Texture::FromPixels(48, 48, px.data()));
    sprite->SetBorder({16, 16, 16, 16});
    return sprite;
}

// Holds one overlay at a time, with 0 meaning none. Draw takes the former one out before it adds
// the next, and TearDown removes the last so that it cannot draw in a later test.
struct DrawingApi : RenderFixture {
    int overlay = 0;
    void Draw(std::function<void(Renderer&)> draw) {
        if (overlay) ScreenOverlays::Remove(overlay);
        overlay = ScreenOverlays::Add(0, std::move(draw));
    }
    void TearDown() override {
        if (overlay) ScreenOverlays::Remove(overlay);
    }
};

TEST_F(DrawingApi, NineSliceKeepsBordersAndStretchesTheRest) {
    auto sprite = FramedSprite();
    Draw([&](Renderer& r) {
        r.DrawSliced(*sprite, {100, 100, 300, 120}, Color::White());
        // Two 16-pixel borders need 32 pixels and only 20 are there, so they have to shrink until
        // they meet, which leaves no green at the centre (110, 610).
        r.DrawSliced(*sprite, {100, 600, 20, 20}, Color::White());  // smaller than its borders
        r.DrawSliced(*sprite, {300, 600, 100, 80}, Color::White(), 2.0f);
    });
    const Image f = graphics.Capture();
    // The rectangle spans x 100..400 and y 100..220. This point and the next lie 8 or 9 pixels
    // inside opposite corners, within the 16-pixel border.
    EXPECT_EQ(f.AtScreenPoint(108, 108), Red);
    EXPECT_EQ(f.AtScreenPoint(391, 211), Red);
    EXPECT_EQ(f.AtScreenPoint(250, 108), Red) << "bottom edge keeps 16 px";
    EXPECT_EQ(f.AtScreenPoint(250, 120), Green);
    EXPECT_EQ(f.AtScreenPoint(120, 160), Green) << "left border ends after 16 px";
    EXPECT_EQ(f.AtScreenPoint(250, 160), Green);
    EXPECT_EQ(f.AtScreenPoint(110, 610), Red) << "shrunk borders cover the small rectangle";
    // Borders of 32 leave green only at x 332..368 and y 632..648, so 325 is still frame and 335
    // is past it.
    EXPECT_EQ(f.AtScreenPoint(325, 640), Red) << "borders scaled to 32 px";
    EXPECT_EQ(f.AtScreenPoint(335, 640), Green);
    EXPECT_EQ(f.AtScreenPoint(99, 160), Black);
}

TEST_F(DrawingApi, TurnedQuadsGeometryAndClipping) {
    auto red = SolidSprite(8, 8, Red);
    Draw([&](Renderer& r) {
        // A local 100 x 100 square turned 45 degrees about its centre at (270, 480).
        const Matrix4 m = Matrix4::Translation({270, 480, 0}) * Matrix4::RotationEuler({0, 0, 45});
        r.DrawSprite(*red, {-50, -50, 100, 100}, m, Color::White());
        const Vertex tri[3] = {{{50, 50}, {0, 0, 1, 1}, {}}, {{150, 50}, {0, 0, 1, 1}, {}}, {{50, 150}, {0, 0, 1, 1}, {}}};
        const int indices[3] = {0, 1, 2};
        r.DrawGeometry(nullptr, tri, indices);
        r.PushClipRect({300, 800, 100, 100});
        r.PushClipRect({350, 700, 100, 150});  // intersects to x 350..400, y 800..850
        r.FillRect({0, 600, 540, 360}, {0, 1, 0, 1});
        r.PopClipRect();
        // Full-screen white is drawn under this clip, so treating an empty rectangle as no clip
        // would show up white at (10, 10).
        r.PushClipRect({0, 0, 0, 0});
        r.FillRect({0, 0, 540, 960}, {1, 1, 1, 1});  // an empty clip draws nothing
        r.PopClipRect();
        r.PopClipRect();
    });
    const Image f = graphics.Capture();
    // Half the diagonal is 50 * 1.414, about 71, so 65 above the centre is still inside. The point
    // 45 right and 45 up would be inside only if the square had not been turned.
    EXPECT_EQ(f.AtScreenPoint(270, 480 + 65), Red) << "a corner of the turned square points up";
    EXPECT_EQ(f.AtScreenPoint(270 + 45, 480 + 45), Black) << "the upright corner is cut away";
    EXPECT_EQ(f.AtScreenPoint(60, 60), Blue);
    // The long side runs along x + y = 200: 60 + 60 is inside, 140 + 140 is outside.
    EXPECT_EQ(f.AtScreenPoint(140, 140), Black) << "beyond the hypotenuse";
    EXPECT_EQ(f.AtScreenPoint(375, 825), Green);
    // Inside the outer clip but left of the inner one; the next point is above the inner one's top
    // at 850. Both would be green if the inner clip replaced or ignored the outer.
    EXPECT_EQ(f.AtScreenPoint(325, 825), Black);
    EXPECT_EQ(f.AtScreenPoint(375, 870), Black);
    EXPECT_EQ(f.AtScreenPoint(10, 10), Black);
}

TEST_F(DrawingApi, OverlaysDrawAfterTheWorldInTheirOrder) {
    GameObject& o = GameObject::Create("world");
    o.AddComponent<SpriteRenderer>().SetSprite(SolidSprite(100, 100, Blue));
    std::vector<char> order;
    // Added first but with the higher order, so the sequence has to come from the order number and
    // not from when an overlay was added.
    const int a = ScreenOverlays::Add(5, [&](Renderer& r) {
        order.push_back('a');
        r.FillRect({265, 475, 10, 10}, {0, 1, 0, 1});
    });
    const int b = ScreenOverlays::Add(-3, [&](Renderer& r) {
        order.push_back('b');
        r.FillRect({260, 470, 20, 20}, {1, 0, 0, 1});
    });
    Image f = graphics.Capture();
    EXPECT_EQ(order, (std::vector<char>{'b', 'a'}));
    EXPECT_EQ(f.AtScreenPoint(270, 480), Green);
    EXPECT_EQ(f.AtScreenPoint(262, 472), Red) << "over the world sprite";
    EXPECT_EQ(f.AtScreenPoint(240, 480), Blue);
    ScreenOverlays::SetOrder(b, 10);
    // The callbacks append on each captured frame, so the first frame's letters have to go before
    // the second is checked.
    order.clear();
    f = graphics.Capture();
    EXPECT_EQ(order, (std::vector<char>{'a', 'b'}));
    EXPECT_EQ(f.AtScreenPoint(270, 480), Red);
    ScreenOverlays::Remove(a);
    ScreenOverlays::Remove(b);
}

TEST_F(DrawingApi, SteadyFramesMatchTheFirst) {
    // Pictures drawn scaled or tinted take a cached copy from the second steady frame on in the
    // software renderer; what it shows must not change.
    auto sprite = FramedSprite();
    GameObject& o = GameObject::Create("scaled");
    auto& r = o.AddComponent<SpriteRenderer>();
    r.SetSprite(sprite);
    r.SetSize({1.3f, 0.7f});
    r.SetColor({1, 0.5f, 0.5f, 0.75f});
    // Shares the texture of the scaled sprite but shows only 12 of the 16 frame pixels, so any
    // green or a wider red area means the wrong part was copied.
    auto part = Sprite::Create(sprite->TexturePtr(), {0, 0, 12, 12});  // red only
    GameObject& p = GameObject::Create("part");
    p.transform().SetPosition({-1.5f, 1, 0});
    p.AddComponent<SpriteRenderer>().SetSprite(part);
    Draw([&](Renderer& rr) { rr.DrawSliced(*sprite, {40, 40, 173, 91}, {0.3f, 0.6f, 1, 0.8f}); });
    const Image first = graphics.Capture();
    graphics.Capture();
    const Image third = graphics.Capture();
    int differing = 0;
    for (int y = 0; y < first.Height(); ++y)
        for (int x = 0; x < first.Width(); ++x)
            if (!Near(first.GetPixel(x, y), third.GetPixel(x, y), 2)) ++differing;
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(PixelAtWorld(third, {-1.5f, 1, 0}), Red) << "the part shows the frame's corner";
    EXPECT_EQ(PixelAtWorld(third, {-1.5f + 0.1f, 1, 0}), Black) << "and nothing beyond its 12 pixels";
}

}  // namespace

namespace {

// Mesa's rasterisers go to SDL's software renderer; GPUs, whatever their vendor, do not.
TEST(RendererChoice, SoftwareRasterisersAreToldFromGpus) {
    for (const char* soft : {"llvmpipe (LLVM 15.0.6, 256 bits)", "softpipe", "Software Rasterizer", "Mesa swrast"})
        EXPECT_TRUE(Velm::Graphics::IsSoftwareRasterizer(soft)) << soft;
    // Some of these names contain "Mesa" or "LLVM" as well, so neither word alone can mark a
    // software rasteriser.
    for (const char* gpu : {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", "AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49)",
                            "NVIDIA GeForce GTX 1060/PCIe/SSE2", "Mali-G78", ""})
        EXPECT_FALSE(Velm::Graphics::IsSoftwareRasterizer(gpu)) << gpu;
}

}  // namespace
