#include "engine/render/Texture.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <cstring>
#include <string>

#include "engine/core/Log.h"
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
}

void Texture::Release() {
    // A texture of a renderer that is gone was freed with it; only a live one is destroyed here.
    if (generation_ == Renderer::ActiveGeneration()) {
        if (native_) SDL_DestroyTexture(native_);
        if (nearest_) SDL_DestroyTexture(nearest_);
    }
    native_ = nullptr;
    nearest_ = nullptr;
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

}  // namespace Velm
