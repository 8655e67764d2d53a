#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace Velm {

class Resources;
class Texture;

// A picture loaded by name ("FoodIcons/Apple"): its pixels live in a texture that the renderer
// creates on first draw. pixelsPerUnit maps pixels to world units (100 by default).
class Sprite {
public:
    static const std::vector<std::string>& Extensions();
    static std::shared_ptr<Sprite> LoadFromFile(const std::filesystem::path& path);
    // A sprite over a rectangle of a texture (pixels, rows from the top); an empty rectangle
    // means the whole texture.
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture> texture, Rect rect = {}, float pixelsPerUnit = 100,
                                          std::string name = {});
    // Built-in pictures: a plain white square (fills, coloured quads) and a soft round dot
    // (particles).
    static const std::shared_ptr<Sprite>& White();
    static const std::shared_ptr<Sprite>& SoftDot();
    // Lets background scene loads preload pictures by name.
    static void RegisterPreloader(Resources& resources);

    int Width() const;
    int Height() const;
    float PixelsPerUnit() const;
    void SetPixelsPerUnit(float ppu);
    // Size in world units at scale 1.
    Vector2 WorldSize() const;
    // Nine-slice borders in pixels (left, bottom, right, top); zero means a plain stretch.
    struct Border {
        float left = 0, bottom = 0, right = 0, top = 0;
    };
    Border GetBorder() const;
    void SetBorder(Border border);
    bool HasBorder() const { return border_.left > 0 || border_.bottom > 0 || border_.right > 0 || border_.top > 0; }
    const std::string& Name() const;
    Texture& GetTexture() const;
    const std::shared_ptr<Texture>& TexturePtr() const { return texture_; }
    // The sprite's rectangle in its texture (pixels, rows from the top).
    Rect TextureRect() const { return rect_; }
    // The point the sprite is centred on, as a fraction of its size from the bottom-left.
    Vector2 Pivot() const { return pivot_; }
    void SetPivot(Vector2 pivot) { pivot_ = pivot; }

private:
    std::shared_ptr<Texture> texture_;
    Rect rect_;
    float pixelsPerUnit_ = 100;
    Border border_;
    Vector2 pivot_{0.5f, 0.5f};
    std::string name_;
};

}  // namespace Velm
