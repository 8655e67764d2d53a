#include "engine/render/Texture.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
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

bool deferDecodes = false;
int deferredDecodes = 0;
// Pictures keeping their whole pixels while their drawn size settles, and the tick they count in.
std::vector<Texture*> keepingWhole;
std::uint64_t currentTick = 0;
bool readAhead = false;
// Large pictures read ahead of their first draw, not taken yet.
std::vector<Texture*> readingAhead;
// Reads begun before the file was loaded, waiting for the Load that takes them.
struct EarlyRead {
    std::filesystem::path path;
    int width, height;
    std::shared_ptr<PictureDecoder::Job> job;
    std::uint64_t ticks = 0;  // ticks since the read began
};
std::vector<EarlyRead> earlyReads;
// Pictures with textures on the renderer.
std::vector<Texture*> onRenderer;
// Canvases alive, and the pixels their copies are stretched and tinted in before they go to
// their textures: one for all of them, grown only when too small, gone with the last canvas.
int canvases = 0;
SDL_Surface* canvasScratch = nullptr;

SDL_Surface* ToArgb(SDL_Surface* surface) { return PictureDecoder::ToArgb(surface); }
}  // namespace

Texture::Texture(SDL_Surface* surface) : surface_(surface), id_(nextTextureId++) {
    width_ = pixelWidth_ = surface_->w;
    height_ = pixelHeight_ = surface_->h;
}

Texture::Texture(std::filesystem::path file, int width, int height)
    : file_(std::move(file)), width_(width), height_(height), id_(nextTextureId++) {}

Texture::~Texture() {
    if (canvas_ && --canvases == 0 && canvasScratch) {
        SDL_FreeSurface(canvasScratch);
        canvasScratch = nullptr;
    }
    if (onRenderer_) std::erase(onRenderer, this);
    StopReadingAhead();
    if (queuedForRelease_) std::erase(uploadedFromFile, this);
    Release();
    DropWhole(true);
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

std::shared_ptr<Texture> Texture::Canvas(int capacityWidth, int capacityHeight) {
    if (capacityWidth <= 0 || capacityHeight <= 0 || capacityWidth > 1 << 14 || capacityHeight > 1 << 14) {
        Log::Error("Cannot make a canvas of " + std::to_string(capacityWidth) + " x " + std::to_string(capacityHeight) +
                   " pixels");
        return nullptr;
    }
    // Made transparent.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, capacityWidth, capacityHeight, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) {
        Log::Error(std::string("Cannot create a canvas: ") + SDL_GetError());
        return nullptr;
    }
    auto texture = std::shared_ptr<Texture>(new Texture(surface));
    texture->canvas_ = true;
    ++canvases;
    return texture;
}

