#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/core/VisibleChanges.h"
#include "engine/render/TextLayout.h"
#include "engine/render/TextRenderer.h"
#include "engine/ui/Graphic.h"

namespace Velm {
class Font;
}

namespace Velm::UI {

// A text in the rectangle. Sizes are canvas units; the text is laid out and rasterised at the
// canvas's scale factor (pixels per unit), so it is sharp at every screen size. Layout and
// rasterising run again only when the text, a setting or the rectangle's size changed; a change
// of colour, tint or group alpha costs nothing.
class Text : public Graphic {
public:
    enum class HorizontalOverflow { Wrap, Overflow };
    enum class FontStyle { Normal, Bold };

    const std::string& GetText() const { return text_; }
    void SetText(std::string text) {
        if (text == text_) return;
        text_ = std::move(text);
        VisibleChanges::Mark();
    }
    // Null: the engine's built-in font.
    const std::shared_ptr<Font>& GetFont() const { return font_; }
    void SetFont(std::shared_ptr<Font> font) {
        font_ = std::move(font);
        VisibleChanges::Mark();
    }
    int FontSize() const { return fontSize_; }
    void SetFontSize(int size) {
        fontSize_ = size < 1 ? 1 : size;
        VisibleChanges::Mark();
    }
    FontStyle GetFontStyle() const { return style_; }
    void SetFontStyle(FontStyle style) {
        style_ = style;
        VisibleChanges::Mark();
    }
    TextAnchor Alignment() const { return alignment_; }
    void SetAlignment(TextAnchor alignment) {
        alignment_ = alignment;
        VisibleChanges::Mark();
    }
    HorizontalOverflow GetHorizontalOverflow() const { return horizontal_; }
    void SetHorizontalOverflow(HorizontalOverflow o) {
        horizontal_ = o;
        VisibleChanges::Mark();
    }
    VerticalOverflow GetVerticalOverflow() const { return vertical_; }
    void SetVerticalOverflow(VerticalOverflow o) {
        vertical_ = o;
        VisibleChanges::Mark();
    }
    float LineSpacing() const { return lineSpacing_; }
    void SetLineSpacing(float spacing) {
        lineSpacing_ = spacing;
        VisibleChanges::Mark();
    }
    // Best fit: the largest size from min to max at which the whole text fits the rectangle.
    bool ResizeTextForBestFit() const { return bestFit_; }
    void SetResizeTextForBestFit(bool on) {
        bestFit_ = on;
        VisibleChanges::Mark();
    }
    int ResizeTextMinSize() const { return bestMin_; }
    void SetResizeTextMinSize(int size) {
        bestMin_ = size < 1 ? 1 : size;
        VisibleChanges::Mark();
    }
    int ResizeTextMaxSize() const { return bestMax_; }
    void SetResizeTextMaxSize(int size) {
        bestMax_ = size < 1 ? 1 : size;
        VisibleChanges::Mark();
    }
    // An outline drawn around the glyphs (canvas units, 0 for none).
    void SetOutline(float width, Color color);

    // Layout pixels per canvas unit: the canvas's scale factor.
    float PixelsPerUnit();
    // The settings the text is laid out with, in layout pixels.
    TextSettings GetGenerationSettings();
    // The font size in use (best fit may lower it), in canvas units.
    int CurrentFontSize();

    // Width of the text on one line (only explicit breaks split it), in canvas units.
    float PreferredWidth() override;
    // Height of the text wrapped in the rectangle's width, in canvas units.
    float PreferredHeight() override;

    // The current layout, in layout pixels: each line's first character, x, top (from the
    // rectangle's top edge, downwards) and height.
    const TextLayout& Layout();
    // The x of the gap before a character of a line, in canvas units from the rectangle's left
    // edge (text fields place their caret with it).
    float CharacterX(int lineIndex, int charIndex);

    void Draw(Renderer& renderer, float groupAlpha) override;

    // Internal: the canvas pass hands each graphic its canvas's scale factor.
    // Every pass hands it over again; only a new scale is a change to draw.
    void SetCanvasScale(float scale) {
        if (scale == canvasScale_) return;
        canvasScale_ = scale;
        VisibleChanges::Mark();
    }

private:
    TextSettings SettingsAt(float ppu) const;
    void Refresh(float ppu);
    int BestFitSize(float ppu, float width, float height);

    std::string text_;
    std::shared_ptr<Font> font_;
    int fontSize_ = 14;
    FontStyle style_ = FontStyle::Normal;
    TextAnchor alignment_ = TextAnchor::UpperLeft;
    HorizontalOverflow horizontal_ = HorizontalOverflow::Wrap;
    VerticalOverflow vertical_ = VerticalOverflow::Truncate;
    float lineSpacing_ = 1;
    bool bestFit_ = false;
    int bestMin_ = 10;
    int bestMax_ = 40;
    float outlineWidth_ = 0;
    Color outlineColor_ = Color::Black();
    float canvasScale_ = 0;
    int usedSize_ = 0;
    float laidOutPpu_ = 0;
    TextRenderer renderer_;
    TextLayout measure_;
    // Layout groups ask for the preferred width every pass; measuring is cached until the text or
    // the settings change.
    std::string preferredText_;
    TextSettings preferredSettings_;
    float preferredWidth_ = -1;
    // Best fit caches its answer for the inputs it was found for.
    std::string fitText_;
    TextSettings fitSettings_;
    float fitWidth_ = -1, fitHeight_ = -1;
    int fitSize_ = 0;
};

}  // namespace Velm::UI
