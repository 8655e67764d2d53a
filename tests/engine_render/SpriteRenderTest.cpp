/*
 * Draws small scenes of solid or four-coloured sprites into a headless window and reads single
 * pixels back to check placement, orientation, draw order, blending, batching and saving. A
 * fixture test adds its objects through AddSprite, changes their renderers, calls Capture for a
 * fresh frame and then compares pixels at world points or at screen points. Screen points count
 * from the bottom-left corner, while image rows count from the top, so the two need converting.
 * The last test does without the fixture, because it has to load a sprite before a Graphics
 * exists.
 */
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "engine/core/Transform.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "RenderTestSupport.h"

using namespace Velm;
using namespace Velm::Testing;

namespace {

// 64 x 64 pixels at 32 per unit (2 x 2 world units): red top-left, green top-right, blue
// bottom-left, white bottom-right.
std::shared_ptr<Sprite> QuadrantSprite() {
    // Four bytes per pixel, with row 0 as the top row of the picture; that is why y < 32 picks the
    // red and green half.
    std::vector<std::uint8_t> px(64 * 64 * 4);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const Color32 c = y < 32 ? (x < 32 ? Red : Green) : (x < 32 ? Blue : White);
            std::uint8_t* p = &px[(y * 64 + x) * 4];
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = 255;
        }
    // At 32 pixels per unit the 64 pixels span 2 units, so each quadrant is one unit wide and its
    // centre lies 0.5 from the sprite's centre on both axes. The tests probe those centres.
    return Sprite::Create(Texture::FromPixels(64, 64, px.data()), {}, 32);
}

// Returns the new component by reference so that a test can change it between captures and reach
// its object through it. The sprite is a shared pointer, so several renderers can be given the
// same one.
SpriteRenderer& AddSprite(const std::string& name, std::shared_ptr<Sprite> sprite, Vector3 position = {}) {
    GameObject& o = GameObject::Create(name);
    o.transform().SetPosition(position);
    auto& r = o.AddComponent<SpriteRenderer>();
    r.SetSprite(std::move(sprite));
    return r;
}

using SpriteRender = RenderFixture;

TEST_F(SpriteRender, RedSpriteLandsWhereTheCameraSays) {
    // 50 pixels at 100 per unit make 0.5 units, or 48 screen pixels, so the edges lie 24 pixels
    // from the centre. The probes below sit at 22 and 26, two pixels to either side of an edge,
    // which leaves room for rounding.
    AddSprite("red", SolidSprite(50, 50, Red), {1.5f, -2.0f, 0});  // half a unit square
    const Image frame = graphics.Capture();
    ASSERT_EQ(frame.Width(), 540);
    ASSERT_EQ(frame.Height(), 960);
    // 96 px per unit: the centre lands at (270 + 144, 480 - 192) from the bottom-left.
    const Vector3 s = camera->WorldToScreenPoint({1.5f, -2.0f, 0});
    EXPECT_NEAR(s.x, 414, 0.01);
    EXPECT_NEAR(s.y, 288, 0.01);
    EXPECT_EQ(frame.AtScreenPoint(414, 288), Red);
    EXPECT_EQ(frame.AtScreenPoint(414 + 22, 288 + 22), Red) << "inside the 48 px square";
    EXPECT_EQ(frame.AtScreenPoint(414 + 26, 288), Black) << "right of the square";
    EXPECT_EQ(frame.AtScreenPoint(414, 288 - 26), Black) << "below the square";
    // Image rows run from the top.
    EXPECT_EQ(frame.GetPixel(414, 960 - 1 - 288), Red);
}

