/*
 * Loads, resamples, composites, blurs and saves pictures whose colours are already multiplied by
 * their alpha. Load and FromSurface do that multiplication on the way in, and Save divides it out
 * again, so the operations between can mix pixels with plain weighted sums. Every stored colour is
 * expected to lie between 0 and its pixel's alpha; Resized restores that range after filtering.
 * Operations that return an Image leave the source untouched, while Draw and Fill change the
 * object itself.
 */
#include "tools/artgen/Image.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace Quillmoor::ArtGen {

namespace {

// Product of two sinc curves, written as one fraction. It is 1 at the centre, 0 at the other whole
// numbers and negative in places, about -0.135 at x = 1.5, so filtered values can overshoot their
// inputs.
float Lanczos3(float x)
{
    x = std::fabs(x);
    // At the centre the fraction below would be 0 / 0.
    if (x < 1e-6f) {
        return 1.0f;
    }
    if (x >= 3.0f) {
        return 0.0f;
    }
    const float px = std::numbers::pi_v<float> * x;
    return 3.0f * std::sin(px) * std::sin(px / 3.0f) / (px * px);
}

// The source samples that make up one output sample: weights[k] belongs to source index first + k.
// That index may lie before or past the image, so the reader has to clamp it.
struct Tap {
    int first = 0;
    std::vector<float> weights;
};

// Weights of every output sample along one axis.
std::vector<Tap> MakeTaps(int srcSize, int dstSize)
{
    std::vector<Tap> taps(static_cast<std::size_t>(dstSize));
    const float scale = static_cast<float>(srcSize) / static_cast<float>(dstSize);
    // When shrinking, the kernel widens with the scale so that no source pixel is skipped.
    // Reducing 400 samples to 100 gives scale 4 and support 12, so output 0 has centre 1.5 and
    // reads samples -10 to 13.
    const float support = 3.0f * std::max(1.0f, scale);
    const float stretch = std::max(1.0f, scale);
    for (int i = 0; i < dstSize; ++i) {
        // The half-sample shifts line up pixel centres rather than left edges; without them the
        // picture would drift sideways when scaled.
        const float centre = (static_cast<float>(i) + 0.5f) * scale - 0.5f;
        const int first = static_cast<int>(std::floor(centre - support)) + 1;
        const int last = static_cast<int>(std::floor(centre + support));
        Tap& tap = taps[static_cast<std::size_t>(i)];
        tap.first = first;
        float sum = 0.0f;
        for (int s = first; s <= last; ++s) {
            const float w = Lanczos3((static_cast<float>(s) - centre) / stretch);
            tap.weights.push_back(w);
            sum += w;
        }
        // The sampled weights do not add up to exactly 1. Dividing by their sum keeps a flat area
        // at the same brightness.
        for (float& w : tap.weights) {
            w /= sum;
        }
    }
    return taps;
}

}

// Starts as transparent black. The cast comes first so that the product is computed in size_t
// rather than int.
Image::Image(int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h * 4, 0.0f) {}

Image Image::Load(const std::string& path)
{
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (loaded == nullptr) {
        throw std::runtime_error("cannot load " + path + ": " + IMG_GetError());
    }
    // RGBA32 means the bytes lie in memory as R, G, B, A on either byte order, which the fixed
    // offsets below depend on.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (rgba == nullptr) {
        throw std::runtime_error("cannot convert " + path);
    }
    Image image(rgba->w, rgba->h);
    for (int y = 0; y < rgba->h; ++y) {
        // Rows are found through pitch, because SDL may pad them beyond width * 4 bytes.
        const auto* row = static_cast<const std::uint8_t*>(rgba->pixels) + static_cast<std::ptrdiff_t>(y) * rgba->pitch;
        for (int x = 0; x < rgba->w; ++x) {
            float* p = image.At(x, y);
            // Red 255 with alpha 128 is stored as 0.502, not 1.
            const float a = static_cast<float>(row[x * 4 + 3]) / 255.0f;
            p[0] = static_cast<float>(row[x * 4 + 0]) / 255.0f * a;
            p[1] = static_cast<float>(row[x * 4 + 1]) / 255.0f * a;
            p[2] = static_cast<float>(row[x * 4 + 2]) / 255.0f * a;
            p[3] = a;
        }
    }
    SDL_FreeSurface(rgba);
    return image;
}

