/*
 * Breaks UTF-8 text into lines, measures them with a font and places them in a rectangle. Build
 * walks the text one explicit line at a time, cuts each into lines by byte offset, notes the
 * total, drops what does not fit when asked, and aligns last, because alignment needs the final
 * content height. PreferredHeight runs a throwaway Build, while PreferredWidth measures the
 * explicit lines directly. Offsets into the text are bytes throughout; code points are counted
 * only to step by characters and to fill in the results.
 */
#include "engine/render/TextLayout.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Font.h"

namespace Velm {

namespace {

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Byte offset after `chars` code points from `from`, stopping at `end`.
int AdvanceChars(std::string_view text, int from, int end, int chars) {
    int i = from;
    while (i < end && chars > 0) {
        // The first byte is taken whatever it is, then its continuation bytes: one character from
        // 0 in "é!" (C3 A9 21) ends at 2.
        ++i;
        while (i < end && IsContinuation(static_cast<unsigned char>(text[static_cast<std::size_t>(i)]))) ++i;
        --chars;
    }
    return i;
}

int CountChars(std::string_view text, int from, int to) {
    int n = 0;
    for (int i = from; i < to; ++i)
        if (!IsContinuation(static_cast<unsigned char>(text[static_cast<std::size_t>(i)]))) ++n;
    return n;
}

Font* Resolve(const TextSettings& s) {
    if (s.font) return s.font.get();
    // Asked for once, on the first call without a font, and held for the rest of the run. The
    // caller only borrows the pointer.
    static const std::shared_ptr<Font> fallback = Font::Default();
    return fallback.get();
}

}  // namespace

// Takes the column of the nine-way anchor. TextMesh::Draw uses this and VerticalOf to place the
// whole block, so block and lines follow the same anchor.
HorizontalAlignment HorizontalOf(TextAnchor anchor) {
    switch (anchor) {
        case TextAnchor::UpperCenter:
        case TextAnchor::MiddleCenter:
        case TextAnchor::LowerCenter:
            return HorizontalAlignment::Center;
        case TextAnchor::UpperRight:
        case TextAnchor::MiddleRight:
        case TextAnchor::LowerRight:
            return HorizontalAlignment::Right;
        default:
            return HorizontalAlignment::Left;
    }
}

VerticalAlignment VerticalOf(TextAnchor anchor) {
    switch (anchor) {
        case TextAnchor::MiddleLeft:
        case TextAnchor::MiddleCenter:
        case TextAnchor::MiddleRight:
            return VerticalAlignment::Middle;
        case TextAnchor::LowerLeft:
        case TextAnchor::LowerCenter:
        case TextAnchor::LowerRight:
            return VerticalAlignment::Bottom;
        default:
            return VerticalAlignment::Top;
    }
}

float TextLayout::PreferredWidth(std::string_view text, const TextSettings& settings) {
    Font* font = Resolve(settings);
    if (!font) return 0;
    float widest = 0;
    std::size_t start = 0;
    // start may equal the size: after a trailing line break the last, empty line is measured too,
    // and substr accepts that offset.
    while (start <= text.size()) {
        const std::size_t nl = text.find('\n', start);
        const std::size_t end = nl == std::string_view::npos ? text.size() : nl;
        widest = std::max(widest, static_cast<float>(font->Width(settings.fontSize, text.substr(start, end - start))));
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    return widest;
}

float TextLayout::PreferredHeight(std::string_view text, const TextSettings& settings, float width) {
    TextSettings s = settings;
    s.verticalOverflow = VerticalOverflow::Overflow;
    TextLayout layout;
    // A height of 0 leaves the rectangle open, so the result is simply lines times line height:
    // three lines of 20 give 60.
    layout.Build(text, s, width, 0);
    return layout.ContentHeight();
}

void TextLayout::Build(std::string_view text, const TextSettings& settings, float width, float height) {
    lines_.clear();
    contentWidth_ = 0;
    Font* font = Resolve(settings);
    // The same floor as in TextRenderer::RasterizeLine, so that a line is measured at the size it
    // is drawn in.
    const int size = std::max(1, settings.fontSize);
    // Negative spacing counts as 0, which puts all lines at one height and also switches
    // truncation off below, where this value is a divisor.
    lineHeight_ = font ? static_cast<float>(font->LineSkip(size)) * std::max(0.0f, settings.lineSpacing) : 0;
    const bool wrap = settings.wrap && width > 0;
    // The small addition keeps a width of 99.9999, left by float arithmetic, from being floored to
    // 99.
    const int maxWidth = static_cast<int>(std::floor(width + 1e-3f));
    const int end = static_cast<int>(text.size());

    int charIndex = 0;   // code points before `charAt`
    int charAt = 0;      // byte offset matching charIndex
    // Counts on from the last offset asked for, so that the whole text is scanned once. Offsets
    // must not go backwards, which holds because lines are added in text order.
    auto charsAt = [&](int byte) {
        charIndex += CountChars(text, charAt, byte);
        charAt = byte;
        return charIndex;
    };
    auto addLine = [&](int from, int to) {
        TextLine line;
        line.byteStart = from;
        line.byteLength = to - from;
        line.firstCharIndex = charsAt(from);
        line.charCount = CountChars(text, from, to);
        line.width = font && to > from ? static_cast<float>(font->Width(size, text.substr(static_cast<std::size_t>(from),
                                                                                       static_cast<std::size_t>(to - from))))
                                       : 0;
        line.height = lineHeight_;
        contentWidth_ = std::max(contentWidth_, line.width);
        lines_.push_back(line);
    };

    if (font && end > 0) {
        int paragraph = 0;
        // paragraph may equal end: "a\n" moves it from 0 to 2, which adds an empty second line.
        while (paragraph <= end) {
            int paragraphEnd = paragraph;
            while (paragraphEnd < end && text[static_cast<std::size_t>(paragraphEnd)] != '\n') ++paragraphEnd;
            int pos = paragraph;
            if (pos == paragraphEnd) addLine(pos, pos);
            while (pos < paragraphEnd) {
                if (!wrap) {
                    addLine(pos, paragraphEnd);
                    break;
                }
                const std::string_view rest = text.substr(static_cast<std::size_t>(pos), static_cast<std::size_t>(paragraphEnd - pos));
                const int fitBytes = AdvanceChars(text, pos, paragraphEnd, font->Fit(size, rest, maxWidth));
                if (fitBytes >= paragraphEnd) {
                    addLine(pos, paragraphEnd);
                    break;
                }
                // Break at the last space that keeps the line inside the width (a space right
                // after the fitting part counts: the line ends before it).
                int space = -1;
                // With "one two three" and seven characters fitting, the scan starts at byte 7,
                // itself a space: the line is "one two" and the next starts at 8. Stopping before
                // pos means a space found is always ahead of it.
                for (int i = fitBytes; i > pos; --i)
                    if (text[static_cast<std::size_t>(i)] == ' ') {
                        space = i;
                        break;
                    }
                int lineEnd, next;
                if (space > pos) {
                    lineEnd = space;
                    while (lineEnd > pos && text[static_cast<std::size_t>(lineEnd - 1)] == ' ') --lineEnd;
                    // Spaces at the break belong to neither line. Starting from the space, past
                    // pos, moves the loop on even when trimming left the line empty.
                    next = space;
                } else {
                    // One word wider than the line: break between characters, at least one per line.
                    lineEnd = fitBytes > pos ? fitBytes : AdvanceChars(text, pos, paragraphEnd, 1);
                    next = lineEnd;
                }
                addLine(pos, lineEnd);
                while (next < paragraphEnd && text[static_cast<std::size_t>(next)] == ' ') ++next;
                pos = next;
            }
            if (paragraphEnd >= end) break;
            paragraph = paragraphEnd + 1;
        }
    }

    totalLines_ = static_cast<int>(lines_.size());
    // Without a width limit the lines align against the widest one: centred lines of 80 and 50 get
    // x 0 and 15. This comes before truncation, so a line dropped later can still set the width.
    width_ = width > 0 ? width : contentWidth_;
    height_ = height > 0 ? height : ContentHeight();
    if (settings.verticalOverflow == VerticalOverflow::Truncate && height > 0 && lineHeight_ > 0) {
        // Only whole lines stay: a height of 50 with lines of 20 keeps two. The small addition
        // saves the last line when the height is an exact multiple but the division rounds down.
        const auto fit = static_cast<std::size_t>(std::max(0.0f, std::floor(height / lineHeight_ + 1e-4f)));
        if (lines_.size() > fit) lines_.resize(fit);
        // The widest line may be among those dropped.
        contentWidth_ = 0;
        for (const TextLine& l : lines_) contentWidth_ = std::max(contentWidth_, l.width);
    }

    const HorizontalAlignment h = HorizontalOf(settings.alignment);
    const VerticalAlignment v = VerticalOf(settings.alignment);
    // Negative when the lines overflow: 60 of content in a height of 40 gives -20, so middle
    // alignment starts at -10 and sticks out equally at both ends, and bottom alignment sticks out
    // at the top.
    const float slack = height_ - ContentHeight();
    const float top = v == VerticalAlignment::Top ? 0 : v == VerticalAlignment::Middle ? slack * 0.5f : slack;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        TextLine& line = lines_[i];
        const float free = width_ - line.width;
        line.x = h == HorizontalAlignment::Left ? 0 : h == HorizontalAlignment::Center ? free * 0.5f : free;
        line.top = top + lineHeight_ * static_cast<float>(i);
    }
}

}  // namespace Velm
