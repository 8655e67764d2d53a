#include "engine/render/Texture.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <cstring>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/VisibleChanges.h"
#include "engine/render/Renderer.h"

namespace Velm {

namespace {
std::uint32_t nextTextureId = 1;

SDL_Surface* ToArgb(SDL_Surface* surface) {
    if (!surface) return nullptr;
    if (surface->format->format == SDL_PIXELFORMAT_ARGB8888) return surface;
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(surface);
    return converted;
}
}  // namespace

Texture::Texture(SDL_Surface* surface) : surface_(surface), id_(nextTextureId++) {
    width_ = surface_->w;
    height_ = surface_->h;
}

Texture::~Texture() {
    Release();
    if (surface_) SDL_FreeSurface(surface_);
}

std::shared_ptr<Texture> Texture::FromSurface(SDL_Surface* surface) {
    surface = ToArgb(surface);
    if (!surface) {
        Log::Error(std::string("Cannot convert a picture: ") + SDL_GetError());
        return nullptr;
    }
    return std::shared_ptr<Texture>(new Texture(surface));
}

std::shared_ptr<Texture> Texture::FromPixels(int width, int height, const std::uint8_t* rgba) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) {
        Log::Error(std::string("Cannot create a picture: ") + SDL_GetError());
        return nullptr;
    }
    auto texture = std::shared_ptr<Texture>(new Texture(surface));
    texture->Update(rgba);
    return texture;
}

std::shared_ptr<Texture> Texture::Load(const std::filesystem::path& path) {
    SDL_Surface* surface = IMG_Load(path.string().c_str());
    if (!surface) {
        Log::Error("Cannot read the picture " + path.string() + ": " + IMG_GetError());
        return nullptr;
    }
    return FromSurface(surface);
}

void Texture::Update(const std::uint8_t* rgba) {
    if (!rgba) return;
    SDL_LockSurface(surface_);
    for (int y = 0; y < height_; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(surface_->pixels) + y * surface_->pitch);
        const std::uint8_t* src = rgba + static_cast<std::size_t>(y) * width_ * 4;
        for (int x = 0; x < width_; ++x, src += 4)
            row[x] = (std::uint32_t(src[3]) << 24) | (std::uint32_t(src[0]) << 16) | (std::uint32_t(src[1]) << 8) | src[2];
    }
    SDL_UnlockSurface(surface_);
    Release();
    VisibleChanges::Mark();
}

void Texture::Release() {
    // A texture of a renderer that is gone was freed with it; only a live one is destroyed here.
    if (generation_ == Renderer::ActiveGeneration()) {
        if (native_) SDL_DestroyTexture(native_);
        if (nearest_) SDL_DestroyTexture(nearest_);
        for (const Scaled& s : scaled_)
            if (s.texture) SDL_DestroyTexture(s.texture);
    }
    native_ = nullptr;
    nearest_ = nullptr;
    scaled_.clear();
    generation_ = 0;
}

namespace {
SDL_Texture* Upload(Renderer& renderer, SDL_Surface* surface, SDL_ScaleMode mode) {
    SDL_Texture* t = SDL_CreateTextureFromSurface(renderer.Native(), surface);
    if (!t) {
        Log::Error(std::string("Cannot create a texture: ") + SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, mode);
    return t;
}
}  // namespace

SDL_Texture* Texture::Native() {
    Renderer* renderer = Renderer::Active();
    if (!renderer) return nullptr;
    if (generation_ != Renderer::ActiveGeneration()) {
        // Made on a renderer that is gone: those textures went with it.
        native_ = nullptr;
        nearest_ = nullptr;
        scaled_.clear();
        generation_ = Renderer::ActiveGeneration();
    }
    if (!native_) native_ = Upload(*renderer, surface_, SDL_ScaleModeLinear);
    return native_;
}

SDL_Texture* Texture::NativeNearest() {
    if (!Native()) return nullptr;
    if (!nearest_) nearest_ = Upload(*Renderer::Active(), surface_, SDL_ScaleModeNearest);
    return nearest_;
}

SDL_Texture* Texture::NativeVariant(int x, int y, int w, int h, int width, int height, std::uint32_t tint,
                                    std::uint64_t frame) {
    constexpr std::size_t kKept = 16;
    if (!Native() || width <= 0 || height <= 0 || w <= 0 || h <= 0) return nullptr;
    if (x < 0 || y < 0 || x + w > width_ || y + h > height_) return nullptr;
    // Pictures larger than the screen are not worth a copy of their own.
    if (static_cast<long>(width) * height > 4l * 1024 * 1024) return nullptr;
    for (Scaled& s : scaled_) {
        if (s.x != x || s.y != y || s.w != w || s.h != h || s.width != width || s.height != height || s.tint != tint) continue;
        if (!s.texture) {
            if (frame > s.lastFrame + 1) {
                s.lastFrame = frame;
                return nullptr;
            }
            s.texture = MakeVariant(x, y, w, h, width, height, tint);
        }
        s.lastFrame = frame;
        return s.texture;
    }
    if (scaled_.capacity() < kKept) scaled_.reserve(kKept);
    if (scaled_.size() >= kKept) {
        auto oldest = scaled_.begin();
        for (auto it = scaled_.begin(); it != scaled_.end(); ++it)
            if (it->lastFrame < oldest->lastFrame) oldest = it;
        if (oldest->texture) SDL_DestroyTexture(oldest->texture);
        *oldest = scaled_.back();
        scaled_.pop_back();
    }
    scaled_.push_back({x, y, w, h, width, height, tint, nullptr, frame});
    return nullptr;
}

SDL_Texture* Texture::MakeVariant(int x, int y, int w, int h, int width, int height, std::uint32_t tint) {
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!out) return nullptr;
    const SDL_Rect from{x, y, w, h};
    bool ok;
    if (w == width && h == height) {
        SDL_SetSurfaceBlendMode(surface_, SDL_BLENDMODE_NONE);
        ok = SDL_BlitSurface(surface_, &from, out, nullptr) == 0;
        SDL_SetSurfaceBlendMode(surface_, SDL_BLENDMODE_BLEND);
    } else {
        ok = SDL_SoftStretchLinear(surface_, &from, out, nullptr) == 0;
    }
    const std::uint32_t tr = tint >> 24, tg = (tint >> 16) & 0xff, tb = (tint >> 8) & 0xff, ta = tint & 0xff;
    if (ok && tint != 0xffffffffu) {
        for (int row = 0; row < height; ++row) {
            auto* p = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(out->pixels) + row * out->pitch);
            for (int col = 0; col < width; ++col) {
                const std::uint32_t v = p[col];
                const std::uint32_t a = ((v >> 24) * ta + 127) / 255, r = (((v >> 16) & 0xff) * tr + 127) / 255;
                const std::uint32_t g = (((v >> 8) & 0xff) * tg + 127) / 255, b = ((v & 0xff) * tb + 127) / 255;
                p[col] = (a << 24) | (r << 16) | (g << 8) | b;
            }
        }
    }
    SDL_Texture* texture = ok ? Upload(*Renderer::Active(), out, SDL_ScaleModeNearest) : nullptr;
    SDL_FreeSurface(out);
    return texture;
}

}  // namespace Velm