bool Texture::Redraw(const std::uint32_t* argb, int pitch, int width, int height) {
    if (!canvas_ || !surface_ || width < 0 || height < 0 || width > width_ || height > height_) return false;
    const bool empty = width == 0 || height == 0;
    if (!empty && (!argb || pitch < width)) return false;
    const int edgeWidth = empty ? 0 : std::min(width + 1, width_), edgeHeight = empty ? 0 : std::min(height + 1, height_);
    // Beyond what the last content wrote everything is transparent already.
    const int dirtyWidth = std::max(edgeWidth, writtenWidth_), dirtyHeight = std::max(edgeHeight, writtenHeight_);
    auto* base = static_cast<std::uint8_t*>(surface_->pixels);
    const auto rowAt = [&](int y) { return reinterpret_cast<std::uint32_t*>(base + static_cast<std::ptrdiff_t>(y) * surface_->pitch); };
    for (int y = 0; y < dirtyHeight; ++y) {
        std::uint32_t* row = rowAt(y);
        int written = 0;
        if (y < height) {
            std::memcpy(row, argb + static_cast<std::ptrdiff_t>(y) * pitch, static_cast<std::size_t>(width) * 4);
            if (edgeWidth > width) row[width] = row[width - 1];
            written = edgeWidth;
        } else if (y < edgeHeight) {
            std::memcpy(row, rowAt(height - 1), static_cast<std::size_t>(edgeWidth) * 4);
            written = edgeWidth;
        }
        std::fill(row + written, row + dirtyWidth, 0u);
    }
    writtenWidth_ = edgeWidth;
    writtenHeight_ = edgeHeight;
    contentWidth_ = width;
    contentHeight_ = height;
    ++redraws_;
    ++version_;
    // Its copies are refilled when next asked for; the textures every draw needs now.
    if (generation_ != 0 && generation_ == Renderer::ActiveGeneration() && dirtyWidth > 0 && dirtyHeight > 0) {
        const SDL_Rect dirty{0, 0, dirtyWidth, dirtyHeight};
        for (SDL_Texture* t : {native_, nearest_})
            if (t && SDL_UpdateTexture(t, &dirty, surface_->pixels, surface_->pitch) != 0) {
                Log::Error(std::string("Cannot redraw a texture: ") + SDL_GetError());
                Release();  // made again from the pixels at the next draw
                break;
            }
    }
    VisibleChanges::Mark();
    return true;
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
    if (PngSize(path, width, height)) {
        auto texture = std::shared_ptr<Texture>(new Texture(path, width, height));
        const auto early = std::find_if(earlyReads.begin(), earlyReads.end(), [&](const EarlyRead& e) {
            return e.path == path && e.width == width && e.height == height;
        });
        if (early != earlyReads.end()) {
            texture->decoding_ = std::move(early->job);
            earlyReads.erase(early);
            texture->aheadSince_ = currentTick;
            readingAhead.push_back(texture.get());
        } else if (readAhead && static_cast<long>(width) * height >= kLargePicture) {
            texture->decoding_ = PictureDecoder::ReadLater(path, width, height, width, height);
            texture->aheadSince_ = currentTick;
            readingAhead.push_back(texture.get());
        }
        return texture;
    }
    SDL_Surface* surface = IMG_Load(path.string().c_str());
    if (!surface) {
        Log::Error("Cannot read the picture " + path.string() + ": " + IMG_GetError());
        return nullptr;
    }
    return FromSurface(surface);
}

SDL_Surface* Texture::Surface() { return Pixels(0, 0); }

SDL_Surface* Texture::Pixels(int width, int height) {
    if (surface_ || file_.empty()) return surface_;
    if (pixelWidth_ > 0) {
        width = pixelWidth_;
        height = pixelHeight_;
    } else if (width <= 0 || height <= 0) {
        width = width_;
        height = height_;
    }
    width = std::clamp(width, 1, width_);
    height = std::clamp(height, 1, height_);
    if (decoding_) {
        SDL_Surface *held = nullptr, *whole = nullptr;
        std::string error;
        const bool ok = PictureDecoder::Take(*decoding_, held, whole, error);
        StopReadingAhead();
        if (!ok) {
            Log::Error(error);
            file_.clear();  // reported once; the picture draws as nothing from now on
            return nullptr;
        }
        if (whole) KeepWhole(whole);
        if (held->w > width || held->h > height) {
            // Read ahead of the draw, whole: shrunk now to what the draw needs. The job's own
            // shrink is then too large and goes; its whole pixels stay for stretching.
            if (!whole) KeepWhole(held);
            else if (held != whole) SDL_FreeSurface(held);
            if (!(surface_ = PictureDecoder::Shrink(source_, width, height))) {
                Log::Error("Cannot shrink the picture " + file_.string() + ": " + SDL_GetError());
                return nullptr;
            }
        } else {
            surface_ = held;
        }
    } else if (!source_ && (surface_ = PictureDecoder::ReadSizedCopy(file_, width_, height_, width, height))) {
        // Made ahead at this size: nothing to decode or shrink.
    } else {
        SDL_Surface* whole = Whole();
        if (!whole) return nullptr;
        if (width == width_ && height == height_) {
            // Held whole: the pixels kept for stretching are these.
            if (whole == source_) DropWhole(false);
            surface_ = whole;
        } else if (!(surface_ = PictureDecoder::Shrink(whole, width, height))) {
            Log::Error("Cannot shrink the picture " + file_.string() + ": " + SDL_GetError());
            return nullptr;
        }
    }
    pixelWidth_ = surface_->w;
    pixelHeight_ = surface_->h;
    return surface_;
}

