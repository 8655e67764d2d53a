#include "engine/render/TextRenderer.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/render/Font.h"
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

std::shared_ptr<Texture> TextRenderer::RasterizeLine(const std::string& line) {
    std::shared_ptr<Font> fontHolder = settings_.font;
    if (!fontHolder) fontHolder = bold_ ? Font::DefaultBold() : Font::Default();
    Font* font = fontHolder.get();
    if (!font || line.empty()) return nullptr;
    const int size = std::max(1, settings_.fontSize);
    TTF_Font* face = font->Face(size);
    if (!face) return nullptr;
    // A custom font has no bold file of its own; SDL_ttf emboldens it.
    const int style = bold_ && settings_.font ? TTF_STYLE_BOLD : TTF_STYLE_NORMAL;
    TTF_SetFontStyle(face, style);
    const SDL_Color white{255, 255, 255, 255};
    const SDL_Color fill = outline_ > 0 ? SDL_Color{To8(fillColor_.r), To8(fillColor_.g), To8(fillColor_.b), 255} : white;
    SDL_Surface* glyphs = TTF_RenderUTF8_Blended(face, line.c_str(), fill);
    TTF_SetFontStyle(face, TTF_STYLE_NORMAL);
    if (!glyphs) {
        Log::Warning(std::string("Cannot render text: ") + TTF_GetError());
        return nullptr;
    }
    ++rasterized;
    if (outline_ > 0) {
        TTF_Font* outlined = font->Face(size, outline_);
        if (outlined) {
            TTF_SetFontStyle(outlined, style);
            const SDL_Color oc{To8(outlineColor_.r), To8(outlineColor_.g), To8(outlineColor_.b), 255};
            SDL_Surface* back = TTF_RenderUTF8_Blended(outlined, line.c_str(), oc);
            TTF_SetFontStyle(outlined, TTF_STYLE_NORMAL);
            if (back) {
                SDL_SetSurfaceBlendMode(glyphs, SDL_BLENDMODE_BLEND);
                SDL_Rect at{outline_, outline_, glyphs->w, glyphs->h};
                SDL_BlitSurface(glyphs, nullptr, back, &at);
                SDL_FreeSurface(glyphs);
                glyphs = back;
            }
        }
    }
    return Texture::FromSurface(glyphs);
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
