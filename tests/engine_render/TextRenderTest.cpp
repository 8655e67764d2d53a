/*
 * Checks text as drawn: how often lines are rasterised, where their pixels land, and that a
 * changed line keeps its texture. The text reaches the screen by direct Draw calls on a
 * TextRenderer, through a screen overlay, or as a TextMesh object seen by the fixture's camera.
 * Placement is judged by counting coloured pixels in regions and not by comparing with stored
 * pictures, so the tests don't depend on exact glyph shapes.
 */
#include <string>

#include "engine/core/Transform.h"
#include "engine/render/Font.h"
#include "engine/render/Renderer.h"
#include "engine/render/ScreenOverlays.h"
#include "engine/render/TextMesh.h"
#include "engine/render/TextRenderer.h"
#include "RenderTestSupport.h"

using namespace Velm;
using namespace Velm::Testing;

namespace {

// Rows (from the top) of a column range that hold a lit pixel, counted as separate bands.
int LitBands(const Image& image, int x0, int x1) {
    // Goes down the rows and adds one each time a lit row follows a dark one. Lit rows 5 to 20 and
    // 30 to 45 give 2. The result equals the number of text lines only if dark rows separate them
    // and no line has a dark row right through it.
    int bands = 0;
    bool inBand = false;
    for (int y = 0; y < image.Height(); ++y) {
        bool lit = false;
        // Only the red channel is tested, so this suits white or red text; values up to 128 count
        // as dark, which leaves out faint glyph edges. The column x1 itself is not scanned.
        for (int x = x0; x < x1 && !lit; ++x) lit = image.GetPixel(x, y).r > 128;
        if (lit && !inBand) ++bands;
        inBand = lit;
    }
    return bands;
}

using TextRender = RenderFixture;

TEST_F(TextRender, UnchangedTextIsNotRasterisedAgain) {
    TextRenderer text;
    TextSettings settings;
    settings.fontSize = 30;
    // The counter belongs to the class and not to this text, so the test compares differences from
    // its starting value.
    const std::uint64_t before = TextRenderer::RasterizedLines();
    text.Set("first line\nsecond line\nthird line", settings, 0, 0);
    EXPECT_EQ(TextRenderer::RasterizedLines() - before, 3u);
    text.Set("first line\nsecond line\nthird line", settings, 0, 0);
    // The colour is given at draw time and is no part of the line pictures, so both draws can use
    // the same ones.
    text.Draw(graphics.GetRenderer(), {10, 900}, 1, {1, 0, 0, 1});
    text.Draw(graphics.GetRenderer(), {10, 900}, 1, {0, 1, 0, 0.5f});
    EXPECT_EQ(TextRenderer::RasterizedLines() - before, 3u) << "same text, new colour: no new picture";
    text.Set("first line\nsecond line\nthird line!", settings, 0, 0);
    EXPECT_EQ(TextRenderer::RasterizedLines() - before, 4u) << "only the changed line";
    settings.alignment = TextAnchor::UpperRight;
    text.Set("first line\nsecond line\nthird line!", settings, 300, 0);
    EXPECT_EQ(TextRenderer::RasterizedLines() - before, 4u) << "alignment moves lines without re-rendering";
    // Size and outline are part of the pictures, so a change to either costs three new lines: 4
    // becomes 7 here and 10 after the outline. Setting the same outline again costs nothing.
    settings.fontSize = 31;
    text.Set("first line\nsecond line\nthird line!", settings, 300, 0);
    EXPECT_EQ(TextRenderer::RasterizedLines() - before, 7u) << "a new size re-renders every line";
    text.SetOutline(2, Color::Black(), Color::White());
    text.Set("first line\nsecond line\nthird line!", settings, 300, 0);
    EXPECT_EQ(TextRenderer::RasterizedLines() - before, 10u);
    text.SetOutline(2, Color::Black(), Color::White());
    text.Set("first line\nsecond line\nthird line!", settings, 300, 0);
    EXPECT_EQ(TextRenderer::RasterizedLines() - before, 10u);
}

TEST_F(TextRender, WrappedOverlayTextShowsItsLineCount) {
    TextRenderer text;
    TextSettings settings;
    settings.fontSize = 40;
    settings.alignment = TextAnchor::UpperCenter;
    text.Set("Sort the food into the tray before the time runs out", settings, 400, 0);
    const int lines = text.Layout().LineCount();
    ASSERT_GE(lines, 3);
    // The overlay holds a reference to the local text, so it must be removed before the text goes
    // out of scope. The rectangle starts at x = 70 and is 400 wide, so its right edge is at 470.
    const int id = ScreenOverlays::Add(10, [&](Renderer& r) { text.Draw(r, {70, 900}, 1, Color::White()); });
    const Image frame = graphics.Capture();
    ScreenOverlays::Remove(id);
    EXPECT_EQ(LitBands(frame, 70, 470), lines);
    EXPECT_EQ(LitBands(frame, 0, 69), 0) << "nothing left of the rectangle";
    // Centred lines: the lit span of the first line is about as far from both edges.
    int minX = 540, maxX = -1;
    // The text's top is at 900 from the bottom, which is row 60 from the top; half a line height
    // further down is the middle of the first line. The 16 rows around it are scanned for the
    // outermost lit pixels.
    const int row = 960 - 900 + static_cast<int>(text.Layout().LineHeight() * 0.5f);
    for (int y = row - 8; y < row + 8; ++y)
        for (int x = 0; x < 540; ++x)
            if (frame.GetPixel(x, y).r > 128) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
            }
    // Without a lit pixel the two would keep their starting values 540 and -1, and the test would
    // stop here.
    ASSERT_GT(maxX, minX);
    // Compares the gap on the left with the gap on the right. They may differ by 6 pixels, since
    // glyphs don't fill their measured width evenly.
    EXPECT_NEAR((minX - 70) - (470 - maxX), 0, 6);
}

