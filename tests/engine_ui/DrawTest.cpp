/*
 * Renders small interface scenes without a window and checks the captured pixels, along with the
 * counters that show when meshes and text are made again. Every test gets a fresh fixture with its
 * own engine, graphics and canvas. A test builds graphics under the canvas, calls Shot to capture
 * a frame and samples it at canvas points. Changes made after a capture show up only in the next
 * one, so the caching tests alternate changes, captures and counter checks. Colours are compared
 * with a small tolerance that absorbs rounding in blending.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "UiTestSupport.h"
#include "engine/render/Graphics.h"
#include "engine/render/Image.h"
#include "engine/render/Sprite.h"
#include "engine/render/TextRenderer.h"
#include "engine/render/Texture.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CustomGraphic.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/Text.h"

using namespace UiTest;

namespace {

// A headless 540 x 960 window and a canvas scaled from 1080 x 1920: one canvas unit is half a
// pixel, and canvas point (0, 0) is screen pixel (270, 480).
struct DrawScene : ::testing::Test {
    // By declaration order the engine is built before the graphics and destroyed after it.
    Engine engine;
    Graphics graphics{GraphicsOptions{.headless = true}};
    // A pointer and not a reference, because the canvas can only be made in SetUp, once the
    // graphics are known to work and the screen has its size.
    Canvas* canvas = nullptr;

    void SetUp() override {
        // A fatal failure in SetUp makes the test framework skip the test body, so no test goes on
        // to use the null canvas.
        ASSERT_TRUE(graphics.Ok()) << graphics.Error();
        // Must agree with the size and half scale that At assumes, or the samples would land on
        // the wrong pixels.
        Velm::Screen::SetSize(540, 960);
        canvas = &MakeCanvas("Canvas");
    }
    static Vector2 At(Vector2 canvasPoint) { return Px(canvasPoint, 0.5f, {540, 960}); }
    // Each call returns a separate image, so an earlier shot can still be checked after a later
    // one was taken.
    Velm::Image Shot() { return graphics.Capture(); }
    static Color32 Pixel(const Velm::Image& shot, Vector2 canvasPoint) {
        const Vector2 p = At(canvasPoint);
        // The cast drops the fraction: canvas (-95, 205) is pixel (222.5, 582.5) and samples (222,
        // 582). Points have to lie on the screen, since nothing here checks the range.
        return shot.AtScreenPoint(static_cast<int>(p.x), static_cast<int>(p.y));
    }
};

// Testing the difference both ways bounds its absolute value, so with the default tolerance 252
// matches 255 and 251 does not. Alpha is not compared.
bool Near(Color32 a, Color32 b, int tolerance = 3) {
    auto close = [tolerance](int x, int y) { return x - y <= tolerance && y - x <= tolerance; };
    return close(a.r, b.r) && close(a.g, b.g) && close(a.b, b.b);
}

std::string Str(Color32 c) {
    return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + ")";
}

constexpr Color32 kBlack{0, 0, 0, 255};
constexpr Color32 kRed{255, 0, 0, 255};
constexpr Color32 kBlue{0, 0, 255, 255};

std::shared_ptr<Sprite> Solid(int w, int h, Color32 c) {
    // Four bytes per pixel in the order red, green, blue, alpha. The cast comes first so that the
    // whole product is computed as size_t and not as int.
    std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 4);
    for (std::size_t i = 0; i < px.size(); i += 4) {
        px[i] = c.r;
        px[i + 1] = c.g;
        px[i + 2] = c.b;
        px[i + 3] = c.a;
    }
    return Sprite::Create(Texture::FromPixels(w, h, px.data()));
}

// A triangle over the rectangle's lower-left half, counting its rebuilds.
struct Wedge : CustomGraphic {
    float inset = 0;
    // Changing inset alone would leave the old mesh in use, as a rebuild happens only once the
    // vertices are marked dirty.
    void SetInset(float v) {
        inset = v;
        SetVerticesDirty();
    }
    // The inset moves only the lower-left corner, the other two stay on the rectangle. The indices
    // 0, 1, 2 count from the first vertex added here, so the mesh has to arrive empty.
    void PopulateMesh(UIMesh& mesh, Rect r, Color color) override {
        mesh.AddVert({r.x + inset, r.y + inset}, color);
        mesh.AddVert({r.XMax(), r.y}, color);
        mesh.AddVert({r.x, r.YMax()}, color);
        mesh.AddTriangle(0, 1, 2);
    }
};

}  // namespace

TEST_F(DrawScene, ImageOfAColourLandsOnItsRectangle) {
    UI::Image& image = MakeImage("Red", canvas->transform(), {400, 200}, {100, 300});
    image.SetColor(Color(1, 0, 0));
    const Velm::Image shot = Shot();
    // The image spans canvas x -100..300, y 200..400: pixels 220..370 x 580..680.
    for (Vector2 inside : {Vector2{100, 300}, Vector2{-95, 205}, Vector2{295, 395}})
        EXPECT_TRUE(Near(Pixel(shot, inside), kRed)) << inside.x << "," << inside.y << " " << Str(Pixel(shot, inside));
    // Each point is 10 units, or 5 pixels, beyond a different edge, so an image too large or
    // shifted in any direction is caught.
    for (Vector2 outside : {Vector2{-110, 300}, Vector2{310, 300}, Vector2{100, 190}, Vector2{100, 410}})
        EXPECT_TRUE(Near(Pixel(shot, outside), kBlack)) << outside.x << "," << outside.y << " " << Str(Pixel(shot, outside));
}

TEST_F(DrawScene, GroupOpacityHalvesAndCanvasOrderStacks) {
    UI::Image& red = MakeImage("Red", canvas->transform(), {400, 400});
    red.SetColor(Color(1, 0, 0));
    red.gameObject().AddComponent<CanvasGroup>().SetAlpha(0.5f);
    Color32 c = Pixel(Shot(), {0, 0});
    // Half of 255 is 127.5, and the tolerance accepts either rounding.
    EXPECT_NEAR(c.r, 128, 3) << "half-transparent red over black";
    EXPECT_EQ(c.g, 0);

    // A canvas of higher order draws over it even though it was made later... and earlier.
    Canvas& under = MakeCanvas("Under", -1);
    MakeImage("Blue", under.transform(), {200, 200}).SetColor(Color(0, 0, 1));
    c = Pixel(Shot(), {0, 0});
    // Order -1 puts blue underneath, so half of it shows through the red. Raising the order to 1
    // below lets the opaque blue hide the red entirely.
    EXPECT_NEAR(c.r, 128, 3) << "red at half alpha over blue";
    EXPECT_NEAR(c.b, 127, 3);
    under.SetSortingOrder(1);
    EXPECT_TRUE(Near(Pixel(Shot(), {0, 0}), kBlue));
}

TEST_F(DrawScene, SlicedFilledMaskedAndCustomMesh) {
    // Nine-slice: a 30 px frame sprite with 10 px borders stretched to 300 x 300 units keeps a
    // 10-unit (5 px) border and a stretched centre.
    std::vector<std::uint8_t> px(30 * 30 * 4);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x) {
            // Columns and rows 0 to 9 and 20 to 29 are red, the middle 10 x 10 is blue. The
            // pattern is symmetric, so the picture is the same whichever row comes first.
            const bool border = x < 10 || x >= 20 || y < 10 || y >= 20;
            std::uint8_t* p = &px[static_cast<std::size_t>(y * 30 + x) * 4];
            p[0] = border ? 255 : 0;
            p[1] = 0;
            p[2] = border ? 0 : 255;
            p[3] = 255;
        }
    auto frame = Sprite::Create(Texture::FromPixels(30, 30, px.data()));
    // Without the border, plain stretching would make every source pixel 10 units wide and the
    // frame 100 units thick.
    frame->SetBorder({10, 10, 10, 10});
    UI::Image& sliced = MakeImage("Sliced", canvas->transform(), {300, 300}, {-300, 0});
    sliced.SetSprite(frame);
    sliced.SetType(UI::Image::Type::Sliced);

    // Filled to 25% from the left.
    UI::Image& filled = MakeImage("Filled", canvas->transform(), {400, 100}, {200, -400});
    filled.SetSprite(Solid(4, 4, kRed));
    filled.SetType(UI::Image::Type::Filled);
    // A quarter of 400 units starting at the left edge, x 0, covers x 0 to 100. The samples at 10
    // and 110 sit on either side of that end.
    filled.SetFillAmount(0.25f);

    // A masked child that sticks out of its 200 x 100 viewport.
    UI::Image& viewport = MakeImage("Viewport", canvas->transform(), {200, 100}, {200, 400});
    // Fully transparent, so the red seen inside comes from the child. Clipping goes by the
    // viewport's rectangle, not by what it draws.
    viewport.SetColor(Color(0, 0, 0, 0));
    viewport.gameObject().AddComponent<RectMask>();
    MakeImage("Content", viewport.transform(), {200, 400}).SetColor(Color(1, 0, 0));

    // A wedge over the lower-left half of a 200 x 200 rectangle.
    RectTransform& wedgeRect = MakeRect("Wedge", canvas->transform(), {200, 200}, {200, 0});
    Wedge& wedge = wedgeRect.gameObject().AddComponent<Wedge>();
    wedge.SetColor(Color(0, 0, 1));

    // The four graphics do not overlap, so one capture serves all the checks.
    const Velm::Image shot = Shot();
    EXPECT_TRUE(Near(Pixel(shot, {-300 - 146, 0}), kRed)) << "left border " << Str(Pixel(shot, {-446, 0}));
    // The image starts at x -450, so -446 is within the 10-unit border and -430 is past it. A
    // plainly stretched sprite would still be red here.
    EXPECT_TRUE(Near(Pixel(shot, {-300 - 130, 0}), kBlue)) << "centre just inside the border";
    EXPECT_TRUE(Near(Pixel(shot, {-300, 146}), kRed)) << "top border";

    EXPECT_TRUE(Near(Pixel(shot, {10, -400}), kRed)) << "inside the filled quarter";
    EXPECT_TRUE(Near(Pixel(shot, {110, -400}), kBlack)) << "past the filled quarter";

    EXPECT_TRUE(Near(Pixel(shot, {200, 420}), kRed)) << "inside the viewport";
    // The child reaches up to y 600 but the viewport ends at 450, so only clipping can make 480
    // black.
    EXPECT_TRUE(Near(Pixel(shot, {200, 480}), kBlack)) << "cut at the viewport's edge";

    // The slanted edge runs from (300, -100) to (100, 100), and the two samples lie on opposite
    // sides of it.
    EXPECT_TRUE(Near(Pixel(shot, {140, -60}), kBlue)) << "lower-left half";
    EXPECT_TRUE(Near(Pixel(shot, {260, 60}), kBlack)) << "upper-right half";
}

// The mesh is rebuilt for a new rectangle, colour or geometry, not for moves, fades or tints.
TEST_F(DrawScene, CustomGraphicRebuildsOnlyWhenDirty) {
    RectTransform& rt = MakeRect("Wedge", canvas->transform(), {200, 200});
    Wedge& wedge = rt.gameObject().AddComponent<Wedge>();
    CanvasGroup& group = rt.gameObject().AddComponent<CanvasGroup>();
    Shot();
    EXPECT_EQ(wedge.RebuildCount(), 1u);
    // A capture with nothing changed must not rebuild either. It is covered by the count checked
    // further down.
    Shot();
    rt.SetAnchoredPosition({50, 50});
    rt.transform().SetLocalScale(2);
    group.SetAlpha(0.5f);
    wedge.SetTint(Color(0.5f, 0.5f, 0.5f));
    Shot();
    EXPECT_EQ(wedge.RebuildCount(), 1u) << "moved, scaled, faded and tinted: the same mesh";

    rt.SetSizeDelta({300, 200});
    Shot();
    EXPECT_EQ(wedge.RebuildCount(), 2u) << "new rectangle";
    // The colour is handed to PopulateMesh and stored in the vertices, so it needs a rebuild. The
    // tint above did not.
    wedge.SetColor(Color(1, 0, 0));
    Shot();
    EXPECT_EQ(wedge.RebuildCount(), 3u) << "new colour";
    wedge.SetInset(10);
    Shot();
    EXPECT_EQ(wedge.RebuildCount(), 4u) << "geometry marked dirty";
    // Still three vertices after four rebuilds, which shows the mesh is emptied before each
    // PopulateMesh. Reading it does not cause a rebuild.
    EXPECT_EQ(wedge.Mesh().VertexCount(), 3u);
    EXPECT_EQ(wedge.RebuildCount(), 4u);
}

TEST_F(DrawScene, TextWrapsRendersAndIsCachedWhenUnchanged) {
    RectTransform& rt = MakeRect("Label", canvas->transform(), {600, 400});
    UI::Text& text = rt.gameObject().AddComponent<UI::Text>();
    text.SetFontSize(40);
    text.SetAlignment(TextAnchor::MiddleCenter);
    text.SetText("Serve every customer before the clock runs out");
    const Velm::Image shot = Shot();
    EXPECT_EQ(text.Layout().LineCount(), 2) << "wrapped in 600 units at 40";
    int lit = 0;
    // The label's 600 x 400 units are 300 x 200 pixels around the centre (270, 480), which is the
    // area scanned here.
    for (int x = 270 - 150; x < 270 + 150; ++x)
        for (int y = 480 - 100; y < 480 + 100; ++y)
            if (shot.AtScreenPoint(x, y).r > 128) ++lit;
    EXPECT_GT(lit, 200) << "white glyphs inside the rectangle";
    EXPECT_TRUE(Near(shot.AtScreenPoint(270 + 160, 480), kBlack)) << "nothing outside it";

    // The counter is not tied to this label, so the test compares it with this starting value and
    // not with a fixed number.
    const std::uint64_t rasterized = TextRenderer::RasterizedLines();
    text.SetText("Serve every customer before the clock runs out");
    text.SetColor(Color(1, 1, 0));
    canvas->gameObject().AddComponent<CanvasGroup>().SetAlpha(0.5f);
    Shot();
    Shot();
    EXPECT_EQ(TextRenderer::RasterizedLines(), rasterized) << "same text, new colour and alpha: no new pictures";
    // New text needs at least one new line picture, and this shorter one fits the 600 units
    // without wrapping.
    text.SetText("Serve every customer");
    Shot();
    EXPECT_GT(TextRenderer::RasterizedLines(), rasterized);
    EXPECT_EQ(text.Layout().LineCount(), 1);
}

TEST_F(DrawScene, RadialFillAndPreservedAspect) {
    // A quarter sweep clockwise from the top covers the upper-right quadrant only.
    UI::Image& dial = MakeImage("Dial", canvas->transform(), {400, 400}, {-250, 0});
    dial.SetSprite(Solid(8, 8, kRed));
    dial.SetType(UI::Image::Type::Filled);
    dial.SetFillMethod(UI::Image::FillMethod::Radial360);
    // Origin 2 starts the sweep at the top. A fill of 0.25 is then 90 degrees clockwise.
    dial.SetFillOrigin(2);
    dial.SetFillAmount(0.25f);

    // A square sprite in a wide rectangle keeps its aspect: a centred 200 x 200 square.
    UI::Image& icon = MakeImage("Icon", canvas->transform(), {600, 200}, {250, 0});
    icon.SetSprite(Solid(8, 8, kBlue));
    icon.SetPreserveAspect(true);
    // The square's side is the smaller of 600 and 200. The rectangle is in the icon's own
    // coordinates around its centre, which is why it starts at -100.
    EXPECT_EQ(icon.DrawRect(), (Rect{-100, -100, 200, 200}));

    const Velm::Image shot = Shot();
    EXPECT_TRUE(Near(Pixel(shot, {-250 + 100, 100}), kRed)) << "upper right";
    EXPECT_TRUE(Near(Pixel(shot, {-250 + 100, -100}), kBlack)) << "lower right";
    EXPECT_TRUE(Near(Pixel(shot, {-250 - 100, 100}), kBlack)) << "upper left";
    // 270 degrees clockwise from the top covers the upper right, lower right and lower left,
    // leaving only the upper left empty.
    dial.SetFillAmount(0.75f);
    const Velm::Image more = Shot();
    EXPECT_TRUE(Near(Pixel(more, {-250 - 100, -100}), kRed)) << "three quarters reach the lower left";
    EXPECT_TRUE(Near(Pixel(more, {-250 - 100, 100}), kBlack)) << "but not the upper left";

    EXPECT_TRUE(Near(Pixel(shot, {250, 0}), kBlue));
    // x 400 is beyond the square, which ends at 350, but still inside the icon's rectangle, which
    // ends at 550.
    EXPECT_TRUE(Near(Pixel(shot, {250 + 150, 0}), kBlack)) << "the sides of the wide rectangle stay empty";
}
