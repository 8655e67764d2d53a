/*
 * Draws pictures, fills and triangles through SDL, in coordinates whose y axis points up, and
 * turns each draw into a Command that goes through Submit. On an accelerated SDL renderer Submit
 * carries the command out at once. On the software renderer it is stored with a hash, and Flush
 * compares the stored list with the last one drawn and repaints only the rectangles that differ.
 * That depends on the target keeping its earlier pixels, and on a change of output size making the
 * old list invalid. A frame runs from BeginFrame through the draws to Present, and geometry
 * commands point into the shared vertices_ and indices_ until they are executed.
 */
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
// The renderer constructed last, or null once that one is destroyed. It is not an owning pointer.
Renderer* active = nullptr;
std::uint64_t activeGeneration = 0;
// Raised before use, so the first renderer gets generation 1 and 0 is left to mean that none is
// active. A number is not handed out twice, so a new renderer at an old address can still be told
// apart.
std::uint64_t generationCounter = 0;

// Out-of-range channels are clamped before scaling, so 1.7 gives 255 instead of wrapping around.
// Halves round up: 0.5 becomes 127.5 and then 128.
std::uint8_t To8(float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }
SDL_Color ToSdl(Color c) { return {To8(c.r), To8(c.g), To8(c.b), To8(c.a)}; }
SDL_Rect SourceRect(Rect r) {
    return {static_cast<int>(std::lround(r.x)), static_cast<int>(std::lround(r.y)), static_cast<int>(std::lround(r.width)),
            static_cast<int>(std::lround(r.height))};
}

// A source rectangle in the picture's own pixels as a rectangle of the pixels it holds, which
// may be fewer (a picture kept at its drawn size).
SDL_Rect HeldRect(const Texture& t, Rect r) {
    if (t.PixelWidth() == t.Width() && t.PixelHeight() == t.Height()) return SourceRect(r);
    const float sx = static_cast<float>(t.PixelWidth()) / static_cast<float>(t.Width());
    const float sy = static_cast<float>(t.PixelHeight()) / static_cast<float>(t.Height());
    // The edges are rounded, not the size, so that neighbouring source parts still share an edge.
    // With 200 pixels held as 100, x 10 and width 21 give the edges 5 and 15.5, rounded to 16, and
    // so a width of 11.
    const int x0 = static_cast<int>(std::lround(r.x * sx)), x1 = static_cast<int>(std::lround(r.XMax() * sx));
    const int y0 = static_cast<int>(std::lround(r.y * sy)), y1 = static_cast<int>(std::lround(r.YMax() * sy));
    // A narrow part of a much reduced picture can round to nothing; one pixel is kept so that
    // there is something to copy.
    return {x0, y0, std::max(1, x1 - x0), std::max(1, y1 - y0)};
}

// The pixels of the whole picture that drawing its `source` part into w x h screen pixels needs.
void Needed(const Texture& t, Rect source, float w, float h, int& width, int& height) {
    // An empty source would divide by zero below, so the full size is asked for instead.
    if (source.width <= 0 || source.height <= 0) {
        width = t.Width();
        height = t.Height();
        return;
    }
    // A hair under a whole pixel is rounding, not a pixel more.
    width = static_cast<int>(std::ceil(static_cast<float>(t.Width()) * w / source.width - 1e-3f));
    height = static_cast<int>(std::ceil(static_cast<float>(t.Height()) * h / source.height - 1e-3f));
}

}  // namespace

namespace {

// FNV-1a: each byte is xored in and then multiplied, so the order of the bytes matters as well as
// their values. The product is meant to wrap at 64 bits.
std::uint64_t Mix(std::uint64_t h, const void* data, std::size_t bytes) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < bytes; ++i) h = (h ^ p[i]) * 0x100000001b3ull;
    return h;
}
// Hashes the value's bytes as they lie in memory, so equal values must have equal bytes; padding
// inside T would be hashed too. An array passed here keeps its array type, so sizeof covers all
// its elements.
template <typename T>
std::uint64_t Mix(std::uint64_t h, const T& value) {
    return Mix(h, &value, sizeof value);
}

// The boxes are {x0, y0, x1, y1} with the far edges excluded, so two boxes that only touch do not
// overlap.
bool Overlaps(const int a[4], const int b[4]) { return a[0] < b[2] && b[0] < a[2] && a[1] < b[3] && b[1] < a[3]; }

// How many of the last frame's draws are searched for the next draw of this one before it counts
// as new: far enough for a few draws coming or going, near enough to stay cheap.
constexpr std::size_t kLookAhead = 48;
// More separate rectangles than this are drawn as their union.
constexpr std::size_t kMaxDamage = 64;

}  // namespace

// Takes over the SDL renderer, which the destructor destroys. Blending is switched on here and is
// the state that Execute relies on and restores after an unblended fill.
Renderer::Renderer(SDL_Renderer* renderer) : renderer_(renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer_, &info) == 0) software_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    active = this;
    activeGeneration = ++generationCounter;
    clips_.reserve(16);
    commands_.reserve(1024);
    previous_.reserve(1024);
    vertices_.reserve(4096);
    indices_.reserve(4096);
    // One more than the limit, because Flush adds a rectangle first and only then merges two to
    // get back under it.
    damage_.reserve(kMaxDamage + 1);
    doomed_.reserve(64);
    vertexScratch_.reserve(256);
    indexScratch_.reserve(384);
    // Reads the output size, so that width_ and height_ can be used before the caller's first
    // BeginFrame. Its Flush returns at once, as nothing has been recorded.
    BeginFrame();
}