SDL_Surface* Texture::Whole() {
    if (source_) {
        sourceUsed_ = currentTick;
        return source_;
    }
    if (surface_ && pixelWidth_ == width_ && pixelHeight_ == height_) return surface_;
    std::string error;
    SDL_Surface* read = PictureDecoder::Read(file_, width_, height_, error);
    if (!read) {
        Log::Error(error);
        file_.clear();  // reported once; the picture draws as nothing from now on
        return nullptr;
    }
    KeepWhole(read);
    return read;
}

void Texture::KeepWhole(SDL_Surface* whole) {
    if (source_) DropWhole(true);
    source_ = whole;
    sourceUsed_ = currentTick;
    keepingWhole.push_back(this);
}

void Texture::DropWhole(bool free) {
    if (!source_) return;
    if (free) SDL_FreeSurface(source_);
    source_ = nullptr;
    std::erase(keepingWhole, this);
}

void Texture::StopReadingAhead() {
    decoding_.reset();
    std::erase(readingAhead, this);
}

void Texture::SetReadLargePicturesAhead(bool on) { readAhead = on; }

bool Texture::ReadEarly(const std::filesystem::path& path, int drawnWidth, int drawnHeight) {
    int width = 0, height = 0;
    if (!PngSize(path, width, height) || static_cast<long>(width) * height < kLargePicture) return false;
    for (const EarlyRead& e : earlyReads)
        if (e.path == path) return true;
    const bool sized = drawnWidth > 0 && drawnHeight > 0;
    earlyReads.push_back({path, width, height,
                          PictureDecoder::ReadLater(path, width, height, sized ? std::min(drawnWidth, width) : width,
                                                    sized ? std::min(drawnHeight, height) : height)});
    return true;
}

void Texture::ForgetEarlyReads() { earlyReads.clear(); }

int Texture::EarlyReads() { return static_cast<int>(earlyReads.size()); }

int Texture::PicturesReadAhead() { return static_cast<int>(readingAhead.size()); }

void Texture::Tick(std::uint64_t tick) {
    currentTick = tick;
    std::erase_if(earlyReads, [](EarlyRead& e) { return ++e.ticks > kAheadTicks; });
    for (std::size_t i = readingAhead.size(); i-- > 0;) {
        Texture* t = readingAhead[i];
        if (t->aheadSince_ + kAheadTicks < tick && t->decoding_ && PictureDecoder::Done(*t->decoding_)) t->StopReadingAhead();
    }
    for (std::size_t i = keepingWhole.size(); i-- > 0;) {
        Texture* t = keepingWhole[i];
        if (t->sourceUsed_ + kSettleTicks < tick) t->DropWhole(true);
    }
}

int Texture::PicturesKeptWhole() { return static_cast<int>(keepingWhole.size()); }

void Texture::DeferDecodes(bool on) {
    deferDecodes = on;
    if (on) deferredDecodes = 0;
}

int Texture::DeferredDecodes() { return deferredDecodes; }

SDL_Texture* Texture::NativeFor(int width, int height, std::uint64_t frame, bool atOnce, bool nearest, bool& pending) {
    lastDrawn_ = frame;
    if (!file_.empty()) {
        width = std::clamp(width, 1, width_);
        height = std::clamp(height, 1, height_);
        if (!surface_ && pixelWidth_ == 0) {
            // A read begun ahead of this draw and done is taken at once.
            if (deferDecodes && !(decoding_ && PictureDecoder::Done(*decoding_))) {
                if (!decoding_) decoding_ = PictureDecoder::ReadLater(file_, width_, height_, width, height);
                ++deferredDecodes;
                return nullptr;
            }
            Pixels(width, height);
        } else if (width > pixelWidth_ + 1 || height > pixelHeight_ + 1) {
            // A pixel more is rounding, not a larger picture.
            Grow(width, height, frame, atOnce, pending);
        }
    }
    return nearest ? NativeNearest() : Native();
}

