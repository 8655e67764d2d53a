/*
 * Draws a sprite as a flat quad placed by the object's transform. LocalCorners builds the quad
 * from size, pivot and flips, and both Draw and WorldBounds start from it, so the bounds fit what
 * is drawn. Sorting calls pass straight to WorldRenderer; the other setters mark a visible change
 * only when the value differs.
 */
#include "engine/render/SpriteRenderer.h"

#include <algorithm>

#include "engine/core/Transform.h"
#include "engine/core/VisibleChanges.h"
#include "engine/render/RenderView.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"

namespace Velm {

void SpriteRenderer::SetSprite(std::shared_ptr<Sprite> sprite) {
    // Pointers are compared, not pictures, so a sprite altered in place and set again counts as
    // unchanged.
    if (sprite == sprite_) return;
    sprite_ = std::move(sprite);
    VisibleChanges::Mark();
}
const std::shared_ptr<Sprite>& SpriteRenderer::GetSprite() const { return sprite_; }
void SpriteRenderer::SetColor(Color color) {
    if (color == color_) return;
    color_ = color;
    VisibleChanges::Mark();
}
Color SpriteRenderer::GetColor() const { return color_; }
void SpriteRenderer::SetSortingLayer(int layer) { WorldRenderer::SetSortingLayer(layer); }
int SpriteRenderer::SortingLayer() const { return WorldRenderer::SortingLayer(); }
void SpriteRenderer::SetSortingOrder(int order) { WorldRenderer::SetSortingOrder(order); }
int SpriteRenderer::SortingOrder() const { return WorldRenderer::SortingOrder(); }
void SpriteRenderer::SetFlipX(bool flip) {
    if (flip == flipX_) return;
    flipX_ = flip;
    VisibleChanges::Mark();
}
void SpriteRenderer::SetFlipY(bool flip) {
    if (flip == flipY_) return;
    flipY_ = flip;
    VisibleChanges::Mark();
}

void SpriteRenderer::SetSize(Vector2 worldSize) {
    // ResetSize leaves the old value in size_, so without the hasSize_ test setting that same size
    // again would be ignored.
    if (hasSize_ && worldSize == size_) return;
    size_ = worldSize;
    hasSize_ = true;
    VisibleChanges::Mark();
}

void SpriteRenderer::ResetSize() {
    if (!hasSize_) return;
    hasSize_ = false;
    VisibleChanges::Mark();
}

Vector2 SpriteRenderer::Size() const {
    if (hasSize_) return size_;
    return sprite_ ? sprite_->WorldSize() : Vector2{};
}

std::uint32_t SpriteRenderer::BatchTextureId() const { return sprite_ ? sprite_->GetTexture().Id() : 0; }

void SpriteRenderer::LocalCorners(Vector3 out[4]) const {
    const Vector2 size = Size();
    const Vector2 pivot = sprite_ ? sprite_->Pivot() : Vector2{0.5f, 0.5f};
    float x0 = -pivot.x * size.x, x1 = x0 + size.x;
    float y0 = -pivot.y * size.y, y1 = y0 + size.y;
    // Flipping mirrors the picture about the pivot.
    if (flipX_) {
        x0 = -x0;
        x1 = -x1;
    }
    if (flipY_) {
        y0 = -y0;
        y1 = -y1;
    }
    out[0] = {x0, y0, 0};
    out[1] = {x1, y0, 0};
    out[2] = {x1, y1, 0};
    out[3] = {x0, y1, 0};
}

Bounds SpriteRenderer::WorldBounds() const {
    const Matrix4& m = transform().LocalToWorld();
    // With neither a sprite nor a set size, the bounds shrink to a point at the object's position.
    if (!sprite_ && !hasSize_) return {m.GetTranslation(), {}};
    Vector3 local[4];
    LocalCorners(local);
    // All four corners are compared, since rotation or a flip can make any of them the extreme
    // one.
    Vector3 lo = m.MultiplyPoint3x4(local[0]), hi = lo;
    for (int i = 1; i < 4; ++i) {
        const Vector3 p = m.MultiplyPoint3x4(local[i]);
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    return Bounds::FromMinMax(lo, hi);
}

void SpriteRenderer::Draw(RenderView& view) {
    // A set size without a sprite still has bounds but draws nothing.
    if (!sprite_ || color_.a <= 0) return;
    Vector3 local[4];
    LocalCorners(local);
    const Matrix4& m = transform().LocalToWorld();
    // Each corner goes through the whole matrix, so rotation and depth reach the view.
    const Vector3 world[4] = {m.MultiplyPoint3x4(local[0]), m.MultiplyPoint3x4(local[1]), m.MultiplyPoint3x4(local[2]),
                              m.MultiplyPoint3x4(local[3])};
    view.DrawWorldQuad(&sprite_->GetTexture(), sprite_->TextureRect(), world, color_);
}

}  // namespace Velm
