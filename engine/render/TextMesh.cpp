/*
 * Draws a block of text in the world by passing its text and style to a TextRenderer and mapping
 * the line pictures through the object's transform. The text and style setters only store values
 * and mark a change; Refresh brings layout and pictures up to date, and Layout, Size and Draw call
 * it first. BatchTextureId does not, so it answers from the pictures of the last refresh.
 */
#include "engine/render/TextMesh.h"

#include "engine/core/Transform.h"
#include "engine/core/VisibleChanges.h"
#include "engine/render/RenderView.h"
#include "engine/render/Texture.h"

namespace Velm {

// Every setter marks a visible change; the text itself only when it differs, as game code sets
// counters every frame.
void TextMesh::SetText(std::string text) {
    if (text == text_) return;
    text_ = std::move(text);
    VisibleChanges::Mark();
}
const std::string& TextMesh::Text() const { return text_; }
void TextMesh::SetFontSize(int size) {
    settings_.fontSize = size > 0 ? size : 1;
    VisibleChanges::Mark();
}
void TextMesh::SetCharacterSize(float worldUnitsPerPixel) {
    characterSize_ = worldUnitsPerPixel;
    VisibleChanges::Mark();
}
void TextMesh::SetColor(Color color) {
    if (color == color_) return;
    color_ = color;
    VisibleChanges::Mark();
}
void TextMesh::SetAnchor(TextAnchor anchor) {
    settings_.alignment = anchor;
    VisibleChanges::Mark();
}
void TextMesh::SetBold(bool bold) {
    bold_ = bold;
    VisibleChanges::Mark();
}
void TextMesh::SetOutline(Color color, int pixels) {
    outlineColor_ = color;
    outline_ = pixels > 0 ? pixels : 0;
    VisibleChanges::Mark();
}
void TextMesh::SetSortingLayer(int layer) { WorldRenderer::SetSortingLayer(layer); }
void TextMesh::SetSortingOrder(int order) { WorldRenderer::SetSortingOrder(order); }
void TextMesh::SetFont(std::shared_ptr<Font> font) {
    settings_.font = std::move(font);
    VisibleChanges::Mark();
}
void TextMesh::SetLineSpacing(float spacing) {
    settings_.lineSpacing = spacing;
    VisibleChanges::Mark();
}

// The style goes in before Set, because Set does the rasterising: a style given after it would
// wait for the next call. Width and height 0 make the block as large as its content.
void TextMesh::Refresh() {
    renderer_.SetBold(bold_);
    renderer_.SetOutline(outline_, outlineColor_, color_);
    renderer_.Set(text_, settings_, 0, 0);
}

const TextLayout& TextMesh::Layout() {
    Refresh();
    return renderer_.Layout();
}

Vector2 TextMesh::Size() {
    const TextLayout& layout = Layout();
    return {layout.Width() * characterSize_, layout.Height() * characterSize_};
}

// Several lines have a picture each, so no single id stands for them and the answer is 0, as it is
// with no picture.
std::uint32_t TextMesh::BatchTextureId() const {
    const auto& images = renderer_.Images();
    return images.size() == 1 ? images.front().texture->Id() : 0;
}

void TextMesh::Draw(RenderView& view) {
    if (text_.empty() || color_.a <= 0) return;
    Refresh();
    const TextLayout& layout = renderer_.Layout();
    const float w = layout.Width(), h = layout.Height();
    // The block's top-left corner relative to the origin, in layout pixels (y up).
    const HorizontalAlignment ha = HorizontalOf(settings_.alignment);
    const VerticalAlignment va = VerticalOf(settings_.alignment);
    // For a centred block 200 wide and 40 high, left is -100 and top is 20.
    const float left = ha == HorizontalAlignment::Left ? 0 : ha == HorizontalAlignment::Center ? -w * 0.5f : -w;
    const float top = va == VerticalAlignment::Top ? 0 : va == VerticalAlignment::Middle ? h * 0.5f : h;
    const Matrix4& m = transform().LocalToWorld();
    const float cs = characterSize_;
    // With an outline both colours are already in the picture; tinting with color_ would colour
    // the outline as well.
    const Color tint = outline_ > 0 ? Color::White().WithAlpha(color_.a) : color_;
    for (const TextRenderer::LineImage& image : renderer_.Images()) {
        const Rect& r = image.rect;
        const float x0 = (left + r.x) * cs, x1 = (left + r.XMax()) * cs;
        // Layout y runs down, so YMax gives the lower edge y0: with top 20, a line at 0 and 40
        // high spans 20 to -20 before scaling.
        const float y1 = (top - r.y) * cs, y0 = (top - r.YMax()) * cs;
        const Vector3 corners[4] = {m.MultiplyPoint3x4({x0, y0, 0}), m.MultiplyPoint3x4({x1, y0, 0}),
                                    m.MultiplyPoint3x4({x1, y1, 0}), m.MultiplyPoint3x4({x0, y1, 0})};
        // The source is only the content's part of the canvas, which may have spare room to the
        // right and below.
        view.DrawWorldQuad(image.texture, {0, 0, r.width, r.height}, corners, tint);
    }
}

}  // namespace Velm
