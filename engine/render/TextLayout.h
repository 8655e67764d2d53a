#pragma once

#include <memory>
#include <string_view>
#include <vector>

namespace Velm {

class Font;

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };
enum class HorizontalAlignment { Left, Center, Right };
enum class VerticalAlignment { Top, Middle, Bottom };
// What happens to lines below the rectangle: they overflow it, or only the lines that fit
// entirely are kept.
enum class VerticalOverflow { Overflow, Truncate };

HorizontalAlignment HorizontalOf(TextAnchor anchor);
VerticalAlignment VerticalOf(TextAnchor anchor);

struct TextSettings {
    std::shared_ptr<Font> font;  // null: the default font
    int fontSize = 32;           // pixels
    float lineSpacing = 1;       // multiple of the font's line height
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wrap = true;            // break lines at spaces to stay inside the width
    VerticalOverflow verticalOverflow = VerticalOverflow::Overflow;
    bool operator==(const TextSettings&) const = default;
};

// One laid-out line. Positions are pixels inside the layout rectangle: x from its left edge, top
// from its top edge downwards. Character indices count code points of the whole text (line
// breaks included); byte offsets index the UTF-8 string.
struct TextLine {
    int firstCharIndex = 0;
    int charCount = 0;
    int byteStart = 0;
    int byteLength = 0;
    float x = 0;
    float top = 0;
    float width = 0;
    float height = 0;
};

// Measures and breaks text into lines for a rectangle: explicit line breaks, wrapping at spaces
// (a word longer than the width breaks between characters), alignment both ways, line spacing
// and vertical truncation. The user interface's text and the world's text both stand on it.
// A layout object keeps its line storage, so rebuilding allocates nothing once it has grown.
class TextLayout {
public:
    // The width of the widest line when only explicit line breaks split the text.
    static float PreferredWidth(std::string_view text, const TextSettings& settings);
    // The height of the text laid out in a width (all lines, no truncation).
    static float PreferredHeight(std::string_view text, const TextSettings& settings, float width);

    // Lays the text out in a width x height rectangle. A width of 0 or less means no width limit
    // (and alignment relative to the widest line); a height of 0 or less means the content's
    // height.
    void Build(std::string_view text, const TextSettings& settings, float width, float height);

    const std::vector<TextLine>& Lines() const { return lines_; }
    int LineCount() const { return static_cast<int>(lines_.size()); }
    // Lines before truncation dropped any.
    int TotalLineCount() const { return totalLines_; }
    bool Truncated() const { return totalLines_ > LineCount(); }
    float LineHeight() const { return lineHeight_; }
    float ContentWidth() const { return contentWidth_; }
    float ContentHeight() const { return lineHeight_ * static_cast<float>(lines_.size()); }
    float Width() const { return width_; }
    float Height() const { return height_; }

private:
    std::vector<TextLine> lines_;
    int totalLines_ = 0;
    float lineHeight_ = 0;
    float contentWidth_ = 0;
    float width_ = 0;
    float height_ = 0;
};

}  // namespace Velm