// Takes over the surface and frees it even when conversion fails, so the caller must not touch it
// afterwards. Unlike Load it does not throw on failure but returns one transparent pixel.
Image Image::FromSurface(SDL_Surface* surface)
{
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(surface);
    if (rgba == nullptr) {
        return Image(1, 1);
    }
    Image image(rgba->w, rgba->h);
    for (int y = 0; y < rgba->h; ++y) {
        const auto* row = static_cast<const std::uint8_t*>(rgba->pixels) + static_cast<std::ptrdiff_t>(y) * rgba->pitch;
        for (int x = 0; x < rgba->w; ++x) {
            float* p = image.At(x, y);
            const float a = static_cast<float>(row[x * 4 + 3]) / 255.0f;
            for (int c = 0; c < 3; ++c) {
                p[c] = static_cast<float>(row[x * 4 + c]) / 255.0f * a;
            }
            p[3] = a;
        }
    }
    SDL_FreeSurface(rgba);
    return image;
}

void Image::Save(const std::string& path) const
{
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (surface == nullptr) {
        throw std::runtime_error("cannot create surface for " + path);
    }
    for (int y = 0; y < height; ++y) {
        auto* row = static_cast<std::uint8_t*>(surface->pixels) + static_cast<std::ptrdiff_t>(y) * surface->pitch;
        for (int x = 0; x < width; ++x) {
            const float* p = At(x, y);
            const float a = std::clamp(p[3], 0.0f, 1.0f);
            const auto toByte = [](float v) {
                return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
            };
            // Avoids dividing by zero, and writes fully transparent pixels as four zero bytes
            // whatever colour they held.
            if (a <= 0.0f) {
                row[x * 4 + 0] = row[x * 4 + 1] = row[x * 4 + 2] = row[x * 4 + 3] = 0;
                continue;
            }
            // Dividing by alpha recovers the straight colour PNG expects: 0.25 at alpha 0.5
            // becomes 0.5, stored as 128.
            row[x * 4 + 0] = toByte(p[0] / a);
            row[x * 4 + 1] = toByte(p[1] / a);
            row[x * 4 + 2] = toByte(p[2] / a);
            row[x * 4 + 3] = toByte(a);
        }
    }
    const int rc = IMG_SavePNG(surface, path.c_str());
    // Freed before the result is checked, so the throwing path releases it too.
    SDL_FreeSurface(surface);
    if (rc != 0) {
        throw std::runtime_error("cannot save " + path + ": " + IMG_GetError());
    }
}

// Filters in two passes, first along rows into an image of the new width and old height, then
// along columns. This costs the sum of the two kernel lengths per pixel instead of their product.
Image Image::Resized(int newWidth, int newHeight) const
{
    if (newWidth == width && newHeight == height) {
        return *this;
    }
    const std::vector<Tap> xTaps = MakeTaps(width, newWidth);
    const std::vector<Tap> yTaps = MakeTaps(height, newHeight);
    Image across(newWidth, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < newWidth; ++x) {
            const Tap& tap = xTaps[static_cast<std::size_t>(x)];
            float acc[4] = {0, 0, 0, 0};
            for (std::size_t k = 0; k < tap.weights.size(); ++k) {
                // Positions outside the picture reuse the nearest edge pixel, so borders do not
                // fade towards transparent.
                const int sx = std::clamp(tap.first + static_cast<int>(k), 0, width - 1);
                const float* p = At(sx, y);
                for (int c = 0; c < 4; ++c) {
                    acc[c] += p[c] * tap.weights[k];
                }
            }
            std::copy(acc, acc + 4, across.At(x, y));
        }
    }
    Image result(newWidth, newHeight);
    for (int y = 0; y < newHeight; ++y) {
        const Tap& tap = yTaps[static_cast<std::size_t>(y)];
        for (int x = 0; x < newWidth; ++x) {
            float acc[4] = {0, 0, 0, 0};
            for (std::size_t k = 0; k < tap.weights.size(); ++k) {
                const int sy = std::clamp(tap.first + static_cast<int>(k), 0, height - 1);
                const float* p = across.At(x, sy);
                for (int c = 0; c < 4; ++c) {
                    acc[c] += p[c] * tap.weights[k];
                }
            }
            float* out = result.At(x, y);
            // Alpha is clamped first because it is the upper limit for the colours. The kernel's
            // negative parts could otherwise leave a colour above its alpha, which Save would turn
            // into an overbright edge.
            out[3] = std::clamp(acc[3], 0.0f, 1.0f);
            for (int c = 0; c < 3; ++c) {
                out[c] = std::clamp(acc[c], 0.0f, out[3]);
            }
        }
    }
    return result;
}

