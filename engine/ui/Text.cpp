/*
 * Lays out, measures and draws a string in a rectangle, working in layout pixels (canvas units
 * times the scale, ppu) and dividing by ppu on the way out. Refresh is the shared step: it hands
 * text, settings and box to renderer_ and leaves usedSize_ and laidOutPpu_ behind, so Draw, Layout
 * and CurrentFontSize run it before they read anything, and CharacterX gets there through Layout.
 * The preferred sizes skip Refresh and measure with settings of their own.
 */
#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "engine/core/GameObject.h"
#include "engine/core/VisibleChanges.h"
#include "engine/render/Font.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace Velm::UI {

void Text::SetOutline(float width, Color color) {
    outlineWidth_ = std::max(0.0f, width);
    outlineColor_ = color;
    VisibleChanges::Mark();
}

float Text::PixelsPerUnit() {
    if (Canvas* c = GetCanvas()) return c->ScaleFactor();
    return 1;
}

TextSettings Text::GetGenerationSettings() { return SettingsAt(PixelsPerUnit()); }

TextSettings Text::SettingsAt(float ppu) const {
    TextSettings s;
    s.font = font_;
    // Rounded to whole pixels and kept at 1 or more: size 14 at a scale of 1.5 gives 21.
    s.fontSize = std::max(1, static_cast<int>(std::lround(static_cast<float>(fontSize_) * ppu)));
    s.lineSpacing = lineSpacing_;
    s.alignment = alignment_;
    s.wrap = horizontal_ == HorizontalOverflow::Wrap;
    s.verticalOverflow = vertical_;
    // Bold without a font of its own uses the built-in bold face; with one, Refresh asks the
    // renderer for bold instead, so the two never add up.
    if (style_ == FontStyle::Bold && !s.font) s.font = Font::DefaultBold();
    return s;
}

int Text::BestFitSize(float ppu, float width, float height) {
    TextSettings s = SettingsAt(ppu);
    // The search needs the height of the whole text, so truncation is switched off while
    // measuring.
    s.verticalOverflow = VerticalOverflow::Overflow;
    if (fitSize_ > 0 && text_ == fitText_ && width == fitWidth_ && height == fitHeight_) {
        TextSettings probe = s;
        probe.fontSize = fitSettings_.fontSize;
        if (probe == fitSettings_) return fitSize_;
    }
    // Sizes in canvas units; the largest that fits wins. Fitting shrinks monotonically with the
    // size, so a binary search finds it.
    const int lo0 = std::min(bestMin_, bestMax_), hi0 = std::max(bestMin_, bestMax_);
    // best starts at the smallest size, which is the answer when nothing fits. With 10 to 40 the
    // first try is 25; if it fits, 33 comes next, otherwise 17.
    int lo = lo0, hi = hi0, best = lo0;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        s.fontSize = std::max(1, static_cast<int>(std::lround(static_cast<float>(mid) * ppu)));
        measure_.Build(text_, s, width, 0);
        // The 0.01 absorbs float rounding. Width is tested only without wrapping, since wrapped
        // text is broken at the given width.
        const bool fits = measure_.ContentHeight() <= height + 0.01f && (s.wrap || measure_.ContentWidth() <= width + 0.01f);
        if (fits) {
            best = mid;
            lo = mid + 1;
        } else {
            hi = mid - 1;
        }
    }
    fitText_ = text_;
    fitWidth_ = width;
    fitHeight_ = height;
    fitSize_ = best;
    s.fontSize = std::max(1, static_cast<int>(std::lround(static_cast<float>(hi0) * ppu)));
    fitSettings_ = s;
    fitSettings_.fontSize = s.fontSize;
    return best;
}

void Text::Refresh(float ppu) {
    const Rect r = GetRectTransform().GetRect();
    const float w = std::max(0.0f, r.width * ppu), h = std::max(0.0f, r.height * ppu);
    TextSettings s = SettingsAt(ppu);
    usedSize_ = fontSize_;
    if (bestFit_) {
        usedSize_ = BestFitSize(ppu, w, h);
        // Same rounding as in the search, so the text is drawn at the pixel size that was
        // measured.
        s.fontSize = std::max(1, static_cast<int>(std::lround(static_cast<float>(usedSize_) * ppu)));
    }
    const int outline = static_cast<int>(std::lround(outlineWidth_ * ppu));
    renderer_.SetBold(style_ == FontStyle::Bold && font_ != nullptr);
    renderer_.SetOutline(outline, outlineColor_, GetColor());
    // A width of zero would mean "no limit" to the layout; an empty rectangle keeps one pixel.
    renderer_.Set(text_, s, std::max(w, 1.0f), std::max(h, 1.0f));
    laidOutPpu_ = ppu;
}