void Texture::Grow(int width, int height, std::uint64_t frame, bool atOnce, bool& pending) {
    // While the whole pixels are still kept a larger copy costs a stretch: made at once, so that
    // a picture growing in is sharp all the way. Otherwise the file is read again only for a
    // size asked for on two frames in a row: one on its way elsewhere would be read every frame.
    const bool same = std::abs(width - growWidth_) <= 1 && std::abs(height - growHeight_) <= 1;
    if (!source_ && !atOnce && !(same && frame == growFrame_ + 1)) {
        if (!same || frame != growFrame_) {
            growWidth_ = width;
            growHeight_ = height;
            growFrame_ = frame;
        }
        pending = true;
        return;
    }
    const int newWidth = std::max(width, pixelWidth_), newHeight = std::max(height, pixelHeight_);
    Release();
    if (surface_) SDL_FreeSurface(surface_);
    if (queuedForRelease_) {
        std::erase(uploadedFromFile, this);
        queuedForRelease_ = false;
    }
    surface_ = nullptr;
    pixelWidth_ = pixelHeight_ = 0;
    growFrame_ = 0;
    Pixels(newWidth, newHeight);
    VisibleChanges::Mark();
}

void Texture::Update(const std::uint8_t* rgba) {
    if (!rgba) return;
    if (!file_.empty()) {
        // Every pixel is replaced: nothing of the file is needed, and what is held may be smaller.
        if (surface_) SDL_FreeSurface(surface_);
        DropWhole(true);
        StopReadingAhead();
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, width_, height_, 32, SDL_PIXELFORMAT_ARGB8888);
        if (!surface_) return;
        pixelWidth_ = width_;
        pixelHeight_ = height_;
        file_.clear();  // the pixels are this picture's own now
    }
    if (!surface_) return;
    SDL_LockSurface(surface_);
    for (int y = 0; y < height_; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(surface_->pixels) + y * surface_->pitch);
        const std::uint8_t* src = rgba + static_cast<std::size_t>(y) * width_ * 4;
        for (int x = 0; x < width_; ++x, src += 4)
            row[x] = (std::uint32_t(src[3]) << 24) | (std::uint32_t(src[0]) << 16) | (std::uint32_t(src[1]) << 8) | src[2];
    }
    SDL_UnlockSurface(surface_);
    if (canvas_) {
        contentWidth_ = writtenWidth_ = width_;
        contentHeight_ = writtenHeight_ = height_;
        ++redraws_;
    }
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
// A texture just made, blending and sampled as asked; null (and a logged error) for none.
SDL_Texture* Made(SDL_Texture* t, SDL_ScaleMode mode) {
    if (!t) {
        Log::Error(std::string("Cannot create a texture: ") + SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, mode);
    return t;
}

SDL_Texture* Upload(Renderer& renderer, SDL_Surface* surface, SDL_ScaleMode mode) {
    return Made(SDL_CreateTextureFromSurface(renderer.Native(), surface), mode);
}

// A texture of width x height ARGB8888 pixels whose pixels are replaced in place (a canvas's):
// of the pixels' own format, so that updating it converts nothing.
SDL_Texture* Refillable(Renderer& renderer, int width, int height, SDL_ScaleMode mode) {
    return Made(SDL_CreateTexture(renderer.Native(), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, width, height), mode);
}

SDL_Texture* UploadCanvas(Renderer& renderer, SDL_Surface* surface, SDL_ScaleMode mode) {
    SDL_Texture* t = Refillable(renderer, surface->w, surface->h, mode);
    if (t && SDL_UpdateTexture(t, nullptr, surface->pixels, surface->pitch) != 0) {
        Log::Error(std::string("Cannot fill a texture: ") + SDL_GetError());
        SDL_DestroyTexture(t);
        return nullptr;
    }
    return t;
}

// The top-left width x height pixels of out multiplied by a tint (RGBA, 0..255).
void Tint(SDL_Surface* out, int width, int height, std::uint32_t tint) {
    if (tint == 0xffffffffu) return;
    const std::uint32_t tr = tint >> 24, tg = (tint >> 16) & 0xff, tb = (tint >> 8) & 0xff, ta = tint & 0xff;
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
        native_ = canvas_ ? UploadCanvas(*renderer, surface_, SDL_ScaleModeLinear) : Upload(*renderer, surface_, SDL_ScaleModeLinear);
        KeepPixelsForNow();
        ListOnRenderer();
    }
    return native_;
}