Renderer::~Renderer() {
    // These must go before SDL_DestroyRenderer, which frees the renderer's textures itself and
    // would leave the handles dangling. Draws still recorded are dropped, not drawn.
    for (SDL_Texture* t : doomed_) SDL_DestroyTexture(t);
    // A newer renderer may have taken over since; destroying an older one must not clear its
    // entry.
    if (active == this) {
        active = nullptr;
        activeGeneration = 0;
    }
    // Destroys every texture made on it too; Texture notices through the generation.
    SDL_DestroyRenderer(renderer_);
}

Renderer* Renderer::Active() { return active; }
std::uint64_t Renderer::ActiveGeneration() { return activeGeneration; }

// Finishes what is still recorded before anything is reset, since those draws belong to the old
// size and frame. Emptying the clip stack keeps a push without its pop from reaching into the next
// frame.
void Renderer::BeginFrame() {
    Flush();
    const int oldWidth = width_, oldHeight = height_;
    SDL_GetRendererOutputSize(renderer_, &width_, &height_);
    // The recorded bounds and flipped y positions belong to the old size, so the next Flush has to
    // draw everything.
    if (width_ != oldWidth || height_ != oldHeight) previousValid_ = false;
    ++frame_;
    again_ = false;
    stats_ = {};
    copiesPending_ = false;
    lastTexture_ = 0;
    clips_.clear();
    clippedOut_ = false;
}

// Throws away the draws recorded so far so that the same frame can be submitted again. frame_ is
// not raised, and again_ tells NativeVariant that this is a repeat. previous_ is kept: in software
// the dropped draws never reached the target, so it still describes what is there.
void Renderer::DiscardFrame() {
    again_ = true;
    commands_.clear();
    vertices_.clear();
    indices_.clear();
    if (!software_) {
        // Drawn already: cleared, so that nothing of it shows under the frame drawn again.
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
    }
    stats_ = {};
    copiesPending_ = false;
    lastTexture_ = 0;
    clips_.clear();
    clippedOut_ = false;
}

namespace {
// Red goes in the top byte and alpha in the lowest: {255, 128, 0, 255} becomes 0xff8000ff, and
// opaque white is 0xffffffff, the value that stands for no tint elsewhere.
std::uint32_t Pack(SDL_Color c) { return std::uint32_t(c.r) << 24 | std::uint32_t(c.g) << 16 | std::uint32_t(c.b) << 8 | c.a; }
SDL_Color Unpack(std::uint32_t v) {
    return {static_cast<Uint8>(v >> 24), static_cast<Uint8>(v >> 16), static_cast<Uint8>(v >> 8), static_cast<Uint8>(v)};
}
}  // namespace

// Covers the whole screen whatever clips are pushed, as Submit is told not to clip. With alpha at
// 255 and blending off it replaces the pixels, so it also wipes what earlier frames left inside a
// rectangle being repainted.
void Renderer::Clear(Color color) {
    SDL_Color c = ToSdl(color);
    c.a = 255;
    // A fill of the whole screen, unlike SDL_RenderClear, keeps to the rectangles being redrawn.
    Command command;
    command.kind = Command::Kind::Fill;
    command.blend = false;
    command.rgba = Pack(c);
    command.dst[2] = static_cast<float>(width_);
    command.dst[3] = static_cast<float>(height_);
    Submit(command, nullptr, false);
}

// The rectangle's y is its bottom edge with y pointing up, while SDL wants the top edge with y
// pointing down, so it is y + height that gets flipped.
void Renderer::FillRect(Rect screen, Color color) {
    if (clippedOut_ || color.a <= 0) return;
    Command command;
    command.kind = Command::Kind::Fill;
    command.rgba = Pack(ToSdl(color));
    const float dst[4] = {screen.x, FlipY(screen.y + screen.height), screen.width, screen.height};
    std::copy(dst, dst + 4, command.dst);
    Submit(command, nullptr);
    ++stats_.copies;
}

