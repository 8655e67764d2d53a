#pragma once

#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/TextLayout.h"
#include "engine/render/TextRenderer.h"
#include "engine/render/WorldRenderer.h"

namespace Velm {

class Font;

// Text drawn in the world at its object's transform (counters on pieces, labels on the board).
// The rendered string is cached and re-rendered only when text, size or colour change.
// The anchor places the text block on the object's origin and aligns its lines; lines break only
// at explicit line breaks.
class TextMesh : public WorldRenderer {
public:
    void SetText(std::string text);
    const std::string& Text() const;
    // Font size in pixels at the reference resolution; characterSize scales it into world units.
    void SetFontSize(int size);
    void SetCharacterSize(float worldUnitsPerPixel);
    void SetColor(Color color);
    void SetAnchor(TextAnchor anchor);
    void SetBold(bool bold);
    void SetOutline(Color color, int pixels);
    void SetSortingLayer(int layer);
    void SetSortingOrder(int order);

    void SetFont(std::shared_ptr<Font> font);
    void SetLineSpacing(float spacing);
    int FontSize() const { return settings_.fontSize; }
    float CharacterSize() const { return characterSize_; }
    Color GetColor() const { return color_; }
    TextAnchor Anchor() const { return settings_.alignment; }
    // The block's size in world units at scale 1.
    Vector2 Size();
    const TextLayout& Layout();

    void Draw(RenderView& view) override;
    std::uint32_t BatchTextureId() const override;

private:
    void Refresh();

    std::string text_;
    TextSettings settings_{.fontSize = 32, .wrap = false};
    float characterSize_ = 0.01f;
    Color color_ = Color::White();
    Color outlineColor_ = Color::Black();
    int outline_ = 0;
    bool bold_ = false;
    TextRenderer renderer_;
};

}  // namespace Velm
