#pragma once

#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/Bounds.h"
#include "engine/render/WorldRenderer.h"

namespace Velm {

class Sprite;

// Draws a sprite through its object's world transform (centred on the object), tinted, in the
// order of its sorting layer and then its order in the layer.
class SpriteRenderer : public WorldRenderer {
public:
    void SetSprite(std::shared_ptr<Sprite> sprite);
    const std::shared_ptr<Sprite>& GetSprite() const;
    void SetColor(Color color);
    Color GetColor() const;
    void SetSortingLayer(int layer);
    int SortingLayer() const;
    void SetSortingOrder(int order);
    int SortingOrder() const;
    void SetFlipX(bool flip);
    void SetFlipY(bool flip);
    bool FlipX() const { return flipX_; }
    bool FlipY() const { return flipY_; }
    // Draws the sprite stretched to this size in world units instead of its own size.
    void SetSize(Vector2 worldSize);
    // Back to the sprite's own size.
    void ResetSize();
    // The drawn size in world units at scale 1.
    Vector2 Size() const;
    // The world-space box around the drawn quad (empty at the object's position without a sprite).
    Bounds WorldBounds() const;

    void Draw(RenderView& view) override;
    std::uint32_t BatchTextureId() const override;

private:
    void LocalCorners(Vector3 out[4]) const;

    std::shared_ptr<Sprite> sprite_;
    Color color_ = Color::White();
    Vector2 size_;
    bool hasSize_ = false;
    bool flipX_ = false;
    bool flipY_ = false;
};

}  // namespace Velm
