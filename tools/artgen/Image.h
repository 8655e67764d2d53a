#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SDL_Surface;

namespace Quillmoor::ArtGen {

// An RGBA picture held as premultiplied floats in 0..1, so that scaling and compositing
// never bleed colour from transparent pixels.
class Image {
public:
    Image() = default;
    Image(int width, int height);

    static Image Load(const std::string& path);
    // The pixels of an SDL surface of any format, premultiplied; the surface is freed.
    static Image FromSurface(SDL_Surface* surface);
    // Writes an 8-bit RGBA PNG through SDL2_image; the file carries no time stamp, so equal
    // pictures give equal bytes.
    void Save(const std::string& path) const;

    int Width() const { return width; }
    int Height() const { return height; }
    bool Empty() const { return width == 0 || height == 0; }

    float* At(int x, int y) { return &pixels[(static_cast<std::size_t>(y) * width + x) * 4]; }
    const float* At(int x, int y) const { return &pixels[(static_cast<std::size_t>(y) * width + x) * 4]; }

    // Lanczos-3 resampling (with a widened kernel when shrinking).
    Image Resized(int newWidth, int newHeight) const;
    Image Cropped(int x, int y, int w, int h) const;
    // The smallest rectangle holding every pixel whose alpha exceeds the threshold.
    void AlphaBounds(float threshold, int& x0, int& y0, int& x1, int& y1) const;
    // Source-over compositing of `src` with its top-left corner at (x, y) and an extra opacity.
    void Draw(const Image& src, int x, int y, float opacity = 1.0f);
    void Fill(float r, float g, float b, float a);
    // A copy with alpha blurred by a box filter run three times (close to a Gaussian), tinted.
    Image Shadow(float radius, float r, float g, float b, float opacity) const;

private:
    int width = 0;
    int height = 0;
    std::vector<float> pixels;
};

}
