#include "engine/render/Renderer.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"

namespace Velm {

namespace {
Renderer* active = nullptr;
std::uint64_t activeGeneration = 0;
std::uint64_t generationCounter = 0;

std::uint8_t To8(float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }
SDL_Color ToSdl(Color c) { return {To8(c.r), To8(c.g), To8(c.b), To8(c.a)}; }
SDL_Rect SourceRect(Rect r) {
    return {static_cast<int>(std::lround(r.x)), static_cast<int>(std::lround(r.y)), static_cast<int>(std::lround(r.width)),
            static_cast<int>(std::lround(r.height))};
}
}  // namespace

Renderer::Renderer(SDL_Renderer* renderer) : renderer_(renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer_, &info) == 0) software_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    active = this;
    activeGeneration = ++generationCounter;
    clips_.reserve(16);
    vertexScratch_.reserve(256);
    indexScratch_.reserve(384);
    BeginFrame();
}

Renderer::~Renderer() {
    if (active == this) {
        active = nullptr;
        activeGeneration = 0;
    }
    // Destroys every texture made on it too; Texture notices through the generation.
    SDL_DestroyRenderer(renderer_);
}

Renderer* Renderer::Active() { return active; }
std::uint64_t Renderer::ActiveGeneration() { return activeGeneration; }

void Renderer::BeginFrame() {
    SDL_GetRendererOutputSize(renderer_, &width_, &height_);
    ++frame_;
    stats_ = {};
    copiesPending_ = false;
    lastTexture_ = 0;
    clips_.clear();
    clippedOut_ = false;
    SDL_RenderSetClipRect(renderer_, nullptr);
}

void Renderer::Clear(Color color) {
    const SDL_Color c = ToSdl(color);
    SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, 255);
    SDL_RenderClear(renderer_);
}

void Renderer::FillRect(Rect screen, Color color) {
    if (clippedOut_ || color.a <= 0) return;
    const SDL_Color c = ToSdl(color);
    SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
    const SDL_FRect r{screen.x, FlipY(screen.y + screen.height), screen.width, screen.height};
    SDL_RenderFillRectF(renderer_, &r);
    ++stats_.copies;
}

void Renderer::Snap(float& x, float& y, float& w, float& h) const {
    if (!software_) return;
    const float x0 = std::round(x), y0 = std::round(y);
    w = std::round(x + w) - x0;
    h = std::round(y + h) - y0;
    x = x0;
    y = y0;
}

void Renderer::CopyUpright(Texture& texture, SDL_Texture* native, const SDL_Rect& src, const SDL_FRect& dst, Color tint) {
    const int w = static_cast<int>(dst.w), h = static_cast<int>(dst.h);
    const SDL_Color c = ToSdl(tint);
    const std::uint32_t tint32 = (std::uint32_t(c.r) << 24) | (std::uint32_t(c.g) << 16) | (std::uint32_t(c.b) << 8) | c.a;
    if (software_ && (w != src.w || h != src.h || tint32 != 0xffffffffu)) {
        if (SDL_Texture* variant = texture.NativeVariant(src.x, src.y, src.w, src.h, w, h, tint32, frame_, steadyAtOnce_)) {
            const SDL_Rect whole{0, 0, w, h};
            SDL_RenderCopyF(renderer_, variant, &whole, &dst);
            ++stats_.copies;
            return;
        }
        // The copy may be made next frame: that frame must be drawn to show it.
        copiesPending_ = true;
        if (w * h <= kSmallPicture) {
            // SDL would stretch and tint into a temporary picture on every call; triangles need
            // none, and for a picture this small they cost less than that copy.
            const Vector2 px[4] = {{dst.x, dst.y + dst.h}, {dst.x + dst.w, dst.y + dst.h}, {dst.x + dst.w, dst.y}, {dst.x, dst.y}};
            DrawTexturedQuadPixels(texture, {static_cast<float>(src.x), static_cast<float>(src.y), static_cast<float>(src.w),
                                             static_cast<float>(src.h)},
                                   px, tint);
            ++stats_.copies;
            return;
        }
    }
    SDL_RenderCopyF(renderer_, native, &src, &dst);
    ++stats_.copies;
}