// The rectangle may reach outside the picture, and that part stays transparent. Cropping from (-8,
// -8) with both sides 16 larger adds an 8-pixel border.
Image Image::Cropped(int x, int y, int w, int h) const
{
    Image result(w, h);
    for (int j = 0; j < h; ++j) {
        for (int i = 0; i < w; ++i) {
            const int sx = x + i;
            const int sy = y + j;
            if (sx >= 0 && sy >= 0 && sx < width && sy < height) {
                std::copy(At(sx, sy), At(sx, sy) + 4, result.At(i, j));
            }
        }
    }
    return result;
}

// Both corners are inclusive, so the box is x1 - x0 + 1 wide. If no pixel passes the threshold, x1
// and y1 stay -1, below x0 and y0, which is how a caller can tell.
void Image::AlphaBounds(float threshold, int& x0, int& y0, int& x1, int& y1) const
{
    x0 = width;
    y0 = height;
    x1 = -1;
    y1 = -1;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (At(x, y)[3] > threshold) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
        }
    }
}

// Parts of the source that fall outside this image are skipped, so any position is allowed.
void Image::Draw(const Image& src, int x, int y, float opacity)
{
    for (int j = 0; j < src.height; ++j) {
        const int dy = y + j;
        if (dy < 0 || dy >= height) {
            continue;
        }
        for (int i = 0; i < src.width; ++i) {
            const int dx = x + i;
            if (dx < 0 || dx >= width) {
                continue;
            }
            const float* s = src.At(i, j);
            float* d = At(dx, dy);
            const float sa = s[3] * opacity;
            for (int c = 0; c < 4; ++c) {
                // The source colour already contains its own alpha and needs just the extra
                // opacity. A source of 0.5 at alpha 0.5 over 0.2 gives 0.5 + 0.2 * 0.5 = 0.6.
                d[c] = s[c] * opacity + d[c] * (1.0f - sa);
            }
        }
    }
}

// Takes a straight colour and overwrites every pixel without blending.
void Image::Fill(float r, float g, float b, float a)
{
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i + 0] = r * a;
        pixels[i + 1] = g * a;
        pixels[i + 2] = b * a;
        pixels[i + 3] = a;
    }
}

// The result has the source's size, so blur that would spread past the border is cut off. Callers
// need a transparent margin of about three box widths, one for each round.
Image Image::Shadow(float radius, float r, float g, float b, float opacity) const
{
    std::vector<float> alpha(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            alpha[static_cast<std::size_t>(y) * width + x] = At(x, y)[3];
        }
    }
    // Half-width of the averaging window: radius 17 gives 10, so each average covers 21 pixels.
    const int box = std::max(1, static_cast<int>(std::lround(radius / 1.7f)));
    std::vector<float> tmp(alpha.size());
    const auto pass = [&](bool horizontal) {
        const int lines = horizontal ? height : width;
        const int length = horizontal ? width : height;
        for (int l = 0; l < lines; ++l) {
            const auto index = [&](int k) {
                return horizontal ? static_cast<std::size_t>(l) * width + k : static_cast<std::size_t>(k) * width + l;
            };
            float sum = 0.0f;
            for (int k = -box; k <= box; ++k) {
                sum += (k >= 0 && k < length) ? alpha[index(k)] : 0.0f;
            }
            for (int k = 0; k < length; ++k) {
                // The divisor stays the full window near the borders too, so everything outside
                // counts as transparent.
                tmp[index(k)] = sum / static_cast<float>(2 * box + 1);
                // Slides the window by one sample, which makes the cost independent of the radius.
                // With box 10, going from k = 0 to 1 drops sample -10 and adds sample 11.
                const int out = k - box;
                const int in = k + box + 1;
                sum -= (out >= 0 && out < length) ? alpha[index(out)] : 0.0f;
                sum += (in >= 0 && in < length) ? alpha[index(in)] : 0.0f;
            }
        }
        // The pass reads alpha and writes tmp, as the running sum needs unmodified input. Swapping
        // makes this result the next pass's input.
        alpha.swap(tmp);
    };
    for (int i = 0; i < 3; ++i) {
        pass(true);
        pass(false);
    }
    Image result(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const float a = std::clamp(alpha[static_cast<std::size_t>(y) * width + x] * opacity, 0.0f, 1.0f);
            float* p = result.At(x, y);
            p[0] = r * a;
            p[1] = g * a;
            p[2] = b * a;
            p[3] = a;
        }
    }
    return result;
}

}