SDL_Texture* Texture::NativeNearest() {
    if (!Native()) return nullptr;
    if (!nearest_ && Surface()) {
        nearest_ = canvas_ ? UploadCanvas(*Renderer::Active(), surface_, SDL_ScaleModeNearest)
                           : Upload(*Renderer::Active(), surface_, SDL_ScaleModeNearest);
        KeepPixelsForNow();
    }
    return nearest_;
}

SDL_Texture* Texture::NativeVariant(int x, int y, int w, int h, int width, int height, std::uint32_t tint,
                                    std::uint64_t frame, bool atOnce, bool again) {
    constexpr std::size_t kKept = 16, kMostKept = 256;
    if (!Native() || width <= 0 || height <= 0 || w <= 0 || h <= 0) return nullptr;
    if (x < 0 || y < 0 || x + w > pixelWidth_ || y + h > pixelHeight_) return nullptr;
    // Pictures larger than the screen are not worth a copy of their own.
    if (static_cast<long>(width) * height > 4l * 1024 * 1024) return nullptr;
    int match = -1;
    for (std::size_t i = 0; i < scaled_.size(); ++i) {
        const Scaled& s = scaled_[i];
        if (s.x == x && s.y == y && s.w == w && s.h == h && s.width == width && s.height == height && s.tint == tint) {
            match = static_cast<int>(i);
            break;
        }
    }
    if (match >= 0 && scaled_[match].texture) {
        Scaled& s = scaled_[match];
        // Redrawn over: the same draw of the new pixels, refilled now to show in this frame.
        if (canvas_ && s.redraw != redraws_ && !Refill(s)) return nullptr;
        s.lastFrame = frame;
        return s.texture;
    }
    if (canvas_) {
        // A copy redrawn over is of no use to its own request any more: the draw of the new
        // content (the same line at another size) takes its texture over at once.
        int stale = StaleCopy(w, h, width, height, tint);
        if (stale >= 0) {
            if (match >= 0) {
                if (stale == static_cast<int>(scaled_.size()) - 1) stale = match;
                scaled_[match] = scaled_.back();
                scaled_.pop_back();
            }
            Scaled& s = scaled_[stale];
            s.Aim(x, y, w, h, width, height);
            s.tint = tint;
            s.lastFrame = frame;
            return Refill(s) ? s.texture : nullptr;
        }
    }
    if (canvas_ && match < 0) {
        // A draw of a content of another size at the same scale is the same draw asked for again.
        for (std::size_t i = 0; i < scaled_.size(); ++i) {
            Scaled& s = scaled_[i];
            if (s.texture || !SameDraw(s, w, h, width, height, tint)) continue;
            s.Aim(x, y, w, h, width, height);
            match = static_cast<int>(i);
            break;
        }
    }
    if (match >= 0) {
        Scaled& s = scaled_[match];
        if (!atOnce && (frame > s.lastFrame + 1 || (again && frame == s.lastFrame))) {
            s.lastFrame = frame;
            return nullptr;
        }
        MakeVariant(s);
        s.lastFrame = frame;
        return s.texture;
    }
    if (scaled_.capacity() < kKept) scaled_.reserve(kKept);
    const auto drawnLately = [frame](const Scaled& s) { return s.lastFrame + 1 >= frame; };
    if (scaled_.size() >= kKept) {
        // Requests never made into a copy and not drawn lately go first (a particle fading
        // through tints asks for a new one every frame). Past that, requests drawn this frame or
        // the last are kept, up to kMostKept: a screen that draws the picture at many sizes and
        // tints at once would otherwise make and drop copies on every frame, and draw every frame
        // for them. Copies not drawn for a while go with ReleaseUnused. Only a copy that goes
        // changes what a draw of this picture may show: a churn of requests must not make every
        // draw of it look new.
        auto victim = scaled_.end();
        for (auto it = scaled_.begin(); it != scaled_.end(); ++it)
            if (!it->texture && !drawnLately(*it) && (victim == scaled_.end() || it->lastFrame < victim->lastFrame)) victim = it;
        if (victim == scaled_.end() && scaled_.size() >= kMostKept) {
            victim = scaled_.begin();
            const auto before = [](const Scaled& a, const Scaled& b) {
                if ((a.texture == nullptr) != (b.texture == nullptr)) return a.texture == nullptr;
                return a.lastFrame < b.lastFrame;
            };
            for (auto it = scaled_.begin(); it != scaled_.end(); ++it)
                if (before(*it, *victim)) victim = it;
        }
        if (victim != scaled_.end()) {
            if (victim->texture) {
                Renderer::Active()->DestroyTexture(victim->texture);
                ++version_;
            }
            *victim = scaled_.back();
            scaled_.pop_back();
        }
    }
    scaled_.push_back({x, y, w, h, width, height, tint, nullptr, frame});
    if (atOnce) MakeVariant(scaled_.back());
    return scaled_.back().texture;
}