TEST_F(TextRender, TextMeshDrawsAtItsAnchorWithOutline) {
    GameObject& o = GameObject::Create("label");
    auto& mesh = o.AddComponent<TextMesh>();
    mesh.SetText("HH");
    mesh.SetFontSize(100);
    mesh.SetCharacterSize(0.01f);  // 1 px of text = 0.96 screen px at this camera
    mesh.SetColor({1, 0, 0, 1});
    mesh.SetAnchor(TextAnchor::LowerLeft);
    Image frame = graphics.Capture();
    // Reads the frame by reference, so after a new capture the same lambda counts in the new
    // picture. The tolerance of 40 also accepts slightly darkened edge pixels.
    auto redIn = [&](int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (Near(frame.AtScreenPoint(x, y), Red, 40)) ++n;
        return n;
    };
    // Lower-left anchored: the text lies up and right of the origin (screen centre).
    EXPECT_GT(redIn(270, 480, 540, 960), 200);
    // The empty regions end 2 pixels short of the origin, so that a soft glyph edge on the anchor
    // line doesn't count as misplaced.
    EXPECT_EQ(redIn(0, 0, 268, 960), 0);
    EXPECT_EQ(redIn(0, 0, 540, 478), 0);
    mesh.SetAnchor(TextAnchor::UpperRight);
    frame = graphics.Capture();
    EXPECT_GT(redIn(0, 0, 270, 480), 200);
    EXPECT_EQ(redIn(272, 0, 540, 960), 0);

    mesh.SetColor({1, 1, 1, 1});
    mesh.SetOutline({0, 0, 1, 1}, 4);
    mesh.SetAnchor(TextAnchor::MiddleCenter);
    frame = graphics.Capture();
    int blue = 0, white = 0;
    // The centred label lies around (270, 480), inside this window. Finding both colours shows
    // that the outline surrounds the fill without covering it.
    for (int y = 380; y < 580; ++y)
        for (int x = 140; x < 400; ++x) {
            const Color32 c = frame.AtScreenPoint(x, y);
            if (Near(c, Blue, 40)) ++blue;
            if (Near(c, White, 40)) ++white;
        }
    EXPECT_GT(blue, 100);
    EXPECT_GT(white, 100);
}

// A line that changes (a clock ticking, a counter growing a digit, an outlined label recoloured)
// is drawn again into the picture it has, and looks exactly as a label made afresh with the new
// text.
TEST_F(TextRender, AChangedLineIsRedrawnInItsOwnPictureAsAFreshOneWouldDrawIt) {
    // The text is set last, after font, colour and outline, so a fresh label has its final look
    // before its first capture. Labels stay at the origin, where their pixels can be compared
    // directly.
    const auto label = [](const std::string& text, int outline, Color fill) -> TextMesh& {
        GameObject& o = GameObject::Create("label");
        auto& mesh = o.AddComponent<TextMesh>();
        mesh.SetFontSize(44);
        mesh.SetCharacterSize(0.01f);
        mesh.SetBold(true);
        mesh.SetColor(fill);
        if (outline > 0) mesh.SetOutline({0.2f, 0.1f, 0, 1}, outline);
        mesh.SetText(text);
        return mesh;
    };
    // Counts differing pixels with no tolerance; both images must have the same size, as captures
    // of one window do.
    const auto same = [](const Image& a, const Image& b) {
        int differing = 0;
        for (int y = 0; y < a.Height(); ++y)
            for (int x = 0; x < a.Width(); ++x)
                if (a.GetPixel(x, y) != b.GetPixel(x, y)) ++differing;
        return differing;
    };
    struct Step {
        const char* text;
        Color fill;
    };
    for (const int outline : {0, 3}) {
        TextMesh& ticking = label("01:21", outline, {1, 1, 1, 1});
        graphics.Capture();
        // The id is read after a capture, when the label has been drawn and has its picture; 0
        // would mean it has none.
        const std::uint32_t picture = ticking.BatchTextureId();
        ASSERT_NE(picture, 0u);
        // The steps cover text of the same length, shorter text, text longer than the first one,
        // and changes of colour together with the text. The kept picture has to serve them all
        // without leaving traces of what it held before.
        for (const Step& step : {Step{"01:20", {1, 1, 1, 1}}, Step{"1:09", {1, 1, 1, 1}}, Step{"10:000", {1, 1, 1, 1}},
                                 Step{"7", {1, 0.8f, 0.2f, 1}}, Step{"88:88", {0.3f, 1, 0.3f, 1}}}) {
            ticking.SetText(step.text);
            ticking.SetColor(step.fill);
            const Image changed = graphics.Capture();
            EXPECT_EQ(ticking.BatchTextureId(), picture) << step.text << ": drawn in the picture it had";
            // Both labels stand in the same place, so the changed one is hidden while the fresh
            // one is captured. It stays alive and keeps its picture, so the fresh label must have
            // a different id.
            ticking.SetEnabled(false);
            TextMesh& fresh = label(step.text, outline, step.fill);
            graphics.Capture();  // a first frame may draw a tinted picture before its tinted copy exists
            const Image made = graphics.Capture();
            EXPECT_NE(fresh.BatchTextureId(), picture);
            EXPECT_EQ(same(changed, made), 0) << step.text << " outline " << outline;
            // The fresh label is destroyed at once, so that it can't show up in the next step's
            // capture.
            GameObject::DestroyImmediate(&fresh.gameObject());
            ticking.SetEnabled(true);
        }
        GameObject::DestroyImmediate(&ticking.gameObject());
    }
}

}  // namespace