// Works out the pixels a draw can touch, drops it if there are none, and then executes or records
// it. A geometry command's vertices and indices must be the last ones appended, because dropping
// it cuts both buffers back to where it began.
void Renderer::Submit(Command& command, const Texture* texture, bool clipped) {
    command.clipped = clipped && !clips_.empty();
    // The clip is copied into the command, so a later PopClipRect does not change a draw that is
    // still waiting.
    if (command.clipped) command.clip = clips_.back();
    // The pixels it can touch.
    float x0 = command.dst[0], y0 = command.dst[1], x1 = x0 + command.dst[2], y1 = y0 + command.dst[3];
    if (command.kind == Command::Kind::Geometry) {
        // Starts inside out, so that the first vertex sets all four sides.
        x0 = y0 = 1e30f;
        x1 = y1 = -1e30f;
        for (std::uint32_t i = 0; i < command.vertexCount; ++i) {
            const SDL_FPoint p = vertices_[command.firstVertex + i].position;
            x0 = std::min(x0, p.x);
            y0 = std::min(y0, p.y);
            x1 = std::max(x1, p.x);
            y1 = std::max(y1, p.y);
        }
    }
    // One pixel is added on each side after rounding outwards, as a margin for how SDL rasterises
    // edges: 10.4 to 20.2 becomes 9 to 22. The result is then kept within the screen.
    int b[4] = {std::max(0, static_cast<int>(std::floor(x0)) - 1), std::max(0, static_cast<int>(std::floor(y0)) - 1),
                std::min(width_, static_cast<int>(std::ceil(x1)) + 1), std::min(height_, static_cast<int>(std::ceil(y1)) + 1)};
    if (command.clipped) {
        b[0] = std::max(b[0], command.clip.x);
        b[1] = std::max(b[1], command.clip.y);
        b[2] = std::min(b[2], command.clip.x + command.clip.w);
        b[3] = std::min(b[3], command.clip.y + command.clip.h);
    }
    if (b[2] <= b[0] || b[3] <= b[1]) {
        if (command.kind == Command::Kind::Geometry) {
            // The next geometry command takes the buffer sizes as its first positions, so the
            // dropped vertices and indices are removed.
            vertices_.resize(command.firstVertex);
            indices_.resize(command.firstIndex);
        }
        return;
    }
    command.bounds = {b[0], b[1], b[2] - b[0], b[3] - b[1]};
    // Nothing is kept on an accelerated renderer: commands_ stays empty, Flush has nothing to do,
    // and the buffers restart at zero after each geometry draw.
    if (!software_) {
        Execute(command, nullptr);
        if (command.kind == Command::Kind::Geometry) {
            vertices_.clear();
            indices_.clear();
        }
        return;
    }
    // The hash stands for everything that decides the draw's pixels, and Flush compares nothing
    // else. A new field in Command that changes the result must be mixed in here, or a change to
    // it would leave old pixels on screen.
    std::uint64_t h = 0xcbf29ce484222325ull;
    h = Mix(h, command.kind);
    h = Mix(h, command.blend);
    h = Mix(h, command.texture);
    if (texture) {
        // With the picture's Id and Version mixed in, a change in either makes the draw count as
        // new even when the SDL handle and all the rest are equal.
        h = Mix(h, texture->Id());
        h = Mix(h, texture->Version());
    }
    h = Mix(h, command.rgba);
    h = Mix(h, command.src);
    h = Mix(h, command.dst);
    h = Mix(h, command.bounds);
    if (command.clipped) h = Mix(h, command.clip);
    if (command.kind == Command::Kind::Geometry) {
        // The contents are hashed but not firstVertex or firstIndex. Those shift whenever an
        // earlier geometry draw comes or goes, which would otherwise make every later one look
        // changed.
        h = Mix(h, &vertices_[command.firstVertex], command.vertexCount * sizeof(SDL_Vertex));
        h = Mix(h, &indices_[command.firstIndex], command.indexCount * sizeof(int));
    }
    command.hash = h;
    commands_.push_back(command);
}

// Carries out one command. When within is given, drawing is limited to that rectangle as well as
// to the command's own clip, which is how Flush repaints a part of the screen.
void Renderer::Execute(const Command& c, const PixelRect* within) const {
    PixelRect clip = c.clipped ? c.clip : PixelRect{0, 0, width_, height_};
    if (within) {
        const int x0 = std::max(clip.x, within->x), y0 = std::max(clip.y, within->y);
        const int x1 = std::min(clip.x + clip.w, within->x + within->w), y1 = std::min(clip.y + clip.h, within->y + within->h);
        if (x1 <= x0 || y1 <= y0) return;
        clip = {x0, y0, x1 - x0, y1 - y0};
    }
    // The SDL clip is set only when it differs from the last one set. Code that changes SDL's clip
    // elsewhere must update appliedClip_ too, or this test would skip a call that is needed.
    if (clip.x != appliedClip_.x || clip.y != appliedClip_.y || clip.w != appliedClip_.w || clip.h != appliedClip_.h) {
        const SDL_Rect sdl{clip.x, clip.y, clip.w, clip.h};
        SDL_RenderSetClipRect(renderer_, &sdl);
        appliedClip_ = clip;
    }
    const SDL_Color color = Unpack(c.rgba);
    switch (c.kind) {
        case Command::Kind::Fill: {
            SDL_SetRenderDrawColor(renderer_, color.r, color.g, color.b, color.a);
            if (!c.blend) SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
            const SDL_FRect r{c.dst[0], c.dst[1], c.dst[2], c.dst[3]};
            SDL_RenderFillRectF(renderer_, &r);
            // The other draws count on blending being on, so the mode is put back straight away.
            if (!c.blend) SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
            break;
        }
        case Command::Kind::Copy: {
            // Tint is state on the SDL texture, not on the call. Another draw of the same texture
            // may have changed it since this one was recorded, so it is set again each time.
            SDL_SetTextureColorMod(c.texture, color.r, color.g, color.b);
            SDL_SetTextureAlphaMod(c.texture, color.a);
            const SDL_Rect src{c.src[0], c.src[1], c.src[2], c.src[3]};
            const SDL_FRect dst{c.dst[0], c.dst[1], c.dst[2], c.dst[3]};
            SDL_RenderCopyF(renderer_, c.texture, &src, &dst);
            break;
        }
        case Command::Kind::Geometry:
            if (c.texture) {
                SDL_SetTextureColorMod(c.texture, color.r, color.g, color.b);
                SDL_SetTextureAlphaMod(c.texture, color.a);
            }
            // The pointers already start at this command's own data, so its indices count from its
            // first vertex and not from the start of vertices_.
            SDL_RenderGeometry(renderer_, c.texture, &vertices_[c.firstVertex], static_cast<int>(c.vertexCount),
                               &indices_[c.firstIndex], static_cast<int>(c.indexCount));
            break;
    }
}