bool Texture::SameDraw(const Scaled& s, int w, int h, int width, int height, std::uint32_t tint) {
    // The same scale to a pixel of either size.
    return s.tint == tint && std::abs(static_cast<long>(width) * s.w - static_cast<long>(s.width) * w) <= std::max(w, s.w) &&
           std::abs(static_cast<long>(height) * s.h - static_cast<long>(s.height) * h) <= std::max(h, s.h);
}

int Texture::StaleCopy(int w, int h, int width, int height, std::uint32_t tint) const {
    int best = -1, bestScore = -1;
    for (std::size_t i = 0; i < scaled_.size(); ++i) {
        const Scaled& s = scaled_[i];
        if (!s.texture || s.redraw == redraws_ || s.textureWidth < width || s.textureHeight < height) continue;
        // The same draw of the earlier content most likely, else one of its tint.
        const int score = SameDraw(s, w, h, width, height, tint) ? 2 : s.tint == tint ? 1 : 0;
        if (score > bestScore || (score == bestScore && s.lastFrame > scaled_[best].lastFrame)) {
            best = static_cast<int>(i);
            bestScore = score;
        }
    }
    return best;
}

void Texture::ListOnRenderer() {
    if (onRenderer_) return;
    onRenderer_ = true;
    onRenderer.push_back(this);
}

void Texture::ReleaseUnused(std::uint64_t frame) {
    for (std::size_t i = onRenderer.size(); i-- > 0;) {
        Texture* t = onRenderer[i];
        if (t->generation_ != Renderer::ActiveGeneration()) continue;
        if (!t->file_.empty() && t->lastDrawn_ + kUnusedFrames < frame && !t->queuedForRelease_) {
            t->Release();
            t->DropWhole(true);
            if (t->surface_) SDL_FreeSurface(t->surface_);
            t->surface_ = nullptr;
            t->pixelWidth_ = t->pixelHeight_ = 0;
            t->onRenderer_ = false;
            onRenderer[i] = onRenderer.back();
            onRenderer.pop_back();
            continue;
        }
        // Only a copy that goes changes what a draw of the picture may show.
        bool copyWent = false;
        std::erase_if(t->scaled_, [frame, &copyWent](const Scaled& v) {
            if (v.lastFrame + kUnusedCopyFrames >= frame) return false;
            if (v.texture) {
                Renderer::Active()->DestroyTexture(v.texture);
                copyWent = true;
            }
            return true;
        });
        if (copyWent) ++t->version_;
    }
}

