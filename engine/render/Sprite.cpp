/*
 * Makes sprites, each a rectangle over a shared texture with a scale from pixels to world units.
 * Loaded and built-in pictures alike go through Create, which replaces an empty rectangle or a
 * scale that is not positive with a default. The built-in ones are made on first use and shared,
 * so changing one through a setter changes it for everybody who holds it.
 */
#include "engine/render/Sprite.h"

#include <cmath>

#include "engine/core/Resources.h"
#include "engine/render/Texture.h"

namespace Velm {

const std::vector<std::string>& Sprite::Extensions() {
    static const std::vector<std::string> extensions{".png", ".jpg", ".jpeg", ".bmp"};
    return extensions;
}

std::shared_ptr<Sprite> Sprite::LoadFromFile(const std::filesystem::path& path) {
    auto texture = Texture::Load(path);
    if (!texture) return nullptr;
    return Create(std::move(texture), {}, 100, path.stem().string());
}

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture> texture, Rect rect, float pixelsPerUnit, std::string name) {
    // GetTexture dereferences the pointer without a test, so no sprite is made without a texture.
    if (!texture) return nullptr;
    auto sprite = std::make_shared<Sprite>();
    if (rect.width <= 0 || rect.height <= 0)
        rect = {0, 0, static_cast<float>(texture->Width()), static_cast<float>(texture->Height())};
    sprite->texture_ = std::move(texture);
    sprite->rect_ = rect;
    sprite->pixelsPerUnit_ = pixelsPerUnit > 0 ? pixelsPerUnit : 100;
    sprite->name_ = std::move(name);
    return sprite;
}

const std::shared_ptr<Sprite>& Sprite::White() {
    static const std::shared_ptr<Sprite> white = [] {
        std::vector<std::uint8_t> px(4 * 4 * 4, 255);
        // One pixel per world unit at ppu 4, so a scale of 1 is a 1 x 1 unit square.
        return Create(Texture::FromPixels(4, 4, px.data()), {}, 4, "White");
    }();
    return white;
}

const std::shared_ptr<Sprite>& Sprite::SoftDot() {
    static const std::shared_ptr<Sprite> dot = [] {
        constexpr int size = 32;
        std::vector<std::uint8_t> px(size * size * 4, 255);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                // Maps pixel centres to -1..1: x = 0 gives -0.96875 and x = 31 gives 0.96875,
                // which keeps the dot symmetric.
                const float dx = (x + 0.5f) / size * 2 - 1, dy = (y + 0.5f) / size * 2 - 1;
                const float d = std::sqrt(dx * dx + dy * dy);
                // With t = 1 - d this is t * t * (3 - 2 * t), a smooth fall from 1 at the centre
                // to 0 at the rim; d = 0.5 gives 0.5. The factor 1.4 below, capped at 1, widens
                // the opaque core.
                const float a = d >= 1 ? 0.0f : (1 - d) * (1 - d) * (3 - 2 * (1 - d)) + 0.0f;
                px[(y * size + x) * 4 + 3] = static_cast<std::uint8_t>(std::lround(std::fmin(1.0f, a * 1.4f) * 255));
            }
        return Create(Texture::FromPixels(size, size, px.data()), {}, static_cast<float>(size), "SoftDot");
    }();
    return dot;
}

void Sprite::RegisterPreloader(Resources& resources) {
    // The preloader keeps this pointer, so the Resources object must stay in place for as long as
    // the preloader can run.
    Resources* owner = &resources;
    resources.AddPreloader([owner](std::string_view name) {
        if (!owner->Find(name, Extensions())) return false;
        owner->Load<Sprite>(name);
        return true;
    });
}

// A fractional rectangle is truncated here, while WorldSize works from the exact values.
int Sprite::Width() const { return static_cast<int>(rect_.width); }
int Sprite::Height() const { return static_cast<int>(rect_.height); }
float Sprite::PixelsPerUnit() const { return pixelsPerUnit_; }
void Sprite::SetPixelsPerUnit(float ppu) {
    // Zero and negative values are ignored because WorldSize divides by this.
    if (ppu > 0) pixelsPerUnit_ = ppu;
}
Vector2 Sprite::WorldSize() const { return {rect_.width / pixelsPerUnit_, rect_.height / pixelsPerUnit_}; }
Sprite::Border Sprite::GetBorder() const { return border_; }
void Sprite::SetBorder(Border border) { border_ = border; }
const std::string& Sprite::Name() const { return name_; }
Texture& Sprite::GetTexture() const { return *texture_; }

}  // namespace Velm