// Recorded commands hold raw handles, so while any are waiting the texture is kept until Flush has
// drawn them. With none recorded it is destroyed at once.
void Renderer::DestroyTexture(SDL_Texture* texture) {
    if (commands_.empty())
        SDL_DestroyTexture(texture);
    else
        doomed_.push_back(texture);
}

// With nothing recorded it returns without touching previous_, so the target and its description
// stay in step. Otherwise it finds the damage, repaints, and makes this list the one to compare
// with next time.
void Renderer::Flush() const {
    if (commands_.empty()) return;
    // Where this frame differs from the last one drawn: draws of either frame that the other
    // does not have at the same place in the order.
    damage_.clear();
    bool whole = !previousValid_;
    // Adds a rectangle, grown by one pixel on each side, to the damage. It takes in each rectangle
    // it overlaps, so that most pixels are not repainted twice: {0, 0, 10, 10} and {8, 8, 20, 20}
    // become {0, 0, 20, 20}.
    const auto addDamage = [&](const PixelRect& r) {
        if (whole) return;
        int box[4] = {r.x - 1, r.y - 1, r.x + r.w + 1, r.y + r.h + 1};
        for (std::size_t i = 0; i < damage_.size();) {
            const PixelRect& d = damage_[i];
            const int other[4] = {d.x, d.y, d.x + d.w, d.y + d.h};
            if (Overlaps(box, other)) {
                box[0] = std::min(box[0], other[0]);
                box[1] = std::min(box[1], other[1]);
                box[2] = std::max(box[2], other[2]);
                box[3] = std::max(box[3], other[3]);
                damage_[i] = damage_.back();
                damage_.pop_back();
                // The box has grown and may now overlap rectangles that were already passed, so
                // the search starts again.
                i = 0;
            } else {
                ++i;
            }
        }
        damage_.push_back({box[0], box[1], box[2] - box[0], box[3] - box[1]});
        if (damage_.size() > kMaxDamage) {
            // The two whose union adds the least area become one: small changes scattered over
            // the screen (sparkles, particles) stay small instead of covering all between them.
            std::size_t bestA = 0, bestB = 1;
            std::int64_t bestGrowth = -1;
            PixelRect bestUnion{};
            for (std::size_t a = 0; a < damage_.size(); ++a)
                for (std::size_t b = a + 1; b < damage_.size(); ++b) {
                    const PixelRect& p = damage_[a];
                    const PixelRect& q = damage_[b];
                    const int x0 = std::min(p.x, q.x), y0 = std::min(p.y, q.y);
                    const int x1 = std::max(p.x + p.w, q.x + q.w), y1 = std::max(p.y + p.h, q.y + q.h);
                    // The area the union covers beyond the two themselves: two 10 x 10 squares
                    // side by side with a gap of 5 have a union of 25 x 10, so the growth is 250 -
                    // 200 = 50.
                    const std::int64_t growth = static_cast<std::int64_t>(x1 - x0) * (y1 - y0) -
                                                static_cast<std::int64_t>(p.w) * p.h - static_cast<std::int64_t>(q.w) * q.h;
                    if (bestGrowth < 0 || growth < bestGrowth) {
                        bestGrowth = growth;
                        bestA = a;
                        bestB = b;
                        bestUnion = {x0, y0, x1 - x0, y1 - y0};
                    }
                }
            damage_[bestA] = bestUnion;
            // bestB is always above bestA, so the last entry moved here is never the union just
            // stored. If bestB is itself the last, popping simply removes it.
            damage_[bestB] = damage_.back();
            damage_.pop_back();
        }
    };
    if (!whole) {
        std::size_t j = 0;
        // Draws new since the last match (moving particles, say) stand for as many old ones
        // further on: the search reaches past them, or everything after them would look new.
        std::size_t unmatched = 0;
        // Walks both lists in order, with j as the first old draw not yet accounted for. Old A B C
        // against new A X C: A matches, X is not found and is damaged, then C is found past B, so
        // B's area is damaged too. A draw that only changed its place in the order is damaged as
        // well, since what covers what may have changed.
        for (const Command& c : commands_) {
            std::size_t found = previous_.size();
            for (std::size_t k = j; k < previous_.size() && k < j + kLookAhead + unmatched; ++k)
                if (previous_[k].hash == c.hash) {
                    found = k;
                    break;
                }
            if (found == previous_.size()) {
                addDamage(c.bounds);
                ++unmatched;
                continue;
            }
            unmatched = 0;
            // Old draws skipped over are gone from this frame, so the places where they were must
            // be repainted.
            for (; j < found; ++j) addDamage(previous_[j].bounds);
            ++j;
        }
        // Old draws left after the last match have gone too.
        for (; j < previous_.size(); ++j) addDamage(previous_[j].bounds);
    }
    std::int64_t area = 0;
    for (const PixelRect& d : damage_) area += static_cast<std::int64_t>(d.w) * d.h;
    // Above 60 percent of the screen, one pass over everything replaces the pass per rectangle. On
    // 1000 x 500 pixels the switch comes above 300000. The 64-bit sums keep the products from
    // overflowing.
    if (whole || area * 10 > static_cast<std::int64_t>(width_) * height_ * 6) {
        for (const Command& c : commands_) Execute(c, nullptr);
        pixelsRedrawn_ = static_cast<std::int64_t>(width_) * height_;
    } else {
        // Each rectangle replays, in their order, all draws whose bounds reach into it. Nothing is
        // erased beforehand: what was there disappears only under the draws replayed, which is why
        // Clear is recorded like any other fill.
        for (const PixelRect& d : damage_) {
            const int box[4] = {d.x, d.y, d.x + d.w, d.y + d.h};
            for (const Command& c : commands_) {
                const int b[4] = {c.bounds.x, c.bounds.y, c.bounds.x + c.bounds.w, c.bounds.y + c.bounds.h};
                if (Overlaps(box, b)) Execute(c, &d);
            }
        }
        pixelsRedrawn_ = area;
    }
    // Swapping lets both lists keep their memory. From here on only hash and bounds of the old
    // commands may be read, as their textures may be destroyed and their vertices are cleared just
    // below.
    std::swap(previous_, commands_);
    commands_.clear();
    for (SDL_Texture* t : doomed_) SDL_DestroyTexture(t);
    doomed_.clear();
    vertices_.clear();
    indices_.clear();
    previousValid_ = true;
}

