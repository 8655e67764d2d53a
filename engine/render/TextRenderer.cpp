/*
 * Turns laid-out text into one picture per line and draws the pictures at a point or through a
 * matrix. Set compares its input with the last call, rebuilds the layout if it differs, and has
 * Rasterize redraw the stale lines and list the visible ones in images_. SetBold and SetOutline
 * only raise flags, so new pictures appear with the next Set; both Draw overloads just go through
 * the list. The scratch pictures and surfaces are shared by all text renderers.
 */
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

// Clamped before scaling, so a value outside 0 to 1 saturates instead of wrapping round in the
// byte.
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
        // Compared before settings_ is overwritten. A new font or size makes every picture stale
        // even where a line's text is the same; alignment or spacing only moves lines, and their
        // pictures stay good.
        if (settings.font != settings_.font || settings.fontSize != settings_.fontSize) styleChanged_ = true;
        text_.assign(text);
        settings_ = settings;
        width_ = width;
        height_ = height;
        // The bold font goes into a copy. settings_ has to keep what the caller passed, or the
        // next comparison would see a difference and lay the text out again.
        TextSettings layoutSettings = settings_;
        if (bold_ && !layoutSettings.font) layoutSettings.font = Font::DefaultBold();
        layout_.Build(text_, layoutSettings, width_, height_);
        laidOut_ = true;
    }
    Rasterize();
}

namespace {
// Packed as 0xRRGGBB without alpha: red 1, green 0.5, blue 0 gives 0xFF8000.
std::uint32_t Rgb(Color c) { return (std::uint32_t(To8(c.r)) << 16) | (std::uint32_t(To8(c.g)) << 8) | To8(c.b); }

// Lines are drawn one at a time, on the main thread: one set of scratch pictures serves them all.
LinePixels fillLine, outlineLine;
// The fill is blended over its outline by SDL's own blitter, on surfaces kept for it.
SDL_Surface* fillSurface = nullptr;
SDL_Surface* outlineSurface = nullptr;

// A surface of at least width x height, made again only when too small.
SDL_Surface* Scratch(SDL_Surface*& surface, int width, int height) {
    if (surface && surface->w >= width && surface->h >= height) return surface;
    // Neither side shrinks, so wide and tall lines in turn do not remake the surface each time:
    // 300 x 20, then a need for 100 x 40, gives 300 x 40.
    const int w = std::max(width, surface ? surface->w : 0), h = std::max(height, surface ? surface->h : 0);
    if (surface) SDL_FreeSurface(surface);
    surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (surface) SDL_SetSurfaceBlendMode(surface, SDL_BLENDMODE_BLEND);
    return surface;
}

// Goes row by row because the line's pixels are packed while the surface has its own pitch in
// bytes. The surface must be at least as large as the line, which Scratch sees to; pixels beyond
// the line keep their old content.
void CopyInto(const LinePixels& line, SDL_Surface* surface) {
    for (int y = 0; y < line.height; ++y)
        std::memcpy(static_cast<std::uint8_t*>(surface->pixels) + y * surface->pitch,
                    line.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(line.width),
                    static_cast<std::size_t>(line.width) * 4);
}
}  // namespace

bool TextRenderer::RasterizeLine(CachedLine& cached) {
    std::shared_ptr<Font> fontHolder = settings_.font;
    // The same choice between the default fonts as in Set, so that the line is drawn with the font
    // it was measured with.
    if (!fontHolder) fontHolder = bold_ ? Font::DefaultBold() : Font::Default();
    Font* font = fontHolder.get();
    if (!font || cached.text.empty()) return false;
    const int size = std::max(1, settings_.fontSize);
    // A custom font has no bold file of its own; its glyphs are emboldened.
    const bool embolden = bold_ && settings_.font;
    FontFace* face = font->Face(size, 0, embolden);
    if (!face) return false;
    if (!face->Draw(cached.text, outline_ > 0 ? Rgb(fillColor_) : 0xffffffu, fillLine)) {
        Log::Warning("Cannot render text: it has no width");
        return false;
    }
    const std::uint32_t* pixels = fillLine.pixels.data();
    // The plain fill is the starting point and stays in use when any step of the outlining below
    // fails.
    int pitch = fillLine.width, width = fillLine.width, height = fillLine.height;
    FontFace* outlined = outline_ > 0 ? font->Face(size, outline_, embolden) : nullptr;
    if (outlined && outlined->Draw(cached.text, Rgb(outlineColor_), outlineLine) &&
        Scratch(fillSurface, fillLine.width, fillLine.height) && Scratch(outlineSurface, outlineLine.width, outlineLine.height)) {
        CopyInto(fillLine, fillSurface);
        CopyInto(outlineLine, outlineSurface);
        // The surface may be larger than this line, so the blit is confined to the line's part.
        // The fill goes outline_ pixels in from the left and top, at (2, 2) for an outline of 2.
        const SDL_Rect inside{0, 0, outlineLine.width, outlineLine.height};
        SDL_SetClipRect(outlineSurface, &inside);
        SDL_Rect from{0, 0, fillLine.width, fillLine.height}, at{outline_, outline_, fillLine.width, fillLine.height};
        if (SDL_BlitSurface(fillSurface, &from, outlineSurface, &at) == 0) {
            pixels = static_cast<const std::uint32_t*>(outlineSurface->pixels);
            // Redraw counts its pitch in pixels, SDL in bytes: 1200 bytes are 300 pixels.
            pitch = outlineSurface->pitch / 4;
            width = outlineLine.width;
            height = outlineLine.height;
        }
    }
    // Redraw refuses a picture larger than its canvas. A line of 100 x 32 then gets a canvas of
    // 133 x 38: 100 + 25 + 8 by 32 + 4 + 2.
    if (!cached.texture || !cached.texture->Redraw(pixels, pitch, width, height)) {
        // Room to grow a little, so that a counter gaining a digit is drawn in place.
        cached.texture = Texture::Canvas(width + width / 4 + 8, height + height / 8 + 2);
        if (!cached.texture || !cached.texture->Redraw(pixels, pitch, width, height)) {
            cached.texture.reset();
            return false;
        }
    }
    ++rasterized;
    return true;
}

