#include "engine/ui/Image.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/ui/RectTransform.h"

namespace Velm::UI {

namespace {
// Canvas units are the reference resolution's pixels; a sprite of 100 pixels per unit maps one
// picture pixel to one canvas unit.
constexpr float kReferencePixelsPerUnit = 100;
}  // namespace

float Image::SpriteScale(const Sprite& sprite) const { return sprite.PixelsPerUnit() / kReferencePixelsPerUnit; }

float Image::PreferredWidth() {
    const auto& s = ActiveSprite();
    return s ? static_cast<float>(s->Width()) / SpriteScale(*s) : 0;
}

float Image::PreferredHeight() {
    const auto& s = ActiveSprite();
    return s ? static_cast<float>(s->Height()) / SpriteScale(*s) : 0;
}

void Image::SetNativeSize() {
    if (!ActiveSprite()) return;
    RectTransform& rt = GetRectTransform();
    rt.SetAnchorMax(rt.AnchorMin());
    rt.SetSizeDelta({PreferredWidth(), PreferredHeight()});
}

Rect Image::DrawRect() {
    Rect r = GetRectTransform().GetRect();
    const auto& s = ActiveSprite();
    if (!preserveAspect_ || !s || type_ == Type::Sliced || s->Height() == 0 || r.height == 0) return r;
    // Shrink one side to the sprite's aspect; the pivot stays where it is.
    const float spriteRatio = static_cast<float>(s->Width()) / static_cast<float>(s->Height());
    const float rectRatio = r.width / r.height;
    const Vector2 pivot = GetRectTransform().Pivot();
    if (rectRatio > spriteRatio) {
        const float old = r.width;
        r.width = r.height * spriteRatio;
        r.x += (old - r.width) * pivot.x;
    } else {
        const float old = r.height;
        r.height = r.width / spriteRatio;
        r.y += (old - r.height) * pivot.y;
    }
    return r;
}

void Image::Draw(Renderer& renderer, float groupAlpha) {
    const Color color = DrawColor(groupAlpha);
    if (color.a <= 0) return;
    const Rect local = DrawRect();
    if (local.width <= 0 || local.height <= 0) return;
    const Matrix4& m = transform().LocalToWorld();
    if (!ActiveSprite() && (type_ != Type::Filled || fillAmount_ >= 1)) {
        // A plain colour: a fill, not a texture copy (far cheaper in the software renderer).
        renderer.DrawQuad(nullptr, {}, local, m, color);
        return;
    }
    const Sprite& sprite = ActiveSprite() ? *ActiveSprite() : *Sprite::White();
    switch (type_) {
        case Type::Simple:
            renderer.DrawSprite(sprite, local, m, color);
            break;
        case Type::Sliced:
            renderer.DrawSliced(sprite, local, m, color, 1.0f / (SpriteScale(sprite) * ppuMultiplier_));
            break;
        case Type::Filled:
            DrawFilled(renderer, sprite, local, m, color);
            break;
    }
}

void Image::DrawFilled(Renderer& renderer, const Sprite& sprite, Rect local, const Matrix4& m, Color color) {
    if (fillAmount_ <= 0) return;
    if (fillMethod_ == FillMethod::Radial360) {
        DrawRadial(renderer, sprite, local, m, color);
        return;
    }
    Rect src = sprite.TextureRect();
    const float f = fillAmount_;
    if (fillMethod_ == FillMethod::Horizontal) {
        const float w = local.width * f, sw = src.width * f;
        if (fillOrigin_ == 1) {
            local.x += local.width - w;
            src.x += src.width - sw;
        }
        local.width = w;
        src.width = sw;
    } else {
        // Source rows count from the top of the picture, local y from the bottom.
        const float h = local.height * f, sh = src.height * f;
        if (fillOrigin_ == 1)
            local.y += local.height - h;
        else
            src.y += src.height - sh;
        local.height = h;
        src.height = sh;
    }
    renderer.DrawQuad(&sprite.GetTexture(), src, local, m, color);
}

void Image::DrawRadial(Renderer& renderer, const Sprite& sprite, Rect local, const Matrix4& m, Color color) {
    // The sweep runs in the rectangle's unit square, so a quarter fill reaches a corner's
    // diagonal whatever the aspect. Outline points: the start, every square corner inside the
    // sweep, the end; a fan from the centre covers them.
    static constexpr float kStart[4] = {-Pi / 2, 0, Pi / 2, Pi};
    const float start = kStart[((fillOrigin_ % 4) + 4) % 4];
    const float sweep = fillAmount_ * 2 * Pi * (fillClockwise_ ? -1.0f : 1.0f);
    const Texture& texture = sprite.GetTexture();
    const Rect tr = sprite.TextureRect();
    const float tw = static_cast<float>(texture.Width()), th = static_cast<float>(texture.Height());

    vertices_.clear();
    indices_.clear();
    auto add = [&](float nx, float ny) {  // nx, ny in -1..1
        const float u = (nx + 1) * 0.5f, v = (ny + 1) * 0.5f;
        const Vector3 p = m.MultiplyPoint3x4({local.x + u * local.width, local.y + v * local.height, 0});
        vertices_.push_back({{p.x, p.y}, color, {(tr.x + u * tr.width) / tw, (tr.y + (1 - v) * tr.height) / th}});
    };
    auto onSquare = [&](float angle) {
        const float c = std::cos(angle), s = std::sin(angle);
        const float k = 1.0f / std::max(std::fabs(c), std::fabs(s));
        add(c * k, s * k);
    };
    add(0, 0);
    onSquare(start);
    // Square corners lie at odd multiples of 45 degrees.
    const float step = Pi / 2;
    const float dir = sweep < 0 ? -1.0f : 1.0f;
    float corner = dir > 0 ? std::floor((start - Pi / 4) / step + 1) * step + Pi / 4 : std::ceil((start - Pi / 4) / step - 1) * step + Pi / 4;
    while ((corner - start) * dir < std::fabs(sweep)) {
        onSquare(corner);
        corner += step * dir;
    }
    onSquare(start + sweep);
    for (int i = 1; i + 1 < static_cast<int>(vertices_.size()); ++i) {
        indices_.push_back(0);
        indices_.push_back(i);
        indices_.push_back(i + 1);
    }
    renderer.DrawGeometry(&sprite.GetTexture(), vertices_, indices_);
}

}  // namespace Velm::UI