// Moves a rectangle to whole pixels in software and leaves it alone otherwise. The edges are
// rounded, not the size, so rectangles that share an edge still meet: x 10.4 with width 5.3 ends
// at 15.7 and becomes 10 to 16. A thin one can come out with no size, which the callers test for.
void Renderer::Snap(float& x, float& y, float& w, float& h) const {
    if (!software_) return;
    const float x0 = std::round(x), y0 = std::round(y);
    w = std::round(x + w) - x0;
    h = std::round(y + h) - y0;
    x = x0;
    y = y0;
}

// Draws an unmirrored, axis-aligned picture. native must come from PrepareTexture for the same
// texture, and in software dst must have been through Snap, so that the casts to int below lose
// nothing.
void Renderer::CopyUpright(Texture& texture, SDL_Texture* native, Rect source, const SDL_FRect& dst, Color tint) {
    const SDL_Rect src = HeldRect(texture, source);
    const int w = static_cast<int>(dst.w), h = static_cast<int>(dst.h);
    const SDL_Color c = ToSdl(tint);
    const std::uint32_t tint32 = (std::uint32_t(c.r) << 24) | (std::uint32_t(c.g) << 16) | (std::uint32_t(c.b) << 8) | c.a;
    // At its own size and in plain white the picture can be copied as it is. Otherwise a copy
    // already scaled and tinted is looked for, so that SDL need not do that work on each draw.
    if (software_ && (w != src.w || h != src.h || tint32 != 0xffffffffu)) {
        if (SDL_Texture* variant = texture.NativeVariant(src.x, src.y, src.w, src.h, w, h, tint32, frame_, steadyAtOnce_, again_)) {
            Command command;
            command.kind = Command::Kind::Copy;
            command.texture = variant;
            // The tint is already in the variant's pixels; giving it again would apply it twice.
            command.rgba = 0xffffffffu;
            command.src[2] = w;
            command.src[3] = h;
            const float to[4] = {dst.x, dst.y, dst.w, dst.h};
            std::copy(to, to + 4, command.dst);
            Submit(command, &texture);
            ++stats_.copies;
            return;
        }
        // The copy may be made next frame: that frame must be drawn to show it.
        copiesPending_ = true;
        if (w * h <= kSmallPicture) {
            // SDL would stretch and tint into a temporary picture on every call; triangles need
            // none, and for a picture this small they cost less than that copy.
            const Vector2 px[4] = {{dst.x, dst.y + dst.h}, {dst.x + dst.w, dst.y + dst.h}, {dst.x + dst.w, dst.y}, {dst.x, dst.y}};
            DrawTexturedQuadPixels(texture, source, px, tint, false);
            ++stats_.copies;
            return;
        }
    }
    // The direct copy, with SDL doing any scaling and tinting. It serves accelerated renderers,
    // unchanged pictures in software, and larger ones whose variant is not there yet.
    Command command;
    command.kind = Command::Kind::Copy;
    command.texture = native;
    command.rgba = Pack(c);
    const int from[4] = {src.x, src.y, src.w, src.h};
    std::copy(from, from + 4, command.src);
    const float to[4] = {dst.x, dst.y, dst.w, dst.h};
    std::copy(to, to + 4, command.dst);
    Submit(command, &texture);
    ++stats_.copies;
}