TEST_F(SpriteRender, RotationFlipAndMirrorFollowTheTransform) {
    struct Case {
        const char* name;
        float degrees;
        bool flipX, flipY;
        Vector3 scale;
        Color32 topLeft, topRight, bottomLeft, bottomRight;
    };
    // Flips and negative scales act on the picture before the turn. For "quarter turn, flip x" the
    // flipped picture reads green, red over white, blue; turning it counter-clockwise brings its
    // top-right red to the top left and its bottom-right blue to the top right. Turning first and
    // flipping afterwards would give white at the top left instead.
    const Case cases[] = {
        {"upright", 0, false, false, {1, 1, 1}, Red, Green, Blue, White},
        {"flip x", 0, true, false, {1, 1, 1}, Green, Red, White, Blue},
        {"flip y", 0, false, true, {1, 1, 1}, Blue, White, Red, Green},
        {"flip both", 0, true, true, {1, 1, 1}, White, Blue, Green, Red},
        {"quarter turn", 90, false, false, {1, 1, 1}, Green, White, Red, Blue},
        {"half turn", 180, false, false, {1, 1, 1}, White, Blue, Green, Red},
        {"quarter turn, flip x", 90, true, false, {1, 1, 1}, Red, Blue, Green, White},
        {"negative x scale", 0, false, false, {-1, 1, 1}, Green, Red, White, Blue},
        {"negative y scale, quarter turn", 90, false, false, {1, -1, 1}, White, Green, Blue, Red},
    };
    auto& r = AddSprite("quad", QuadrantSprite());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One sprite serves the whole table, so each case sets rotation, scale and both flips,
        // even to their defaults; a value left out would carry over from the case before.
        r.transform().SetLocalEulerAngles({0, 0, c.degrees});
        r.transform().SetLocalScale(c.scale);
        r.SetFlipX(c.flipX);
        r.SetFlipY(c.flipY);
        const Image frame = graphics.Capture();
        EXPECT_EQ(PixelAtWorld(frame, {-0.5f, 0.5f, 0}), c.topLeft);
        EXPECT_EQ(PixelAtWorld(frame, {0.5f, 0.5f, 0}), c.topRight);
        EXPECT_EQ(PixelAtWorld(frame, {-0.5f, -0.5f, 0}), c.bottomLeft);
        EXPECT_EQ(PixelAtWorld(frame, {0.5f, -0.5f, 0}), c.bottomRight);
    }
}

TEST_F(SpriteRender, ArbitraryRotationTurnsCounterClockwise) {
    auto& r = AddSprite("quad", QuadrantSprite(), {1, 1, 0});
    r.transform().SetLocalEulerAngles({0, 0, 30});
    const Image frame = graphics.Capture();
    const float c = std::cos(30 * Deg2Rad), s = std::sin(30 * Deg2Rad);
    // Turns an offset in the sprite's own axes by 30 degrees about its centre at (1, 1). The
    // offset (-0.5, 0.5) becomes about (-0.68, 0.18), so red is looked for near (0.32, 1.18).
    auto turned = [&](float x, float y) { return Vector3{1 + c * x - s * y, 1 + s * x + c * y, 0}; };
    EXPECT_EQ(PixelAtWorld(frame, turned(-0.5f, 0.5f)), Red);
    EXPECT_EQ(PixelAtWorld(frame, turned(0.5f, 0.5f)), Green);
    EXPECT_EQ(PixelAtWorld(frame, turned(-0.5f, -0.5f)), Blue);
    EXPECT_EQ(PixelAtWorld(frame, turned(0.5f, -0.5f)), White);
    // The half width is 1 unit, so 1.1 along the turned x axis is about 10 screen pixels past the
    // edge.
    EXPECT_EQ(PixelAtWorld(frame, turned(1.1f, 0)), Black) << "just outside the turned edge";
}

TEST_F(SpriteRender, SortingLayerThenOrderThenDistance) {
    struct Case {
        int redLayer, redOrder;
        float redZ;
        int greenLayer, greenOrder;
        float greenZ;
        Color32 expected;
    };
    // The columns are layer, order and z for red, then the same for green. The camera sits at z =
    // -10, so a smaller z here is nearer: in the fifth row green is 10 units away and red 11, and
    // green covers red.
    const Case cases[] = {
        {0, 0, 0, 0, 1, 0, Green},  // higher order on top
        {0, 2, 0, 0, 1, 0, Red},
        {1, 0, 0, 0, 5, 0, Red},     // the layer decides before the order
        {0, 0, 0, 1, -3, 0, Green},
        {0, 0, 1, 0, 0, 0, Green},   // equal order: the nearer one draws last
        {0, 0, 0, 0, 0, 2, Red},
    };
    // Both squares cover the screen centre in each case. The camera is orthographic, so moving
    // them in z changes their draw order but not their size, and the pixel at the centre shows
    // which one was drawn last.
    auto& red = AddSprite("red", SolidSprite(64, 64, Red));
    auto& green = AddSprite("green", SolidSprite(64, 64, Green));
    for (const Case& c : cases) {
        red.SetSortingLayer(c.redLayer);
        red.SetSortingOrder(c.redOrder);
        red.transform().SetPosition({0, 0, c.redZ});
        green.SetSortingLayer(c.greenLayer);
        green.SetSortingOrder(c.greenOrder);
        green.transform().SetPosition({0, 0, c.greenZ});
        EXPECT_EQ(graphics.Capture().AtScreenPoint(270, 480), c.expected)
            << "red " << c.redLayer << "/" << c.redOrder << " z " << c.redZ << ", green " << c.greenLayer << "/"
            << c.greenOrder << " z " << c.greenZ;
    }
}