std::int64_t Texture::BytesOnRenderer() {
    std::int64_t bytes = 0;
    for (const Texture* t : onRenderer) {
        if (t->generation_ != Renderer::ActiveGeneration()) continue;
        const std::int64_t held = static_cast<std::int64_t>(t->pixelWidth_) * t->pixelHeight_ * 4;
        if (t->native_) bytes += held;
        if (t->nearest_) bytes += held;
        for (const Scaled& v : t->scaled_)
            if (v.texture) bytes += static_cast<std::int64_t>(v.textureWidth) * v.textureHeight * 4;
    }
    return bytes;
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

void Texture::MakeVariant(Scaled& s) {
    if (canvas_) {
        // At the capacity, at the copy's scale: a copy of any other content at that scale fits.
        const auto side = [](int capacity, int content, int drawn) {
            if (drawn == content) return capacity;
            // A pixel more for the rounding of drawn sizes.
            return std::max(drawn, static_cast<int>((static_cast<long>(capacity) * drawn + content - 1) / content + 1));
        };
        int tw = side(width_, s.w, s.width), th = side(height_, s.h, s.height);
        if (static_cast<long>(tw) * th > 4l * 1024 * 1024) {
            tw = std::max(s.width, width_);
            th = std::max(s.height, height_);
        }
        if (!(s.texture = Refillable(*Renderer::Active(), tw, th, SDL_ScaleModeNearest))) return;
        s.textureWidth = tw;
        s.textureHeight = th;
        Refill(s);
        return;
    }
    const int x = s.x, y = s.y, w = s.w, h = s.h, width = s.width, height = s.height;
    const bool whole = x == 0 && y == 0 && w == pixelWidth_ && h == pixelHeight_;
    SDL_Surface* out = nullptr;
    bool ok;
    if (!file_.empty() && whole && (width != w || height != h) && width <= width_ && height <= height_) {
        // Another size of a picture held at its drawn size comes from the whole pixels (read
        // again when they went): the same pixels as a picture held at that size.
        SDL_Surface* all = Whole();
        if (!all || !(out = PictureDecoder::Shrink(all, width, height))) return;
        ok = true;
    } else {
        if (!Surface()) return;
        out = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
        if (!out) return;
        ok = Stretch(x, y, w, h, out, width, height);
    }
    if (ok) Tint(out, width, height, s.tint);
    s.texture = ok ? Upload(*Renderer::Active(), out, SDL_ScaleModeNearest) : nullptr;
    s.textureWidth = width;
    s.textureHeight = height;
    SDL_FreeSurface(out);
}

bool Texture::Refill(Scaled& s) {
    if (!canvasScratch || canvasScratch->w < s.width || canvasScratch->h < s.height) {
        const int w = std::max(s.width, canvasScratch ? canvasScratch->w : 0);
        const int h = std::max(s.height, canvasScratch ? canvasScratch->h : 0);
        if (canvasScratch) SDL_FreeSurface(canvasScratch);
        canvasScratch = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    }
    const SDL_Rect to{0, 0, s.width, s.height};
    if (canvasScratch && Stretch(s.x, s.y, s.w, s.h, canvasScratch, s.width, s.height)) {
        Tint(canvasScratch, s.width, s.height, s.tint);
        if (SDL_UpdateTexture(s.texture, &to, canvasScratch->pixels, canvasScratch->pitch) == 0) {
            s.redraw = redraws_;
            return true;
        }
    }
    Log::Error(std::string("Cannot refill a copy of a canvas: ") + SDL_GetError());
    Renderer::Active()->DestroyTexture(s.texture);
    s.texture = nullptr;
    ++version_;
    return false;
}

bool Texture::Stretch(int x, int y, int w, int h, SDL_Surface* out, int width, int height) {
    const SDL_Rect from{x, y, w, h};
    SDL_Rect to{0, 0, width, height};
    if (w != width || h != height) return SDL_SoftStretchLinear(surface_, &from, out, &to) == 0;
    if (surface_->format->format == out->format->format) {
        // A copy of the rows: what a blit without blending does, without the blit's set-up.
        for (int row = 0; row < h; ++row)
            std::memcpy(static_cast<std::uint8_t*>(out->pixels) + static_cast<std::ptrdiff_t>(row) * out->pitch,
                        static_cast<const std::uint8_t*>(surface_->pixels) + static_cast<std::ptrdiff_t>(y + row) * surface_->pitch +
                            static_cast<std::ptrdiff_t>(x) * out->format->BytesPerPixel,
                        static_cast<std::size_t>(w) * out->format->BytesPerPixel);
        return true;
    }
    SDL_SetSurfaceBlendMode(surface_, SDL_BLENDMODE_NONE);
    const bool ok = SDL_BlitSurface(surface_, &from, out, &to) == 0;
    SDL_SetSurfaceBlendMode(surface_, SDL_BLENDMODE_BLEND);
    return ok;
}

}  // namespace Velm