// Gets the SDL texture to draw from, for a need of width x height pixels of the whole picture. It
// may return null, and the caller must then leave the draw out.
SDL_Texture* Renderer::PrepareTexture(Texture& texture, Color tint, int width, int height, bool turned) {
    bool pending = false;
    SDL_Texture* native = texture.NativeFor(width, height, frame_, steadyAtOnce_, turned && software_, pending);
    // A larger copy of the picture is read once it is asked for on the next frame too.
    if (pending) copiesPending_ = true;
    if (!native) return nullptr;
    const SDL_Color c = ToSdl(tint);
    // White keeps SDL on its unmodulated blitters, which are much faster in software.
    SDL_SetTextureColorMod(native, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(native, c.a);
    // Counts switches between pictures, not pictures: A, A, B, A drawn after some other picture
    // adds three.
    if (texture.Id() != lastTexture_) {
        lastTexture_ = texture.Id();
        ++stats_.textureChanges;
    }
    return native;
}

void Renderer::DrawTexture(Texture& texture, Rect source, Rect screen, Color tint, bool flipX, bool flipY) {
    // Zeros mean that the needed size is to be worked out from the drawn size.
    DrawTextureNeeding(texture, source, screen, tint, flipX, flipY, 0, 0);
}

void Renderer::DrawTextureNeeding(Texture& texture, Rect source, Rect screen, Color tint, bool flipX, bool flipY, int neededWidth,
                                  int neededHeight) {
    if (clippedOut_ || tint.a <= 0) return;
    // A negative size means mirrored. x 100 with width -30 becomes x 70 with width 30 and flipX
    // turned over, so a mirrored rectangle that is also asked to flip comes out upright.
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
    // Tested before PrepareTexture, so a picture wholly off screen is not asked for its pixels.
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
    int width = neededWidth, height = neededHeight;
    if (width <= 0 || height <= 0) Needed(texture, source, dst.w, dst.h, width, height);
    SDL_Texture* native = PrepareTexture(texture, tint, width, height);
    if (!native) return;
    CopyUpright(texture, native, source, dst, tint);
}

void Renderer::DrawTextureRotated(Texture& texture, Rect source, Rect screen, float degrees, Color tint) {
    // Too small a turn to see, so it takes the upright path, where snapping and ready-made copies
    // apply.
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
    // Turns an offset from the centre. At 90 degrees the point (hw, 0) goes to (cx, cy - hw),
    // straight up on screen, as a counter-clockwise turn should.
    const auto corner = [&](float x, float y) { return Vector2{cx + c * x + sn * y, cy - sn * x + c * y}; };
    const Vector2 px[4] = {corner(-hw, hh), corner(hw, hh), corner(hw, -hh), corner(-hw, -hh)};
    DrawTexturedQuadPixels(texture, source, px, tint);
    ++stats_.rotated;
}

// The corners must come in the order bottom-left, bottom-right, top-right, top-left of the
// picture. Only y is flipped here, so that order holds on to DrawQuadPixels.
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

// Sorts a quad into the cheapest way to draw it: a plain fill, an upright copy, a turned picture,
// or two general triangles for shapes that are not rectangles and for turned fills.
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
    // In a parallelogram the first corner plus both edges lands on the third corner, so this is
    // how far the quad is from being one. Up to 0.05 pixels is accepted, and the dot product then
    // allows about 0.06 degrees off a right angle.
    const Vector2 fourth = px[0] + e1 + e2 - px[2];
    const bool rectangle = fourth.SqrLength() < 0.05f * 0.05f && std::fabs(Vector2::Dot(e1, e2)) <= 1e-3f * len1 * len2;

    if (rectangle && !texture) {
        if (std::fabs(e1.y) <= 1e-3f * len1 && std::fabs(e2.x) <= 1e-3f * len2) {
            // FillRect takes y pointing up, so the lowest pixel row, maxY, is flipped back to
            // become the rectangle's y.
            FillRect({minX, FlipY(maxY), maxX - minX, maxY - minY}, tint);
            return;
        }
    } else if (rectangle) {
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
            int width = 0, height = 0;
            Needed(*texture, source, dst.w, dst.h, width, height);
            SDL_Texture* native = PrepareTexture(*texture, tint, width, height);
            if (!native) return;
            CopyUpright(*texture, native, source, dst, tint);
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
        // Texture coordinates are fractions of the picture's full size, not of the pixels held, so
        // they stay right when fewer are held. v0 is the top row, which is why the bottom corners
        // get v1.
        const float u0 = source.x / w, u1 = source.XMax() / w, v0 = source.y / h, v1 = source.YMax() / h;
        uv[0] = {u0, v1};
        uv[1] = {u1, v1};
        uv[2] = {u1, v0};
        uv[3] = {u0, v0};
    }
    static constexpr int quadIndices[6] = {0, 1, 2, 0, 2, 3};
    DrawGeometryPixels(texture, px, uv, 4, quadIndices, 6, tint);
}