void TextRenderer::Rasterize() {
    const auto& lines = layout_.Lines();
    // Another style draws every line again, in the pictures they have.
    if (styleChanged_) {
        for (CachedLine& cached : cache_) cached.current = false;
        styleChanged_ = false;
    }
    if (cache_.size() < lines.size()) cache_.resize(lines.size());
    images_.clear();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const TextLine& line = lines[i];
        const std::string_view content = std::string_view(text_).substr(static_cast<std::size_t>(line.byteStart),
                                                                        static_cast<std::size_t>(line.byteLength));
        // Pictures go by line number, not by content: a line inserted at the top shifts the
        // others, and those whose text now differs from their entry are drawn again.
        CachedLine& cached = cache_[i];
        if (!cached.current || cached.text != content) {
            // Stored first, because RasterizeLine reads the text from the entry.
            cached.text.assign(content);
            cached.visible = RasterizeLine(cached);
            // Set even when nothing could be drawn, so that such a line is not tried again on
            // every call, only when its text or the style changes.
            cached.current = true;
        }
        if (!cached.visible) continue;
        const float w = static_cast<float>(cached.texture->ContentWidth()), h = static_cast<float>(cached.texture->ContentHeight());
        // The picture begins outline_ pixels before the line, at x 8 for a line at 10 with an
        // outline of 2. The texture pointer is borrowed from cache_, which keeps the entries of
        // all present lines.
        images_.push_back({cached.texture.get(), {line.x - outline_, line.top - outline_, w, h}});
    }
    // Lines beyond the text keep their pictures for when it grows back, up to a few.
    if (cache_.size() > lines.size() + 8) cache_.resize(lines.size() + 8);
}

void TextRenderer::Draw(Renderer& renderer, Vector2 topLeft, float scale, Color tint) const {
    if (outline_ > 0) tint = Color::White().WithAlpha(tint.a);
    for (const LineImage& image : images_) {
        const Rect& r = image.rect;
        // Screen y grows upwards here and the rectangle starts at its lower edge: with topLeft.y
        // 100 and scale 2, a line at 0 and 20 high starts at y 60.
        const Rect screen{topLeft.x + r.x * scale, topLeft.y - (r.y + r.height) * scale, r.width * scale, r.height * scale};
        renderer.DrawTexture(*image.texture, {0, 0, r.width, r.height}, screen, tint);
    }
}

void TextRenderer::Draw(Renderer& renderer, const Matrix4& m, Color tint) const {
    if (outline_ > 0) tint = Color::White().WithAlpha(tint.a);
    for (const LineImage& image : images_) {
        const Rect& r = image.rect;
        // Bottom-left, bottom-right, top-right, top-left, as in TextMesh::Draw. YMax is the lower
        // edge; turning y over is left to the matrix.
        const Vector2 corners[4] = {m.MultiplyPoint({r.x, r.YMax(), 0}).XY(), m.MultiplyPoint({r.XMax(), r.YMax(), 0}).XY(),
                                    m.MultiplyPoint({r.XMax(), r.y, 0}).XY(), m.MultiplyPoint({r.x, r.y, 0}).XY()};
        renderer.DrawQuad(image.texture, {0, 0, r.width, r.height}, corners, tint);
    }
}

}  // namespace Velm
