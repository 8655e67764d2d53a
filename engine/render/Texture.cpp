#include "engine/render/Texture.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <cstring>
#include <fstream>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/VisibleChanges.h"
#include "engine/render/Renderer.h"

namespace Velm {

namespace {
std::uint32_t nextTextureId = 1;
// Pictures read from their file whose pixels are on the renderer now; their memory copy goes at
// the end of the frame, after the frame's other uses of it (the nearest copy, a steady stretched
// copy asked for on the next frame).
std::vector<Texture*> uploadedFromFile;

SDL_Surface* ToArgb(SDL_Surface* surface) {
    if (!surface) return nullptr;
    if (surface->format->format == SDL_PIXELFORMAT_ARGB8888) return surface;
    if (surface->format->format == SDL_PIXELFORMAT_ABGR8888) {
        // What PNG pictures decode to: only red and blue trade places, several times faster
        // done here than by SDL's general conversion.
        SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, surface->w, surface->h, 32, SDL_PIXELFORMAT_ARGB8888);
        if (out) {
            SDL_LockSurface(surface);
            for (int y = 0; y < surface->h; ++y) {
                const auto* from = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(surface->pixels) + y * surface->pitch);
                auto* to = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(out->pixels) + y * out->pitch);
                for (int x = 0; x < surface->w; ++x) {
                    const std::uint32_t v = from[x];
                    to[x] = (v & 0xFF00FF00u) | ((v & 0xFFu) << 16) | ((v >> 16) & 0xFFu);
                }
            }
            SDL_UnlockSurface(surface);
            SDL_FreeSurface(surface);
            return out;
        }
    }
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(surface);
    return converted;
}
}  // namespace

Texture::Texture(SDL_Surface* surface) : surface_(surface), id_(nextTextureId++) {
    width_ = surface_->w;
    height_ = surface_->h;
}

Texture::Texture(std::filesystem::path file, int width, int height)
    : file_(std::move(file)), width_(width), height_(height), id_(nextTextureId++) {}

Texture::~Texture() {
    if (queuedForRelease_) std::erase(uploadedFromFile, this);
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

bool Texture::PngSize(const std::filesystem::path& path, int& width, int& height) {
    std::ifstream in(path, std::ios::binary);
    unsigned char head[24];
    static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (!in.read(reinterpret_cast<char*>(head), sizeof head) || std::memcmp(head, kSignature, 8) != 0 ||
        std::memcmp(head + 12, "IHDR", 4) != 0)
        return false;
    const auto be32 = [](const unsigned char* p) {
        return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
               static_cast<std::uint32_t>(p[2]) << 8 | p[3];
    };
    const std::uint32_t w = be32(head + 16), h = be32(head + 20);
    if (w == 0 || h == 0 || w > 1u << 15 || h > 1u << 15) return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

std::shared_ptr<Texture> Texture::Load(const std::filesystem::path& path) {
    int width = 0, height = 0;
    if (PngSize(path, width, height)) return std::shared_ptr<Texture>(new Texture(path, width, height));
    SDL_Surface* surface = IMG_Load(path.string().c_str());
    if (!surface) {
        Log::Error("Cannot read the picture " + path.string() + ": " + IMG_GetError());
        return nullptr;
    }
    return FromSurface(surface);
}

SDL_Surface* Texture::Surface() {
    if (surface_ || file_.empty()) return surface_;
    SDL_Surface* read = ToArgb(IMG_Load(file_.string().c_str()));
    if (!read) {
        Log::Error("Cannot read the picture " + file_.string() + ": " + IMG_GetError());
        file_.clear();  // reported once; the picture draws as nothing from now on
        return nullptr;
    }
    if (read->w != width_ || read->h != height_) {
        Log::Error("The picture " + file_.string() + " changed its size while the game ran");
        SDL_FreeSurface(read);
        file_.clear();
        return nullptr;
    }
    surface_ = read;
    return surface_;
}

void Texture::Update(const std::uint8_t* rgba) {
    if (!rgba || !Surface()) return;
    file_.clear();  // the pixels are this picture's own now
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
    ++version_;
    // A texture of a renderer that is gone was freed with it; only a live one is destroyed here.
    if (generation_ == Renderer::ActiveGeneration()) {
        Renderer* renderer = Renderer::Active();
        if (native_) renderer->DestroyTexture(native_);
        if (nearest_) renderer->DestroyTexture(nearest_);
        for (const Scaled& s : scaled_)
            if (s.texture) renderer->DestroyTexture(s.texture);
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
    if (!native_ && Surface()) {
        native_ = Upload(*renderer, surface_, SDL_ScaleModeLinear);
        KeepPixelsForNow();
    }
    return native_;
}

SDL_Texture* Texture::NativeNearest() {
    if (!Native()) return nullptr;
    if (!nearest_ && Surface()) {
        nearest_ = Upload(*Renderer::Active(), surface_, SDL_ScaleModeNearest);
        KeepPixelsForNow();
    }
    return nearest_;
}

SDL_Texture* Texture::NativeVariant(int x, int y, int w, int h, int width, int height, std::uint32_t tint,
                                    std::uint64_t frame, bool atOnce) {
    constexpr std::size_t kKept = 16;
    if (!Native() || width <= 0 || height <= 0 || w <= 0 || h <= 0) return nullptr;
    if (x < 0 || y < 0 || x + w > width_ || y + h > height_) return nullptr;
    // Pictures larger than the screen are not worth a copy of their own.
    if (static_cast<long>(width) * height > 4l * 1024 * 1024) return nullptr;
    for (Scaled& s : scaled_) {
        if (s.x != x || s.y != y || s.w != w || s.h != h || s.width != width || s.height != height || s.tint != tint) continue;
        if (!s.texture) {
            if (frame > s.lastFrame + 1 && !atOnce) {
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
        // Requests never made into a copy go first (a particle fading through tints asks for a
        // new one every frame), then the copy used longest ago. Only a copy that goes changes
        // what a draw of this picture may show: a churn of requests must not make every draw of
        // it look new.
        auto victim = scaled_.begin();
        const auto before = [](const Scaled& a, const Scaled& b) {
            if ((a.texture == nullptr) != (b.texture == nullptr)) return a.texture == nullptr;
            return a.lastFrame < b.lastFrame;
        };
        for (auto it = scaled_.begin(); it != scaled_.end(); ++it)
            if (before(*it, *victim)) victim = it;
        if (victim->texture) {
            Renderer::Active()->DestroyTexture(victim->texture);
            ++version_;
        }
        *victim = scaled_.back();
        scaled_.pop_back();
    }
    scaled_.push_back({x, y, w, h, width, height, tint, nullptr, frame});
    if (atOnce) return scaled_.back().texture = MakeVariant(x, y, w, h, width, height, tint);
    return nullptr;
}

void Texture::KeepPixelsForNow() {
    if (file_.empty() || queuedForRelease_) return;
    queuedForRelease_ = true;
    uploadedFromFile.push_back(this);
}

void Texture::ReleaseUploadedPixels(std::uint64_t frame) {
    std::erase_if(uploadedFromFile, [frame](Texture* t) {
        for (const Scaled& s : t->scaled_)
            if (!s.texture && s.lastFrame + 1 >= frame) return false;  // a copy may be made next frame
        if (t->surface_ && !t->file_.empty()) {
            SDL_FreeSurface(t->surface_);
            t->surface_ = nullptr;
        }
        t->queuedForRelease_ = false;
        return true;
    });
}

SDL_Texture* Texture::MakeVariant(int x, int y, int w, int h, int width, int height, std::uint32_t tint) {
    if (!Surface()) return nullptr;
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
