#pragma once

#include <memory>
#include <vector>

#include "engine/core/VisibleChanges.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Graphic.h"

namespace Velm {
class Sprite;
}

namespace Velm::UI {

// A picture in the rectangle. Simple stretches the sprite over it (or fits it, keeping its
// aspect); Sliced keeps the sprite's nine-slice borders at their size and stretches the rest;
// Filled shows only a part of it, growing from one edge (horizontal, vertical) or sweeping
// around the centre (radial). Without a sprite the rectangle is filled with the colour.
class Image : public Graphic {
public:
    enum class Type { Simple, Sliced, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial360 };
    // Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top. Radial: 0 bottom, 1 right, 2 top,
    // 3 left.
    using FillOrigin = int;

    const std::shared_ptr<Sprite>& GetSprite() const { return sprite_; }
    void SetSprite(std::shared_ptr<Sprite> sprite) {
        sprite_ = std::move(sprite);
        VisibleChanges::Mark();
    }
    // Shown instead of the sprite while set (the pressed and disabled pictures of buttons).
    void SetOverrideSprite(std::shared_ptr<Sprite> sprite) {
        override_ = std::move(sprite);
        VisibleChanges::Mark();
    }
    const std::shared_ptr<Sprite>& ActiveSprite() const { return override_ ? override_ : sprite_; }

    Type GetType() const { return type_; }
    void SetType(Type type) {
        type_ = type;
        VisibleChanges::Mark();
    }
    bool PreserveAspect() const { return preserveAspect_; }
    void SetPreserveAspect(bool on) {
        preserveAspect_ = on;
        VisibleChanges::Mark();
    }
    FillMethod GetFillMethod() const { return fillMethod_; }
    void SetFillMethod(FillMethod method) {
        fillMethod_ = method;
        VisibleChanges::Mark();
    }
    float FillAmount() const { return fillAmount_; }
    void SetFillAmount(float amount) {
        fillAmount_ = Mathf::Clamp01(amount);
        VisibleChanges::Mark();
    }
    FillOrigin GetFillOrigin() const { return fillOrigin_; }
    void SetFillOrigin(FillOrigin origin) {
        fillOrigin_ = origin;
        VisibleChanges::Mark();
    }
    bool FillClockwise() const { return fillClockwise_; }
    void SetFillClockwise(bool on) {
        fillClockwise_ = on;
        VisibleChanges::Mark();
    }
    // Nine-slice borders are divided by this (2 draws them at half size).
    float PixelsPerUnitMultiplier() const { return ppuMultiplier_; }
    void SetPixelsPerUnitMultiplier(float m) {
        ppuMultiplier_ = m > 0 ? m : 1;
        VisibleChanges::Mark();
    }

    // The sprite's size in canvas units.
    float PreferredWidth() override;
    float PreferredHeight() override;
    // Sets the rectangle's size to the sprite's.
    void SetNativeSize();

    void Draw(Renderer& renderer, float groupAlpha) override;

    // The local rectangle the picture covers (after preserving the aspect).
    Rect DrawRect();

private:
    // Sprite pixels per canvas unit.
    float SpriteScale(const Sprite& sprite) const;
    void DrawFilled(Renderer& renderer, const Sprite& sprite, Rect local, const Matrix4& m, Color color);
    void DrawRadial(Renderer& renderer, const Sprite& sprite, Rect local, const Matrix4& m, Color color);

    std::shared_ptr<Sprite> sprite_;
    std::shared_ptr<Sprite> override_;
    Type type_ = Type::Simple;
    bool preserveAspect_ = false;
    FillMethod fillMethod_ = FillMethod::Horizontal;
    float fillAmount_ = 1;
    FillOrigin fillOrigin_ = 0;
    bool fillClockwise_ = true;
    float ppuMultiplier_ = 1;
    std::vector<Vertex> vertices_;
    std::vector<int> indices_;
};

}  // namespace Velm::UI
