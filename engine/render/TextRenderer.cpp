#include "engine/render/TextRenderer.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/render/Font.h"
#include "engine/render/FontFace.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"

namespace Velm {

namespace {
std::uint64_t rasterized = 0;

std::uint8_t To8(float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); }
}  // namespace

std::uint64_t TextRenderer::RasterizedLines() { return rasterized; }

void TextRenderer::SetOutline(int pixels, Color outline, Color fill) {
    pixels = std::max(0, pixels);
    // Without an outline the colours are applied when drawing and do not matter here.
    const bool same = pixels == outline_ && (pixels == 0 || (outline == outlineColor_ && fill == fillColor_));
    if (same) return;
    outline_ = pixels;
    outlineColor_ = outline;
    fillColor_ = fill;
    styleChanged_ = true;
}

void TextRenderer::SetBold(bool bold) {
    if (bold == bold_) return;
    bold_ = bold;
    styleChanged_ = true;
    laidOut_ = false;  // the bold face measures wider
}

void TextRenderer::Set(std::string_view text, const TextSettings& settings, float width, float height) {
    const bool sameLayout = laidOut_ && text == text_ && settings == settings_ && width == width_ && height == height_;
    if (sameLayout && !styleChanged_) return;
    if (!sameLayout) {
        if (settings.font != settings_.font || settings.fontSize != settings_.fontSize) styleChanged_ = true;
        text_.assign(text);
        settings_ = settings;
        width_ = width;
        height_ = height;
        TextSettings layoutSettings = settings_;
        if (bold_ && !layoutSettings.font) layoutSettings.font = Font::DefaultBold();
        layout_.Build(text_, layoutSettings, width_, height_);
        laidOut_ = true;
    }
    Rasterize();
}

namespace {
// A surface holding a line's pixels, to blend with SDL's own blitter.
SDL_Surface* SurfaceOf(const LinePixels& line) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, line.width, line.height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return nullptr;
    for (int y = 0; y < line.height; ++y)
        std::memcpy(static_cast<std::uint8_t*>(s->pixels) + y * s->pitch, line.pixels.data() + static_cast<std::size_t>(y) * line.width,
                    static_cast<std::size_t>(line.width) * 4);
    return s;
}
std::uint32_t Rgb(Color c) { return (std::uint32_t(To8(c.r)) << 16) | (std::uint32_t(To8(c.g)) << 8) | To8(c.b); }
}  // namespace

std::shared_ptr<Texture> TextRenderer::RasterizeLine(const std::string& line) {
    std::shared_ptr<Font> fontHolder = settings_.font;
    if (!fontHolder) fontHolder = bold_ ? Font::DefaultBold() : Font::Default();
    Font* font = fontHolder.get();
    if (!font || line.empty()) return nullptr;
    const int size = std::max(1, settings_.fontSize);
    // A custom font has no bold file of its own; its glyphs are emboldened.
    const bool embolden = bold_ && settings_.font;
    FontFace* face = font->Face(size, 0, embolden);
    if (!face) return nullptr;
    static LinePixels fill, back;
    if (!face->Draw(line, outline_ > 0 ? Rgb(fillColor_) : 0xffffffu, fill)) {
        Log::Warning("Cannot render text: it has no width");
        return nullptr;
    }
    ++rasterized;
    SDL_Surface* glyphs = SurfaceOf(fill);
    if (glyphs && outline_ > 0) {
        FontFace* outlined = font->Face(size, outline_, embolden);
        if (outlined && outlined->Draw(line, Rgb(outlineColor_), back)) {
            if (SDL_Surface* behind = SurfaceOf(back)) {
                SDL_SetSurfaceBlendMode(glyphs, SDL_BLENDMODE_BLEND);
                SDL_Rect at{outline_, outline_, glyphs->w, glyphs->h};
                SDL_BlitSurface(glyphs, nullptr, behind, &at);
                SDL_FreeSurface(glyphs);
                glyphs = behind;
            }
        }
    }
    return glyphs ? Texture::FromSurface(glyphs) : nullptr;
}

void TextRenderer::Rasterize() {
    const auto& lines = layout_.Lines();
    if (styleChanged_) {
        cache_.clear();
        styleChanged_ = false;
    }
    if (cache_.size() < lines.size()) cache_.resize(lines.size());
    images_.clear();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const TextLine& line = lines[i];
        const std::string_view content = std::string_view(text_).substr(static_cast<std::size_t>(line.byteStart),
                                                                        static_cast<std::size_t>(line.byteLength));
        CachedLine& cached = cache_[i];
        if (!cached.texture || cached.text != content) {
            cached.text.assign(content);
            cached.texture = RasterizeLine(cached.text);
        }
        if (!cached.texture) continue;
        const float w = static_cast<float>(cached.texture->Width()), h = static_cast<float>(cached.texture->Height());
        images_.push_back({cached.texture.get(), {line.x - outline_, line.top - outline_, w, h}});
    }
    // Lines beyond the text keep their pictures for when it grows back, up to a few.
    if (cache_.size() > lines.size() + 8) cache_.resize(lines.size() + 8);
}

void TextRenderer::Draw(Renderer& renderer, Vector2 topLeft, float scale, Color tint) const {
    if (outline_ > 0) tint = Color::White().WithAlpha(tint.a);
    for (const LineImage& image : images_) {
        const Rect& r = image.rect;
        const Rect screen{topLeft.x + r.x * scale, topLeft.y - (r.y + r.height) * scale, r.width * scale, r.height * scale};
        renderer.DrawTexture(*image.texture, {0, 0, r.width, r.height}, screen, tint);
    }
}

void TextRenderer::Draw(Renderer& renderer, const Matrix4& m, Color tint) const {
    if (outline_ > 0) tint = Color::White().WithAlpha(tint.a);
    for (const LineImage& image : images_) {
        const Rect& r = image.rect;
        const Vector2 corners[4] = {m.MultiplyPoint({r.x, r.YMax(), 0}).XY(), m.MultiplyPoint({r.XMax(), r.YMax(), 0}).XY(),
                                    m.MultiplyPoint({r.XMax(), r.y, 0}).XY(), m.MultiplyPoint({r.x, r.y, 0}).XY()};
        renderer.DrawQuad(image.texture, {0, 0, r.width, r.height}, corners, tint);
    }
}

}  // namespace Velm