TEST_F(SpriteRender, TintAlphaBlendsOverWhatIsBelow) {
    auto& below = AddSprite("blue", SolidSprite(64, 64, Blue), {0, 0, 0});
    below.transform().SetLocalScale(Vector3{4, 1, 1});  // covers x in [-1.28, 1.28]
    // 64 pixels make 0.64 units, so this square covers x from 0.98 to 1.62. It overlaps the blue
    // one up to 1.28 and lies on the black background beyond that, which gives one probe for each
    // case.
    auto& top = AddSprite("tinted", SolidSprite(64, 64, White), {1.3f, 0, 0});
    top.SetSortingOrder(1);
    top.SetColor({1, 0, 0, 0.5f});
    const Image frame = graphics.Capture();
    // Half of red 255 plus half of blue 255 gives about (128, 0, 127); over black only the red
    // half is left. Near allows a difference of 3 per channel for rounding in the blend.
    EXPECT_TRUE(Near(PixelAtWorld(frame, {1.1f, 0, 0}), {128, 0, 127, 255})) << PixelAtWorld(frame, {1.1f, 0, 0});
    EXPECT_TRUE(Near(PixelAtWorld(frame, {1.5f, 0, 0}), {128, 0, 0, 255})) << PixelAtWorld(frame, {1.5f, 0, 0});
    EXPECT_EQ(PixelAtWorld(frame, {0, 0, 0}), Blue);
    // The probe stays at x = 1.5, where no other sprite lies, so black can only be the background
    // showing through.
    top.SetColor({1, 1, 1, 0});
    EXPECT_EQ(PixelAtWorld(graphics.Capture(), {1.5f, 0, 0}), Black) << "fully transparent draws nothing";
}

TEST_F(SpriteRender, EqualOrdersBatchByTexture) {
    auto a = SolidSprite(16, 16, Red);
    auto b = SolidSprite(16, 16, Green);
    SpriteRenderer* renderers[6];
    // The two textures alternate from left to right, and the squares are 0.16 units wide at a
    // spacing of 0.5, so they don't overlap. Drawn in creation order they would need six texture
    // changes; grouped by texture they need two.
    for (int i = 0; i < 6; ++i) renderers[i] = &AddSprite("s", i % 2 ? b : a, {-2.0f + i * 0.5f, 0, 0});
    graphics.Capture();
    EXPECT_EQ(graphics.GetRenderer().Stats().textureChanges, 2);
    EXPECT_EQ(graphics.GetRenderer().Stats().copies, 6);
    EXPECT_EQ(graphics.GetRenderer().Stats().rotated, 0) << "unrotated sprites take the plain copy";
    // Orders 0 to 5 fix the sequence a, b, a, b, a, b, so each draw switches texture. The count
    // reads 6 and not 8 because the statistics cover the latest frame alone.
    for (int i = 0; i < 6; ++i) renderers[i]->SetSortingOrder(i);
    graphics.Capture();
    EXPECT_EQ(graphics.GetRenderer().Stats().textureChanges, 6) << "the order wins over batching";
}

TEST_F(SpriteRender, SizeOverridesTheSpriteSizeAndDisabledRenderersDoNotDraw) {
    auto& r = AddSprite("red", SolidSprite(10, 10, Red));
    // The size is in world units and replaces the 0.1 x 0.1 that 10 pixels would give. Half of the
    // height is 0.5, so the probes at y = 0.4 and y = 0.6 fall on either side of the top edge.
    r.SetSize({2, 1});
    Image frame = graphics.Capture();
    EXPECT_EQ(PixelAtWorld(frame, {0.9f, 0.4f, 0}), Red);
    EXPECT_EQ(PixelAtWorld(frame, {0.9f, 0.6f, 0}), Black);
    const Bounds b = r.WorldBounds();
    EXPECT_FLOAT_EQ(b.Size().x, 2);
    EXPECT_FLOAT_EQ(b.Size().y, 1);
    r.SetEnabled(false);
    EXPECT_EQ(PixelAtWorld(graphics.Capture(), {0, 0, 0}), Black);
    // The renderer is switched on again first, so that the second black pixel is due to the
    // inactive object and not to the disabled component.
    r.SetEnabled(true);
    r.gameObject().SetActive(false);
    EXPECT_EQ(PixelAtWorld(graphics.Capture(), {0, 0, 0}), Black);
}