SDL_Texture* Renderer::PrepareTexture(Texture& texture, Color tint, bool turned) {
    SDL_Texture* native = turned && software_ ? texture.NativeNearest() : texture.Native();
    if (!native) return nullptr;
    const SDL_Color c = ToSdl(tint);
    // White keeps SDL on its unmodulated blitters, which are much faster in software.
    SDL_SetTextureColorMod(native, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(native, c.a);
    if (texture.Id() != lastTexture_) {
        lastTexture_ = texture.Id();
        ++stats_.textureChanges;
    }
    return native;
}

void Renderer::DrawTexture(Texture& texture, Rect source, Rect screen, Color tint, bool flipX, bool flipY) {
    if (clippedOut_ || tint.a <= 0) return;
    if (screen.width < 0) {
        screen.x += screen.width;
        screen.width = -screen.width;
        flipX = !flipX;
    }
    if (screen.height < 0) {
        screen.y += screen.height;
        screen.height = -screen.height;
        flipY = !flipY;
    }
    SDL_FRect dst{screen.x, FlipY(screen.y + screen.height), screen.width, screen.height};
    if (dst.x >= width_ || dst.y >= height_ || dst.x + dst.w <= 0 || dst.y + dst.h <= 0) return;
    Snap(dst.x, dst.y, dst.w, dst.h);
    if (dst.w <= 0 || dst.h <= 0) return;
    if (flipX || flipY) {
        // Corners in the picture's order (bottom-left, bottom-right, top-right, top-left), mirrored.
        const float x0 = flipX ? dst.x + dst.w : dst.x, x1 = flipX ? dst.x : dst.x + dst.w;
        const float yTop = flipY ? dst.y + dst.h : dst.y, yBottom = flipY ? dst.y : dst.y + dst.h;
        const Vector2 px[4] = {{x0, yBottom}, {x1, yBottom}, {x1, yTop}, {x0, yTop}};
        DrawTexturedQuadPixels(texture, source, px, tint);
        ++stats_.rotated;
        return;
    }
    SDL_Texture* native = PrepareTexture(texture, tint);
    if (!native) return;
    CopyUpright(texture, native, SourceRect(source), dst, tint);
}

void Renderer::DrawTextureRotated(Texture& texture, Rect source, Rect screen, float degrees, Color tint) {
    if (std::fabs(degrees) < 1e-3f) {
        DrawTexture(texture, source, screen, tint);
        return;
    }
    if (clippedOut_ || tint.a <= 0) return;
    const SDL_FRect dst{screen.x, FlipY(screen.y + screen.height), screen.width, screen.height};
    // A rotated rectangle stays within the circle around its centre.
    const float radius = 0.5f * std::sqrt(dst.w * dst.w + dst.h * dst.h);
    const float cx = dst.x + dst.w * 0.5f, cy = dst.y + dst.h * 0.5f;
    if (cx - radius >= width_ || cy - radius >= height_ || cx + radius <= 0 || cy + radius <= 0) return;
    // Counter-clockwise on screen is clockwise in SDL's downward pixels.
    const float rad = degrees * Deg2Rad, c = std::cos(rad), sn = std::sin(rad);
    const float hw = dst.w * 0.5f, hh = dst.h * 0.5f;
    const auto corner = [&](float x, float y) { return Vector2{cx + c * x + sn * y, cy - sn * x + c * y}; };
    const Vector2 px[4] = {corner(-hw, hh), corner(hw, hh), corner(hw, -hh), corner(-hw, -hh)};
    DrawTexturedQuadPixels(texture, source, px, tint);
    ++stats_.rotated;
}

void Renderer::DrawQuad(Texture* texture, Rect source, const Vector2 corners[4], Color tint) {
    Vector2 px[4];
    for (int i = 0; i < 4; ++i) px[i] = {corners[i].x, FlipY(corners[i].y)};
    DrawQuadPixels(texture, source, px, tint);
}

void Renderer::DrawQuad(Texture* texture, Rect source, Rect local, const Matrix4& localToScreen, Color tint) {
    const Vector3 c[4] = {localToScreen.MultiplyPoint({local.x, local.y, 0}),
                          localToScreen.MultiplyPoint({local.XMax(), local.y, 0}),
                          localToScreen.MultiplyPoint({local.XMax(), local.YMax(), 0}),
                          localToScreen.MultiplyPoint({local.x, local.YMax(), 0})};
    const Vector2 corners[4] = {c[0].XY(), c[1].XY(), c[2].XY(), c[3].XY()};
    DrawQuad(texture, source, corners, tint);
}

void Renderer::DrawQuadPixels(Texture* texture, Rect source, const Vector2 px[4], Color tint) {
    if (clippedOut_ || tint.a <= 0) return;
    float minX = px[0].x, maxX = px[0].x, minY = px[0].y, maxY = px[0].y;
    for (int i = 1; i < 4; ++i) {
        minX = std::min(minX, px[i].x);
        maxX = std::max(maxX, px[i].x);
        minY = std::min(minY, px[i].y);
        maxY = std::max(maxY, px[i].y);
    }
    if (minX >= width_ || minY >= height_ || maxX <= 0 || maxY <= 0) return;

    const Vector2 e1 = px[1] - px[0];  // the picture's x axis on screen
    const Vector2 e2 = px[3] - px[0];  // the picture's up axis on screen
    const float len1 = e1.Length(), len2 = e2.Length();
    if (len1 < 1e-4f || len2 < 1e-4f) return;
    const Vector2 fourth = px[0] + e1 + e2 - px[2];
    const bool rectangle = fourth.SqrLength() < 0.05f * 0.05f && std::fabs(Vector2::Dot(e1, e2)) <= 1e-3f * len1 * len2;

    if (rectangle && !texture) {
        if (std::fabs(e1.y) <= 1e-3f * len1 && std::fabs(e2.x) <= 1e-3f * len2) {
            FillRect({minX, FlipY(maxY), maxX - minX, maxY - minY}, tint);
            return;
        }
    } else if (rectangle) {
        const SDL_Rect src = SourceRect(source);
        if (std::fabs(e1.y) <= 1e-3f * len1 && std::fabs(e2.x) <= 1e-3f * len2) {
            const bool flipX = e1.x < 0;
            const bool flipY = e2.y > 0;  // the picture's top points down the screen
            if (flipX || flipY) {
                DrawTexturedQuadPixels(*texture, source, px, tint);
                ++stats_.rotated;
                return;
            }
            SDL_FRect dst{minX, minY, maxX - minX, maxY - minY};
            Snap(dst.x, dst.y, dst.w, dst.h);
            if (dst.w <= 0 || dst.h <= 0) return;
            SDL_Texture* native = PrepareTexture(*texture, tint);
            if (!native) return;
            CopyUpright(*texture, native, src, dst, tint);
            return;
        }
        // Turned or mirrored: two textured triangles, which SDL draws without the temporary
        // pictures its rotated copy makes on every call.
        DrawTexturedQuadPixels(*texture, source, px, tint);
        ++stats_.rotated;
        return;
    }

    Vector2 uv[4];
    if (texture) {
        const float w = static_cast<float>(texture->Width()), h = static_cast<float>(texture->Height());
        const float u0 = source.x / w, u1 = source.XMax() / w, v0 = source.y / h, v1 = source.YMax() / h;
        uv[0] = {u0, v1};
        uv[1] = {u1, v1};
        uv[2] = {u1, v0};
        uv[3] = {u0, v0};
    }
    static constexpr int quadIndices[6] = {0, 1, 2, 0, 2, 3};
    DrawGeometryPixels(texture, px, uv, 4, quadIndices, 6, tint);
}

void Renderer::DrawTexturedQuadPixels(Texture& texture, Rect source, const Vector2 px[4], Color tint) {
    const float w = static_cast<float>(texture.Width()), h = static_cast<float>(texture.Height());
    const float u0 = source.x / w, u1 = source.XMax() / w, v0 = source.y / h, v1 = source.YMax() / h;
    const Vector2 uv[4] = {{u0, v1}, {u1, v1}, {u1, v0}, {u0, v0}};
    static constexpr int quad[6] = {0, 1, 2, 0, 2, 3};
    static constexpr int first[3] = {0, 1, 2};
    static constexpr int second[3] = {0, 2, 3};
    const bool axisAligned = std::fabs(px[0].x - px[1].x) < 1e-3f || std::fabs(px[0].y - px[1].y) < 1e-3f;
    if (software_ && axisAligned) {
        // One triangle per call: given both, SDL's software renderer takes a pair that lies along
        // the axes for a mirrored copy, which misplaces quarter turns and allocates per call.
        DrawGeometryPixels(&texture, px, uv, 4, first, 3, tint, true);
        DrawGeometryPixels(&texture, px, uv, 4, second, 3, tint, true);
        --stats_.geometry;
    } else {
        DrawGeometryPixels(&texture, px, uv, 4, quad, 6, tint, true);
    }
    --stats_.geometry;  // counted by the caller as one turned picture
}

void Renderer::DrawGeometryPixels(Texture* texture, const Vector2* px, const Vector2* uv, int count, const int* indices,
                                  int indexCount, Color tint, bool turned) {
    SDL_Texture* native = nullptr;
    if (texture && !(native = PrepareTexture(*texture, Color::White(), turned))) return;
    vertexScratch_.resize(static_cast<std::size_t>(count));
    const SDL_Color c = ToSdl(tint);
    for (int i = 0; i < count; ++i) {
        SDL_Vertex& v = vertexScratch_[static_cast<std::size_t>(i)];
        v.position = {px[i].x, px[i].y};
        v.color = c;
        v.tex_coord = texture ? SDL_FPoint{uv[i].x, uv[i].y} : SDL_FPoint{0, 0};
    }
    SDL_RenderGeometry(renderer_, native, vertexScratch_.data(), count, indices, indexCount);
    ++stats_.geometry;
}

void Renderer::DrawSprite(const Sprite& sprite, Rect screen, Color tint, bool flipX, bool flipY) {
    DrawTexture(sprite.GetTexture(), sprite.TextureRect(), screen, tint, flipX, flipY);
}

void Renderer::DrawSprite(const Sprite& sprite, Rect local, const Matrix4& localToScreen, Color tint) {
    DrawQuad(&sprite.GetTexture(), sprite.TextureRect(), local, localToScreen, tint);
}

void Renderer::SlicedGrid(const Sprite& sprite, Rect local, float borderScale, float xs[4], float ys[4], float us[4],
                          float vs[4]) const {
    const Sprite::Border b = sprite.GetBorder();
    float left = b.left * borderScale, right = b.right * borderScale;
    float bottom = b.bottom * borderScale, top = b.top * borderScale;
    const float w = std::fabs(local.width), h = std::fabs(local.height);
    if (left + right > w && left + right > 0) {
        const float k = w / (left + right);
        left *= k;
        right *= k;
    }
    if (bottom + top > h && bottom + top > 0) {
        const float k = h / (bottom + top);
        bottom *= k;
        top *= k;
    }
    xs[0] = local.x;
    xs[1] = local.x + left;
    xs[2] = local.x + w - right;
    xs[3] = local.x + w;
    ys[0] = local.y;
    ys[1] = local.y + bottom;
    ys[2] = local.y + h - top;
    ys[3] = local.y + h;
    const Rect r = sprite.TextureRect();
    us[0] = r.x;
    us[1] = r.x + b.left;
    us[2] = r.XMax() - b.right;
    us[3] = r.XMax();
    // Texture rows run from the top: the sprite's bottom edge is its last row.
    vs[0] = r.YMax();
    vs[1] = r.YMax() - b.bottom;
    vs[2] = r.y + b.top;
    vs[3] = r.y;
}

void Renderer::DrawSliced(const Sprite& sprite, Rect screen, Color tint, float borderScale) {
    if (!sprite.HasBorder()) {
        DrawSprite(sprite, screen, tint);
        return;
    }
    float xs[4], ys[4], us[4], vs[4];
    SlicedGrid(sprite, screen, borderScale, xs, ys, us, vs);
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            const Rect cell{xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]};
            const Rect src{us[i], vs[j + 1], us[i + 1] - us[i], vs[j] - vs[j + 1]};
            if (cell.width <= 0 || cell.height <= 0 || src.width <= 0 || src.height <= 0) continue;
            DrawTexture(sprite.GetTexture(), src, cell, tint);
        }
}