void Renderer::DrawTexturedQuadPixels(Texture& texture, Rect source, const Vector2 px[4], Color tint, bool whole) {
    const float w = static_cast<float>(texture.Width()), h = static_cast<float>(texture.Height());
    const float u0 = source.x / w, u1 = source.XMax() / w, v0 = source.y / h, v1 = source.YMax() / h;
    const Vector2 uv[4] = {{u0, v1}, {u1, v1}, {u1, v0}, {u0, v0}};
    static constexpr int quad[6] = {0, 1, 2, 0, 2, 3};
    static constexpr int first[3] = {0, 1, 2};
    static constexpr int second[3] = {0, 2, 3};
    // The first edge alone decides: level or upright covers mirrored pictures and quarter turns.
    const bool axisAligned = std::fabs(px[0].x - px[1].x) < 1e-3f || std::fabs(px[0].y - px[1].y) < 1e-3f;
    if (software_ && axisAligned) {
        // One triangle per call: given both, SDL's software renderer takes a pair that lies along
        // the axes for a mirrored copy, which misplaces quarter turns and allocates per call.
        DrawGeometryPixels(&texture, px, uv, 4, first, 3, tint, true, whole);
        DrawGeometryPixels(&texture, px, uv, 4, second, 3, tint, true, whole);
        --stats_.geometry;
    } else {
        DrawGeometryPixels(&texture, px, uv, 4, quad, 6, tint, true, whole);
    }
    --stats_.geometry;  // counted by the caller as one turned picture
}

// The base for the textured and plain triangle draws given in pixels. It tests neither the clip
// state nor a zero tint, so its callers must have done that.
void Renderer::DrawGeometryPixels(Texture* texture, const Vector2* px, const Vector2* uv, int count, const int* indices,
                                  int indexCount, Color tint, bool turned, bool whole) {
    // Triangles sample the picture as SDL's rasteriser steps over it: a picture drawn this way
    // is held whole, so that it shows the same pixels as ever; a stand-in for one frame (a
    // stretched copy not made yet) takes the size held.
    SDL_Texture* native = nullptr;
    if (texture) {
        const bool held = !whole && texture->PixelWidth() > 0;
        const int width = held ? texture->PixelWidth() : texture->Width(), height = held ? texture->PixelHeight() : texture->Height();
        // Asked for in white because the tint goes into the vertex colours below; giving it in
        // both places would tint twice.
        if (!(native = PrepareTexture(*texture, Color::White(), width, height, turned))) return;
    }
    Command command;
    command.kind = Command::Kind::Geometry;
    command.texture = native;
    command.rgba = 0xffffffffu;
    // Taken before the vertices are appended, so that it is where this command's own data begins.
    command.firstVertex = static_cast<std::uint32_t>(vertices_.size());
    command.vertexCount = static_cast<std::uint32_t>(count);
    command.firstIndex = static_cast<std::uint32_t>(indices_.size());
    command.indexCount = static_cast<std::uint32_t>(indexCount);
    const SDL_Color c = ToSdl(tint);
    for (int i = 0; i < count; ++i)
        vertices_.push_back({{px[i].x, px[i].y}, c, texture ? SDL_FPoint{uv[i].x, uv[i].y} : SDL_FPoint{0, 0}});
    indices_.insert(indices_.end(), indices, indices + indexCount);
    Submit(command, texture);
    ++stats_.geometry;
}

void Renderer::DrawSprite(const Sprite& sprite, Rect screen, Color tint, bool flipX, bool flipY) {
    DrawTexture(sprite.GetTexture(), sprite.TextureRect(), screen, tint, flipX, flipY);
}

void Renderer::DrawSprite(const Sprite& sprite, Rect local, const Matrix4& localToScreen, Color tint) {
    DrawQuad(&sprite.GetTexture(), sprite.TextureRect(), local, localToScreen, tint);
}

// Gives the four cut lines in each direction for a picture with fixed borders: xs and ys where it
// is drawn, us and vs in the picture's own pixels. Only the drawn borders use borderScale, so a
// border of 8 at scale 2 spreads 8 picture pixels over 16.
void Renderer::SlicedGrid(const Sprite& sprite, Rect local, float borderScale, float xs[4], float ys[4], float us[4],
                          float vs[4]) const {
    const Sprite::Border b = sprite.GetBorder();
    float left = b.left * borderScale, right = b.right * borderScale;
    float bottom = b.bottom * borderScale, top = b.top * borderScale;
    const float w = std::fabs(local.width), h = std::fabs(local.height);
    // Borders too wide for the rectangle shrink together and keep their proportion: 20 and 20 in a
    // width of 30 give k = 0.75, so 15 each and no middle. The picture is still cut at the full
    // borders, so they are squeezed and not cropped.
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
    // The parts cut the picture where its borders are: it is held whole, as its parts are
    // stretched each their own way.
    Texture& texture = sprite.GetTexture();
    const int width = texture.Width(), height = texture.Height();
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            const Rect cell{xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]};
            // vs falls as j rises, so the upper line, vs[j + 1], is the source's first row and the
            // difference is a positive height.
            const Rect src{us[i], vs[j + 1], us[i + 1] - us[i], vs[j] - vs[j + 1]};
            // A missing border or a middle squeezed to nothing leaves a cell without size, in the
            // picture or on screen. Neighbouring cells share their edges, so the others still
            // meet.
            if (cell.width <= 0 || cell.height <= 0 || src.width <= 0 || src.height <= 0) continue;
            DrawTextureNeeding(texture, src, cell, tint, false, false, width, height);
        }
}

