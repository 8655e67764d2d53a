/*
 * Exercises text measuring, wrapping, cutting and best fit on a real canvas, without drawing
 * anything. Each test builds a Label, changes its text or rectangle, and reads the result back
 * through Layout() and the size getters, with no frame run in between. Preferred sizes come back
 * in canvas units and layout values in pixels, which coincide at the default screen size.
 */
#include <gtest/gtest.h>

#include <string>

#include "UiTestSupport.h"
#include "engine/ui/Text.h"

using namespace UiTest;

namespace {

// The base class sets the screen size before the members are built, and the members follow in
// declaration order: the canvas must exist before the rectangle, and the rectangle before its
// text.
struct Label : UiWorld {
    Canvas& canvas = MakeCanvas("C");
    RectTransform& rect = MakeRect("Label", canvas.transform(), {400, 200});
    UI::Text& text = rect.gameObject().AddComponent<UI::Text>();
    explicit Label(int w = 1080, int h = 1920) : UiWorld(w, h) { text.SetFontSize(40); }
};

}  // namespace

// Measurements are in canvas units whatever the screen: the layout runs in pixels at the
// canvas's scale and divides back.
TEST(TextLayoutInUnits, PreferredWidthAndLinesAtTwoScales) {
    float fullWidth = 0;
    for (const auto& [w, h, ppu] : {std::tuple{1080, 1920, 1.0f}, std::tuple{540, 960, 0.5f}}) {
        Label l(w, h);
        l.text.SetText("Tap three alike");
        EXPECT_FLOAT_EQ(l.text.PixelsPerUnit(), ppu);
        const float pw = l.text.PreferredWidth();
        EXPECT_GT(pw, 100);
        EXPECT_LT(pw, 400);
        // Zero marks the first pass, whose width becomes the reference for the second. The 8%
        // leaves room for glyphs measured at 20 pixels instead of 40.
        if (fullWidth == 0)
            fullWidth = pw;
        else
            EXPECT_NEAR(pw, fullWidth, fullWidth * 0.08f) << "about the same width in units at half the pixels";
        EXPECT_EQ(l.text.GetGenerationSettings().fontSize, static_cast<int>(40 * ppu));
    }
}

TEST(TextLayoutInUnits, WrapTruncateAndOverflow) {
    Label l;
    l.text.SetText("one two three four five six seven eight nine ten eleven twelve thirteen fourteen");
    l.rect.SetSizeDelta({300, 100});
    const TextLayout& truncated = l.text.Layout();
    EXPECT_GT(truncated.TotalLineCount(), truncated.LineCount()) << "lines below the rectangle are cut";
    // Copied out before the overflow mode changes, so the later comparison does not depend on what
    // the earlier layout reference then shows.
    const int kept = truncated.LineCount();
    EXPECT_GE(kept, 1);
    EXPECT_LE(static_cast<float>(kept) * truncated.LineHeight(), 100.01f);

    l.text.SetVerticalOverflow(VerticalOverflow::Overflow);
    const TextLayout& all = l.text.Layout();
    EXPECT_GT(all.LineCount(), kept);
    EXPECT_EQ(all.Lines()[1].firstCharIndex > 0, true);
    // Line tops grow downwards.
    EXPECT_GT(all.Lines()[1].top, all.Lines()[0].top);
    EXPECT_NEAR(l.text.PreferredHeight() * l.text.PixelsPerUnit(), all.ContentHeight(), 1.0f);

    // Measured at spacing 1 before the change, since the doubled distance is compared with it.
    const float pitch = all.Lines()[1].top - all.Lines()[0].top;
    l.text.SetLineSpacing(2);
    EXPECT_NEAR(l.text.Layout().Lines()[1].top - l.text.Layout().Lines()[0].top, 2 * pitch, 1.0f) << "line spacing";
    l.text.SetLineSpacing(1);

    l.text.SetHorizontalOverflow(UI::Text::HorizontalOverflow::Overflow);
    EXPECT_EQ(l.text.Layout().LineCount(), 1) << "no wrapping";
}

TEST(TextLayoutInUnits, BestFitShrinksToTheRectangle) {
    Label l;
    l.rect.SetSizeDelta({300, 60});
    l.text.SetText("A rather long title for a small box");
    l.text.SetResizeTextForBestFit(true);
    l.text.SetResizeTextMinSize(8);
    l.text.SetResizeTextMaxSize(60);
    const int fitted = l.text.CurrentFontSize();
    EXPECT_LT(fitted, 60);
    EXPECT_GE(fitted, 8);
    const TextLayout& layout = l.text.Layout();
    EXPECT_LE(layout.ContentHeight(), 60.01f);
    EXPECT_EQ(layout.TotalLineCount(), layout.LineCount()) << "every line fits";

    l.text.SetText("Hi");
    // Two letters leave the width unused, so the height of the box becomes the limit. The size is
    // read straight after SetText, so the getter has to take the new text into account by itself.
    EXPECT_GT(l.text.CurrentFontSize(), fitted) << "a short text grows back";
    EXPECT_LT(l.text.CurrentFontSize(), 60) << "a line of 60 is taller than the 60-unit box";
    EXPECT_LE(l.text.Layout().ContentHeight(), 60.01f);
}