void Renderer::DrawSliced(const Sprite& sprite, Rect local, const Matrix4& m, Color tint, float borderScale) {
    if (!sprite.HasBorder()) {
        DrawSprite(sprite, local, m, tint);
        return;
    }
    const bool axisAligned = std::fabs(m.At(0, 1)) < 1e-6f && std::fabs(m.At(1, 0)) < 1e-6f && std::fabs(m.At(3, 0)) < 1e-9f &&
                             std::fabs(m.At(3, 1)) < 1e-9f && m.At(0, 0) > 0 && m.At(1, 1) > 0;
    if (axisAligned) {
        // Scaled and moved only: the borders keep their screen size, scaled with the element.
        const Vector3 lo = m.MultiplyPoint({local.x, local.y, 0});
        const Vector3 hi = m.MultiplyPoint({local.XMax(), local.YMax(), 0});
        DrawSliced(sprite, {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y}, tint, borderScale * m.At(1, 1));
        return;
    }
    float xs[4], ys[4], us[4], vs[4];
    SlicedGrid(sprite, local, borderScale, xs, ys, us, vs);
    Vector2 px[16];
    Vector2 uv[16];
    const float tw = static_cast<float>(sprite.GetTexture().Width()), th = static_cast<float>(sprite.GetTexture().Height());
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) {
            const Vector3 p = m.MultiplyPoint({xs[i], ys[j], 0});
            px[j * 4 + i] = {p.x, FlipY(p.y)};
            uv[j * 4 + i] = {us[i] / tw, vs[j] / th};
        }
    int indices[54];
    int n = 0;
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            const int a = j * 4 + i, b = a + 1, c = a + 5, d = a + 4;
            const int quad[6] = {a, b, c, a, c, d};
            for (int k : quad) indices[n++] = k;
        }
    if (clippedOut_ || tint.a <= 0) return;
    DrawGeometryPixels(&sprite.GetTexture(), px, uv, 16, indices, n, tint);
}