TEST_F(SpriteRender, PerspectiveCameraProjectsFacingAndFloorQuads) {
    camera->SetOrthographic(false);
    camera->SetFieldOfView(60);
    // 100 pixels make one unit, so the square reaches 0.5 from its centre: the probe at 0.45 is
    // inside and the one at 0.6 outside. PixelAtWorld goes through the camera's projection, so
    // world probes work in perspective too.
    auto& facing = AddSprite("facing", SolidSprite(100, 100, Red), {0, 2, 10});
    // A long picture lying on the floor (y = -2) from z = -20 to z = 20: it passes under the
    // camera and behind it, so it must be clipped at the near plane, not dropped.
    auto& floor = AddSprite("floor", SolidSprite(100, 100, Green), {0, -2, 0});
    floor.SetSize({4, 40});
    // The quarter turn about x lays the 40 unit height along z and leaves the 4 unit width along
    // x. The floor therefore ends at x = 2 and z = 20, which the probes at 2.5 and 25 step over.
    floor.transform().SetLocalEulerAngles({90, 0, 0});
    const Image frame = graphics.Capture();
    EXPECT_EQ(PixelAtWorld(frame, {0, 2, 10}), Red);
    EXPECT_EQ(PixelAtWorld(frame, {0.45f, 2.45f, 10}), Red);
    EXPECT_EQ(PixelAtWorld(frame, {0.6f, 2, 10}), Black);
    EXPECT_EQ(PixelAtWorld(frame, {0, -2, 2}), Green);
    EXPECT_EQ(PixelAtWorld(frame, {1.5f, -2, 15}), Green);
    EXPECT_EQ(PixelAtWorld(frame, {0, -2, 25}), Black) << "beyond the far end of the floor";
    EXPECT_EQ(PixelAtWorld(frame, {2.5f, -2, 5}), Black) << "beside the floor";
    EXPECT_GT(graphics.GetRenderer().Stats().geometry, 0) << "the floor needs a subdivided mesh";
    (void)facing;
}

TEST_F(SpriteRender, ScreenshotSavesAPng) {
    AddSprite("red", SolidSprite(64, 64, Red));
    // The process id in the name keeps test runs that happen at the same time from writing to one
    // file.
    const auto path = std::filesystem::temp_directory_path() / ("velm_render_shot_" + std::to_string(::getpid()) + ".png");
    ASSERT_TRUE(graphics.Capture().SavePng(path));
    SDL_Surface* loaded = IMG_Load(path.string().c_str());
    ASSERT_NE(loaded, nullptr);
    // The loader may pick another pixel layout. RGBA32 puts the bytes in memory as red, green,
    // blue, alpha on either byte order, which the read below depends on.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    ASSERT_NE(rgba, nullptr);
    EXPECT_EQ(rgba->w, 540);
    EXPECT_EQ(rgba->h, 960);
    // Screen point (270, 480) is row 960 - 1 - 480 = 479 from the top. Rows are stepped by the
    // pitch, since a surface may pad them beyond 4 bytes per pixel.
    const auto* p = static_cast<const std::uint8_t*>(rgba->pixels) + 479 * rgba->pitch + 270 * 4;
    EXPECT_EQ((Color32{p[0], p[1], p[2], p[3]}), Red);
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(loaded);
    std::filesystem::remove(path);
}