int Text::CurrentFontSize() {
    Refresh(PixelsPerUnit());
    return usedSize_;
}

float Text::PreferredWidth() {
    const float ppu = PixelsPerUnit();
    const TextSettings s = SettingsAt(ppu);
    // The cached width is in layout pixels and starts at -1, so the first call measures.
    if (preferredWidth_ < 0 || s != preferredSettings_ || text_ != preferredText_) {
        preferredWidth_ = TextLayout::PreferredWidth(text_, s);
        preferredSettings_ = s;
        preferredText_ = text_;
    }
    return preferredWidth_ / ppu;
}

float Text::PreferredHeight() {
    const float ppu = PixelsPerUnit();
    const Rect r = GetRectTransform().GetRect();
    TextSettings s = SettingsAt(ppu);
    // Wrapped text in an empty rectangle keeps one pixel, because 0 stands for no limit. The set
    // font size is used here, not the best-fit one.
    const float width = s.wrap ? std::max(1.0f, r.width * ppu) : 0;
    return TextLayout::PreferredHeight(text_, s, width) / ppu;
}

const TextLayout& Text::Layout() {
    Refresh(PixelsPerUnit());
    return renderer_.Layout();
}

float Text::CharacterX(int lineIndex, int charIndex) {
    const TextLayout& layout = Layout();
    const float ppu = laidOutPpu_ > 0 ? laidOutPpu_ : 1;
    if (layout.LineCount() == 0) {
        // Empty text: where the alignment would start a line.
        const Rect r = GetRectTransform().GetRect();
        const HorizontalAlignment h = HorizontalOf(alignment_);
        return h == HorizontalAlignment::Left ? 0 : h == HorizontalAlignment::Center ? r.width * 0.5f : r.width;
    }
    const TextLine& line = layout.Lines()[static_cast<std::size_t>(std::clamp(lineIndex, 0, layout.LineCount() - 1))];
    // charIndex counts from the start of the text: on a line that starts at 10 and has 5
    // characters, 12 becomes 2 and 20 becomes 5, the line's end.
    const int within = std::clamp(charIndex - line.firstCharIndex, 0, line.charCount);
    // Bytes of the first `within` code points of the line.
    const std::string_view bytes(renderer_.Text().data() + line.byteStart, static_cast<std::size_t>(line.byteLength));
    std::size_t end = 0;
    // One turn passes a lead byte and its UTF-8 continuation bytes, so a two-byte character such
    // as é counts once and is not cut.
    for (int n = 0; n < within && end < bytes.size(); ++n) {
        ++end;
        while (end < bytes.size() && (static_cast<unsigned char>(bytes[end]) & 0xC0) == 0x80) ++end;
    }
    const TextSettings s = SettingsAt(ppu);
    std::shared_ptr<Font> font = s.font ? s.font : Font::Default();
    // Must match the size Refresh laid out with, or the result drifts away from the glyphs.
    const int size = bestFit_ ? std::max(1, static_cast<int>(std::lround(static_cast<float>(usedSize_) * ppu))) : s.fontSize;
    const float advance = font ? static_cast<float>(font->Width(size, bytes.substr(0, end))) : 0;
    return (line.x + advance) / ppu;
}

void Text::Draw(Renderer& renderer, float groupAlpha) {
    // The canvas pass has just handed over the scale; no walk up to the canvas per frame.
    Refresh(canvasScale_ > 0 ? canvasScale_ : PixelsPerUnit());
    const Color color = DrawColor(groupAlpha);
    if (color.a <= 0 || text_.empty()) return;
    const float ppu = laidOutPpu_ > 0 ? laidOutPpu_ : 1;
    // At 2 pixels per unit, a layout y of 10 lands 5 units below YMax; the negative scale flips
    // the axis.
    const Rect r = GetRectTransform().GetRect();
    // Layout pixels run right and down from the rectangle's top-left corner.
    const Matrix4 toScreen = transform().LocalToWorld() * Matrix4::Translation({r.x, r.YMax(), 0}) *
                             Matrix4::Scale({1 / ppu, -1 / ppu, 1});
    // With an outline the colours are baked into the pictures; only tint and alpha apply then.
    Color tint = color;
    if (renderer_.HasOutline()) {
        const Color t = Tint();
        tint = {t.r, t.g, t.b, t.a * GetColor().a * groupAlpha};
    }
    renderer_.Draw(renderer, toScreen, tint);
}

}  // namespace Velm::UI