void Renderer::DrawGeometry(Texture* texture, std::span<const Vertex> vertices, std::span<const int> indices) {
    if (clippedOut_ || vertices.empty() || indices.empty()) return;
    SDL_Texture* native = nullptr;
    if (texture && !(native = PrepareTexture(*texture, Color::White()))) return;
    vertexScratch_.resize(vertices.size());
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        const Vertex& v = vertices[i];
        vertexScratch_[i].position = {v.position.x, FlipY(v.position.y)};
        vertexScratch_[i].color = ToSdl(v.color);
        vertexScratch_[i].tex_coord = {v.uv.x, v.uv.y};
    }
    SDL_RenderGeometry(renderer_, native, vertexScratch_.data(), static_cast<int>(vertexScratch_.size()), indices.data(),
                       static_cast<int>(indices.size()));
    ++stats_.geometry;
}

void Renderer::PushClipRect(Rect screen) {
    const int x0 = static_cast<int>(std::floor(screen.x));
    const int y0 = static_cast<int>(std::floor(FlipY(screen.YMax())));
    const int x1 = static_cast<int>(std::ceil(screen.XMax()));
    const int y1 = static_cast<int>(std::ceil(FlipY(screen.y)));
    PixelRect r{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
    if (!clips_.empty()) {
        const PixelRect& o = clips_.back();
        const int ix0 = std::max(r.x, o.x), iy0 = std::max(r.y, o.y);
        const int ix1 = std::min(r.x + r.w, o.x + o.w), iy1 = std::min(r.y + r.h, o.y + o.h);
        r = {ix0, iy0, std::max(0, ix1 - ix0), std::max(0, iy1 - iy0)};
    }
    clips_.push_back(r);
    ApplyClip();
}

void Renderer::PopClipRect() {
    if (clips_.empty()) return;
    clips_.pop_back();
    ApplyClip();
}

Rect Renderer::ClipRect() const {
    if (clips_.empty()) return {0, 0, static_cast<float>(width_), static_cast<float>(height_)};
    const PixelRect& r = clips_.back();
    return {static_cast<float>(r.x), FlipY(static_cast<float>(r.y + r.h)), static_cast<float>(r.w), static_cast<float>(r.h)};
}

void Renderer::ApplyClip() {
    clippedOut_ = false;
    if (clips_.empty()) {
        SDL_RenderSetClipRect(renderer_, nullptr);
        return;
    }
    const PixelRect& r = clips_.back();
    // SDL takes an empty clip rectangle as "no clipping"; an empty clip draws nothing here.
    if (r.w <= 0 || r.h <= 0) {
        clippedOut_ = true;
        return;
    }
    const SDL_Rect sdl{r.x, r.y, r.w, r.h};
    SDL_RenderSetClipRect(renderer_, &sdl);
}

Image Renderer::ReadPixels() const {
    Image image(width_, height_);
    if (image.Empty()) return image;
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, image.Data(), width_ * 4) != 0) {
        Log::Error(std::string("Cannot read the frame's pixels: ") + SDL_GetError());
        return {};
    }
    return image;
}

void Renderer::Present() { SDL_RenderPresent(renderer_); }

}  // namespace Velm