void Renderer::DrawSliced(const Sprite& sprite, Rect local, const Matrix4& m, Color tint, float borderScale) {
    if (!sprite.HasBorder()) {
        DrawSprite(sprite, local, m, tint);
        return;
    }
    // True for a positive scale and a move without turn, shear, mirroring or perspective. Other
    // matrices need the grid of triangles below.
    const bool axisAligned = std::fabs(m.At(0, 1)) < 1e-6f && std::fabs(m.At(1, 0)) < 1e-6f && std::fabs(m.At(3, 0)) < 1e-9f &&
                             std::fabs(m.At(3, 1)) < 1e-9f && m.At(0, 0) > 0 && m.At(1, 1) > 0;
    if (axisAligned) {
        // Scaled and moved only: the borders keep their screen size, scaled with the element.
        const Vector3 lo = m.MultiplyPoint({local.x, local.y, 0});
        const Vector3 hi = m.MultiplyPoint({local.XMax(), local.YMax(), 0});
        // One factor, the vertical scale, serves the borders on all four sides: a matrix scaling
        // by 3 across and 2 up doubles them all.
        DrawSliced(sprite, {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y}, tint, borderScale * m.At(1, 1));
        return;
    }
    float xs[4], ys[4], us[4], vs[4];
    SlicedGrid(sprite, local, borderScale, xs, ys, us, vs);
    // The 16 grid points are transformed once and shared by the nine cells, so the whole picture
    // is one geometry draw without seams between cells.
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
            // The cell's corners, counter-clockwise from bottom-left, in rows of four points. The
            // middle cell, i = 1 and j = 1, has a = 5, b = 6, c = 10 and d = 9. Nine cells of six
            // indices fill the 54.
            const int a = j * 4 + i, b = a + 1, c = a + 5, d = a + 4;
            const int quad[6] = {a, b, c, a, c, d};
            for (int k : quad) indices[n++] = k;
        }
    if (clippedOut_ || tint.a <= 0) return;
    DrawGeometryPixels(&sprite.GetTexture(), px, uv, 16, indices, n, tint);
}

// Draws the caller's own triangles, with y pointing up and a colour on each vertex. Indices count
// from the start of vertices. Both spans are copied, so the caller's memory need not outlive the
// call even when the draw is only recorded.
void Renderer::DrawGeometry(Texture* texture, std::span<const Vertex> vertices, std::span<const int> indices) {
    if (clippedOut_ || vertices.empty() || indices.empty()) return;
    SDL_Texture* native = nullptr;
    if (texture) {
        const int width = texture->Width(), height = texture->Height();
        // The whole picture is asked for, since the texture coordinates may reach any part of it
        // at any scale.
        if (!(native = PrepareTexture(*texture, Color::White(), width, height))) return;
    }
    Command command;
    command.kind = Command::Kind::Geometry;
    command.texture = native;
    command.rgba = 0xffffffffu;
    command.firstVertex = static_cast<std::uint32_t>(vertices_.size());
    command.vertexCount = static_cast<std::uint32_t>(vertices.size());
    command.firstIndex = static_cast<std::uint32_t>(indices_.size());
    command.indexCount = static_cast<std::uint32_t>(indices.size());
    for (const Vertex& v : vertices)
        vertices_.push_back({{v.position.x, FlipY(v.position.y)}, ToSdl(v.color), {v.uv.x, v.uv.y}});
    indices_.insert(indices_.end(), indices.begin(), indices.end());
    Submit(command, texture);
    ++stats_.geometry;
}

// Rounds outwards so that a partly covered pixel stays visible: 10.3 to 20.2 becomes 10 to 21. The
// result is cut to the clip below it on the stack, so a nested clip can only narrow what is drawn.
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
        // Clips that do not meet give a size of zero, never a negative one. It is still pushed, so
        // that the matching PopClipRect removes this entry and not its parent.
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

// The clip in force in coordinates with y pointing up, or the whole screen when none is pushed. It
// is the rounded and intersected rectangle, so it can differ from the one given to PushClipRect.
Rect Renderer::ClipRect() const {
    if (clips_.empty()) return {0, 0, static_cast<float>(width_), static_cast<float>(height_)};
    const PixelRect& r = clips_.back();
    return {static_cast<float>(r.x), FlipY(static_cast<float>(r.y + r.h)), static_cast<float>(r.w), static_cast<float>(r.h)};
}

void Renderer::ApplyClip() {
    // Each draw carries its clip to SDL when it is carried out. An empty clip draws nothing.
    clippedOut_ = !clips_.empty() && (clips_.back().w <= 0 || clips_.back().h <= 0);
}

Image Renderer::ReadPixels() const {
    // In software the frame may so far be only a list of commands; without this the pixels read
    // would be older ones.
    Flush();
    Image image(width_, height_);
    if (image.Empty()) return image;
    // Rows are packed at four bytes a pixel in the order red, green, blue, alpha. If SDL cannot
    // read them the error is logged and an empty image returned, which callers can tell by
    // Empty().
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, image.Data(), width_ * 4) != 0) {
        Log::Error(std::string("Cannot read the frame's pixels: ") + SDL_GetError());
        return {};
    }
    return image;
}

void Renderer::Present() {
    // Software draws reach the target only here or in another Flush, so this has to come before
    // the target is shown.
    Flush();
    SDL_RenderPresent(renderer_);
}

}  // namespace Velm
