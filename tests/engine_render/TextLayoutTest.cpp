/*
 * Checks how text is broken into lines and where those lines are placed in a rectangle, without
 * opening a window. The tests share one settings object on the fixture, build a layout from it and
 * inspect the resulting lines. Expected sizes are measured with the same font instead of being
 * written as pixel numbers, so they hold whatever font is the default. A width or height of 0
 * passed to Build means no limit in that direction.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "engine/render/Font.h"
#include "engine/render/TextLayout.h"

using namespace Velm;

namespace {

// Cuts by bytes, not characters, and returns a view into the caller's text, which must outlive the
// result.
std::string_view LineText(std::string_view text, const TextLine& line) {
    return text.substr(static_cast<std::size_t>(line.byteStart), static_cast<std::size_t>(line.byteLength));
}

struct TextLayoutTest : ::testing::Test {
    std::shared_ptr<Font> font = Font::Default();
    TextSettings settings;
    void SetUp() override {
        ASSERT_NE(font, nullptr);
        settings.font = font;
        settings.fontSize = 32;
    }
    // Measures at size 32 whatever the settings say, so a test that changes the font size still
    // has a fixed reference.
    float W(std::string_view s) { return static_cast<float>(font->Width(32, s)); }
};

TEST_F(TextLayoutTest, WrapsAtSpacesWithFirstCharacterIndices) {
    const std::string text = "The quick brown fox jumps over the lazy dog";
    // Wide enough for "The quick brown" but not for "The quick brown fox".
    const float width = (W("The quick brown") + W("The quick brown fox")) * 0.5f;
    TextLayout layout;
    layout.Build(text, settings, width, 0);
    ASSERT_GE(layout.LineCount(), 3);
    EXPECT_EQ(LineText(text, layout.Lines()[0]), "The quick brown");
    EXPECT_EQ(layout.Lines()[0].firstCharIndex, 0);
    // "The quick brown" holds characters 0 to 14. The space at 14 + 1 = 15 is used up by the
    // break, so the next line begins at 16.
    EXPECT_EQ(layout.Lines()[1].firstCharIndex, 16);
    EXPECT_EQ(LineText(text, layout.Lines()[1]).substr(0, 3), "fox");
    std::string joined;
    float top = 0;
    for (const TextLine& line : layout.Lines()) {
        EXPECT_LE(line.width, width);
        EXPECT_FLOAT_EQ(line.top, top);
        EXPECT_EQ(line.firstCharIndex, static_cast<int>(line.byteStart)) << "ASCII: characters are bytes";
        EXPECT_NE(LineText(text, line).back(), ' ') << "no trailing space";
        top += layout.LineHeight();
        // Putting one space between the lines must restore the text exactly, which shows that a
        // wrap drops its single space and nothing else.
        joined += (joined.empty() ? "" : " ") + std::string(LineText(text, line));
    }
    EXPECT_EQ(joined, text);
    EXPECT_FLOAT_EQ(layout.ContentHeight(), layout.LineHeight() * static_cast<float>(layout.LineCount()));
    EXPECT_EQ(layout.LineHeight(), static_cast<float>(font->LineSkip(32)));
}

TEST_F(TextLayoutTest, ExplicitBreaksLongWordsAndUtf8) {
    TextLayout layout;
    // The characters are a 0, b 1, breaks at 2 and 3, c 4, d 5 and a break at 6. The break at 3
    // closes an empty line, and the one at the end opens an empty fourth line whose index 7 is one
    // past the last character.
    layout.Build("ab\n\ncd\n", settings, 0, 0);
    ASSERT_EQ(layout.LineCount(), 4);
    EXPECT_EQ(layout.Lines()[0].firstCharIndex, 0);
    EXPECT_EQ(layout.Lines()[1].firstCharIndex, 3);
    EXPECT_EQ(layout.Lines()[1].charCount, 0);
    EXPECT_EQ(layout.Lines()[2].firstCharIndex, 4);
    EXPECT_EQ(layout.Lines()[3].firstCharIndex, 7);

    const std::string word = "Supercalifragilistic";
    // The word has no space to wrap at, so it must be split between letters; the 2 extra pixels
    // leave some slack for rounding.
    const float width = W("Super") + 2;
    layout.Build(word, settings, width, 0);
    EXPECT_GE(layout.LineCount(), 3);
    int chars = 0;
    for (const TextLine& line : layout.Lines()) {
        EXPECT_GT(line.charCount, 0);
        EXPECT_LE(line.width, width);
        // Each line has to start where the one before ended: a split inside a word drops no
        // character, unlike a wrap at a space. The counts add up to the 20 letters.
        EXPECT_EQ(line.firstCharIndex, chars);
        chars += line.charCount;
    }
    EXPECT_EQ(chars, 20);

    layout.Build("x", settings, 1, 0);
    EXPECT_EQ(layout.LineCount(), 1) << "at least one character per line even when none fits";

    const std::string accented = "h\xC3\xA9llo w\xC3\xB6rld";  // héllo wörld
    layout.Build(accented, settings, W("h\xC3\xA9llo w") + 1, 0);
    ASSERT_EQ(layout.LineCount(), 2);
    // The accented e takes two bytes, so the w is character 6 but byte 7. The second line has 5
    // characters in 6 bytes, which is why LineText must use the byte fields.
    EXPECT_EQ(layout.Lines()[1].firstCharIndex, 6);
    EXPECT_EQ(layout.Lines()[1].byteStart, 7);
    EXPECT_EQ(layout.Lines()[1].charCount, 5);
}

TEST_F(TextLayoutTest, AlignsBothWays) {
    struct Case {
        TextAnchor anchor;
        float xFraction;  // of the free width
        float yFraction;  // of the free height
    };
    const Case cases[] = {
        {TextAnchor::UpperLeft, 0, 0},     {TextAnchor::UpperCenter, 0.5f, 0}, {TextAnchor::UpperRight, 1, 0},
        {TextAnchor::MiddleLeft, 0, 0.5f}, {TextAnchor::MiddleCenter, 0.5f, 0.5f}, {TextAnchor::MiddleRight, 1, 0.5f},
        {TextAnchor::LowerLeft, 0, 1},     {TextAnchor::LowerCenter, 0.5f, 1}, {TextAnchor::LowerRight, 1, 1},
    };
    TextLayout layout;
    for (const Case& c : cases) {
        settings.alignment = c.anchor;
        layout.Build("Hello\nWide world", settings, 400, 300);
        ASSERT_EQ(layout.LineCount(), 2);
        const float freeHeight = 300 - 2 * layout.LineHeight();
        for (int i = 0; i < 2; ++i) {
            const TextLine& line = layout.Lines()[static_cast<std::size_t>(i)];
            EXPECT_NEAR(line.x, (400 - line.width) * c.xFraction, 1e-3) << static_cast<int>(c.anchor);
            EXPECT_NEAR(line.top, freeHeight * c.yFraction + i * layout.LineHeight(), 1e-3) << static_cast<int>(c.anchor);
        }
    }
}

TEST_F(TextLayoutTest, TruncateKeepsOnlyWholeLinesAndSpacingSpreadsThem) {
    const std::string text = "one\ntwo\nthree\nfour\nfive";
    TextLayout layout;
    const float lh = static_cast<float>(font->LineSkip(32));
    settings.verticalOverflow = VerticalOverflow::Truncate;
    // Two and a half line heights hold two whole lines; the third would be cut in half, so it is
    // left out. The total still counts all five.
    layout.Build(text, settings, 500, lh * 2.5f);
    EXPECT_EQ(layout.LineCount(), 2);
    EXPECT_EQ(layout.TotalLineCount(), 5);
    EXPECT_TRUE(layout.Truncated());
    settings.alignment = TextAnchor::LowerLeft;
    layout.Build(text, settings, 500, lh * 2.5f);
    ASSERT_EQ(layout.LineCount(), 2);
    // The two kept lines leave half a line height free, and bottom alignment puts that space above
    // them.
    EXPECT_NEAR(layout.Lines()[0].top, lh * 0.5f, 1e-3) << "the kept lines are aligned, not the cut ones";
    layout.Build(text, settings, 500, lh * 0.5f);
    EXPECT_EQ(layout.LineCount(), 0) << "not even one line fits";

    // The settings carry over between builds, so overflow and alignment are set back before the
    // spacing is tested. With a spacing of 1.5 the fifth line starts at 4 x 1.5 = 6 line heights.
    settings.verticalOverflow = VerticalOverflow::Overflow;
    settings.alignment = TextAnchor::UpperLeft;
    settings.lineSpacing = 1.5f;
    layout.Build(text, settings, 500, lh * 2.5f);
    ASSERT_EQ(layout.LineCount(), 5);
    EXPECT_FALSE(layout.Truncated());
    EXPECT_NEAR(layout.Lines()[4].top, 4 * 1.5f * lh, 1e-3) << "overflowing lines continue below the rectangle";
}

TEST_F(TextLayoutTest, PreferredSizes) {
    // The preferred width is that of the widest line, not the sum of the lines.
    EXPECT_FLOAT_EQ(TextLayout::PreferredWidth("short\na longer line", settings), W("a longer line"));
    EXPECT_FLOAT_EQ(TextLayout::PreferredWidth("", settings), 0);
    const float lh = static_cast<float>(font->LineSkip(32));
    EXPECT_FLOAT_EQ(TextLayout::PreferredHeight("one two three", settings, 0), lh);
    // The width has room for "one two" but not for "three" as well, so the text needs a second
    // line.
    EXPECT_FLOAT_EQ(TextLayout::PreferredHeight("one two three", settings, W("one two") + 1), 2 * lh);
    settings.fontSize = 64;
    // W still measures at 32 while the settings ask for 64. The factor is kept at 1.8, below 2,
    // because glyph widths need not scale exactly.
    EXPECT_GT(TextLayout::PreferredWidth("abc", settings), 1.8f * W("abc"));
}

}  // namespace