// More stretched sizes of one picture than it keeps copies of, in one frame: each draw shows the
// picture it asked for, even when its copy made way for another before the frame was shown.
TEST_F(SpriteRender, ManySizesOfOnePictureInOneFrame) {
    auto white = SolidSprite(16, 16, White);
    for (int i = 0; i < 24; ++i) {
        // The sizes grow from 0.1 to 0.192 units and stay below the spacing of 0.22, so neighbours
        // never cover each other's centres. The last one sits at x = 2.46, inside the visible half
        // width of about 2.8.
        auto& r = AddSprite("dot", white, {-2.6f + 0.22f * i, 0, 0});
        r.SetSize({0.1f + 0.004f * i, 0.1f + 0.004f * i});
        r.SetColor(i % 2 ? Color{1, 0, 0, 1} : Color{0, 0, 1, 1});
    }
    // Repeated captures of an unchanged scene also cover frames that start with the copies left by
    // the frame before.
    for (int frame = 0; frame < 3; ++frame) {
        const Image shot = graphics.Capture();
        for (int i = 0; i < 24; ++i)
            EXPECT_EQ(PixelAtWorld(shot, {-2.6f + 0.22f * i, 0, 0}), i % 2 ? Red : Blue) << "sprite " << i << ", frame " << frame;
    }
}

TEST_F(SpriteRender, FramesDrawAtTheEndOfEveryEngineFrame) {
    graphics.Attach(engine);
    Color32 seen{};
    // The callback reads the pixels after the scene is drawn and before Step returns. The colour
    // starts as all zeros, so it can equal Red only if the callback ran.
    graphics.AfterDraw().Connect([&](Renderer& r) { seen = r.ReadPixels().AtScreenPoint(270, 480); });
    AddSprite("red", SolidSprite(64, 64, Red));
    engine.Step(1.0 / 60);
    EXPECT_EQ(graphics.FramesDrawn(), 1);
    EXPECT_EQ(seen, Red);
}

}  // namespace

namespace {

TEST(SpriteResources, LoadBeforeAnyWindowAndDrawLater) {
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / ("velm_sprites_" + std::to_string(::getpid()));
    Image red(20, 10);
    // Only red and alpha are written; green and blue keep the image's initial value, which has to
    // be 0 for the comparison with Red to hold.
    for (int i = 0; i < 20 * 10; ++i) {
        red.Data()[i * 4] = 255;
        red.Data()[i * 4 + 3] = 255;
    }
    // Nothing here creates the root or the Icons folder, so saving has to make them.
    ASSERT_TRUE(red.SavePng(root / "Icons" / "Red.png"));

    Engine engine;
    engine.GetResources().SetRoot(root);
    // The sprite preloader is registered before Preload is called, and the path is given relative
    // to the root and without its extension.
    Sprite::RegisterPreloader(engine.GetResources());
    engine.GetResources().Preload("Icons/Red");
    auto sprite = engine.GetResources().Load<Sprite>("Icons/Red");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->Width(), 20);
    EXPECT_EQ(sprite->Height(), 10);
    EXPECT_EQ(sprite->Name(), "Red");
    EXPECT_FLOAT_EQ(sprite->WorldSize().x, 0.2f);
    EXPECT_FALSE(sprite->GetTexture().PixelsLoaded()) << "the size comes from the header; the pixels wait for a draw";
    EXPECT_EQ(engine.GetResources().Load<Sprite>("Icons/Missing"), nullptr);

    Graphics graphics{GraphicsOptions{.headless = true}};
    ASSERT_TRUE(graphics.Ok());
    GameObject& cam = GameObject::Create("Camera");
    cam.transform().SetPosition({0, 0, -10});
    cam.AddComponent<Camera>().SetBackgroundColor(Color::Black());
    GameObject::Create("icon").AddComponent<SpriteRenderer>().SetSprite(sprite);
    EXPECT_EQ(graphics.Capture().AtScreenPoint(270, 480), Red);
    // Once drawn, the pixels live on the renderer only.
    graphics.Attach(engine);
    // The capture above had to read the pixels in order to draw. After two engine frames the
    // memory copy must be gone again, while the next capture still shows the sprite.
    engine.Step(1.0 / 60);
    engine.Step(1.0 / 60);
    EXPECT_FALSE(sprite->GetTexture().PixelsLoaded());
    EXPECT_EQ(graphics.Capture().AtScreenPoint(270, 480), Red);
    ASSERT_NE(sprite->GetTexture().Surface(), nullptr) << "read again from the file when asked for";
    EXPECT_EQ(sprite->GetTexture().Surface()->w, 20);
    // The folder is removed last because the Surface call above reads the picture from its file
    // once more.
    fs::remove_all(root);
}

}  // namespace
