#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Image.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Rect;
struct SDL_FRect;
struct SDL_Vertex;

namespace Velm {

class Texture;
class Sprite;

// A vertex of custom geometry: a screen point (pixels from the bottom-left), a colour and a
// texture coordinate (0..1, v from the top of the picture).
struct Vertex {
    Vector2 position;
    Color color;
    Vector2 uv;
};

// Counts of the draw calls issued since the frame began (benchmarks and batching checks).
struct DrawStats {
    int copies = 0;     // axis-aligned pictures
    int rotated = 0;    // rotated or flipped pictures
    int geometry = 0;   // vertex lists
    int textureChanges = 0;
};

// The drawing surface of the window. Every coordinate of this interface is a screen point in
// pixels from the bottom-left corner, as cameras, input and the user interface use; the
// conversion to SDL's top-left pixels happens here. Pictures are sampled by source rectangles in
// their own pixels, rows from the top.
//
// Quads pick the cheapest SDL call that draws them exactly: an axis-aligned copy when they are
// unrotated and unmirrored, and two textured triangles otherwise (turned, mirrored, perspective,
// shear), which allocate nothing per draw.
//
// The software renderer keeps the last picture in the window between frames, so a frame costs
// what changed: its draws are recorded, compared with the last frame's in order, and carried out
// only inside the rectangles where the two differ (when the frame is presented or read). A draw
// that changed in any way (picture, tint, place, clip, order) marks its old and new rectangles.
class Renderer {
public:
    // Takes ownership of the SDL renderer; it becomes the active one.
    explicit Renderer(SDL_Renderer* renderer);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // The renderer textures upload to, and a counter that changes whenever it is replaced.
    static Renderer* Active();
    static std::uint64_t ActiveGeneration();

    SDL_Renderer* Native() const { return renderer_; }
    bool Software() const { return software_; }
    // Output size in pixels, refreshed by BeginFrame.
    int Width() const { return width_; }
    int Height() const { return height_; }

    void BeginFrame();
    // Forgets the draws made since BeginFrame, for a frame that is drawn again at once.
    void DiscardFrame();
    void Clear(Color color);
    void FillRect(Rect screen, Color color);

    // A picture into an axis-aligned screen rectangle, optionally mirrored.
    void DrawTexture(Texture& texture, Rect source, Rect screen, Color tint, bool flipX = false, bool flipY = false);
    // A picture rotated by degrees counter-clockwise about the rectangle's centre.
    void DrawTextureRotated(Texture& texture, Rect source, Rect screen, float degrees, Color tint);
    // A picture onto four screen corners: the picture's bottom-left, bottom-right, top-right,
    // top-left in that order.
    void DrawQuad(Texture* texture, Rect source, const Vector2 corners[4], Color tint);
    // The same through a matrix that maps a local rectangle to screen points (a UI element's
    // local-to-screen transform).
    void DrawQuad(Texture* texture, Rect source, Rect local, const Matrix4& localToScreen, Color tint);

    // A sprite stretched over a screen rectangle, or over a transformed local rectangle.
    void DrawSprite(const Sprite& sprite, Rect screen, Color tint, bool flipX = false, bool flipY = false);
    void DrawSprite(const Sprite& sprite, Rect local, const Matrix4& localToScreen, Color tint);
    // Nine-slice: the sprite's borders keep their size (times borderScale, which maps sprite
    // pixels to screen pixels), the edges stretch along one axis and the centre along both. When
    // the rectangle is smaller than the borders they shrink in proportion.
    void DrawSliced(const Sprite& sprite, Rect screen, Color tint, float borderScale = 1.0f);
    void DrawSliced(const Sprite& sprite, Rect local, const Matrix4& localToScreen, Color tint, float borderScale = 1.0f);

    // Triangles; indices index vertices, three per triangle. Without a texture the colours fill.
    void DrawGeometry(Texture* texture, std::span<const Vertex> vertices, std::span<const int> indices);

    // Clip rectangles nest: each push intersects with the current one.
    void PushClipRect(Rect screen);
    void PopClipRect();
    bool HasClipRect() const { return !clips_.empty(); }
    Rect ClipRect() const;

    // The pixels drawn so far this frame (read before Present).
    Image ReadPixels() const;
    void Present();
    // Destroys a texture made on this renderer once the draws recorded with it are carried out.
    void DestroyTexture(SDL_Texture* texture);
    // The next frame is drawn whole, not only where it changed (the window lost its picture).
    void InvalidateAll() { previousValid_ = false; }
    // Pixels carried out by the last presented or read frame, and whether it was drawn whole.
    std::int64_t PixelsRedrawn() const { return pixelsRedrawn_; }

    const DrawStats& Stats() const { return stats_; }
    // Software: stretched or tinted pictures are drawn from copies made at their drawn size once
    // they are steady (asked for two frames in a row); with this on, at once. For frames drawn
    // on their own, such as screenshots.
    void SetSteadyCopiesAtOnce(bool on) { steadyAtOnce_ = on; }
    // Whether this frame drew a picture whose copy is made only on the next frame.
    bool CopiesPending() const { return copiesPending_; }
    std::uint64_t FrameIndex() const { return frame_; }

private:
    struct PixelRect {
        int x, y, w, h;
    };
    struct Command {
        enum class Kind : std::uint8_t { Fill, Copy, Geometry };
        Kind kind = Kind::Fill;
        bool blend = true;
        bool clipped = false;
        SDL_Texture* texture = nullptr;
        std::uint32_t rgba = 0;  // fill colour or the texture's modulation
        int src[4] = {0, 0, 0, 0};
        float dst[4] = {0, 0, 0, 0};
        std::uint32_t firstVertex = 0, vertexCount = 0, firstIndex = 0, indexCount = 0;
        PixelRect clip{};
        PixelRect bounds{};  // pixels it can touch, within its clip and the screen
        std::uint64_t hash = 0;
    };
    // Records the draw (software) or carries it out now (hardware).
    void Submit(Command& command, const Texture* texture, bool clipped = true);
    void Execute(const Command& command, const PixelRect* within) const;
    void Flush() const;
    // Top-left pixel conversion of screen points.
    float FlipY(float screenY) const { return static_cast<float>(height_) - screenY; }
    // The SDL texture to draw with, its colour and alpha modulation set; null without one.
    // width x height: the pixels of the whole picture this draw needs (pictures read from a file
    // are held at the size their draws need).
    SDL_Texture* PrepareTexture(Texture& texture, Color tint, int width, int height, bool turned = false);
    // The software renderer truncates float rectangles; rounding both edges instead keeps
    // unscaled pictures on SDL's fast unscaled blit and adjacent pieces without gaps.
    void Snap(float& x, float& y, float& w, float& h) const;
    void CopyUpright(Texture& texture, SDL_Texture* native, Rect source, const SDL_FRect& dst, Color tint);
    // DrawTexture for a draw that needs neededWidth x neededHeight pixels of the whole picture
    // (0: what this draw itself needs).
    void DrawTextureNeeding(Texture& texture, Rect source, Rect screen, Color tint, bool flipX, bool flipY, int neededWidth,
                            int neededHeight);
    void DrawQuadPixels(Texture* texture, Rect source, const Vector2 px[4], Color tint);
    void DrawGeometryPixels(Texture* texture, const Vector2* px, const Vector2* uv, int count, const int* indices,
                            int indexCount, Color tint, bool turned = false, bool whole = true);
    // A picture onto four pixel corners (its bottom-left, bottom-right, top-right, top-left).
    // whole: the picture is held whole for it (false: a stand-in draw takes the size held).
    void DrawTexturedQuadPixels(Texture& texture, Rect source, const Vector2 px[4], Color tint, bool whole = true);
    void ApplyClip();
    void SlicedGrid(const Sprite& sprite, Rect local, float borderScale, float xs[4], float ys[4], float us[4],
                    float vs[4]) const;

    SDL_Renderer* renderer_ = nullptr;
    bool software_ = false;
    int width_ = 0;
    int height_ = 0;
    std::vector<PixelRect> clips_;
    // This frame's draws and their vertex data, and the hashes and bounds of the last frame's.
    mutable std::vector<Command> commands_;
    mutable std::vector<SDL_Vertex> vertices_;
    mutable std::vector<int> indices_;
    mutable std::vector<Command> previous_;
    mutable std::vector<PixelRect> damage_;
    mutable std::vector<SDL_Texture*> doomed_;
    mutable bool previousValid_ = false;
    mutable std::int64_t pixelsRedrawn_ = 0;
    mutable PixelRect appliedClip_{-1, -1, -1, -1};
    std::vector<SDL_Vertex> vertexScratch_;
    std::vector<int> indexScratch_;
    std::uint32_t lastTexture_ = 0;
    bool clippedOut_ = false;
    bool steadyAtOnce_ = false;
    bool copiesPending_ = false;
    bool again_ = false;  // the frame is drawn a second time (DiscardFrame)
    // Pictures up to this many drawn pixels are stretched by triangles while they have no copy.
    static constexpr int kSmallPicture = 64 * 64;
    std::uint64_t frame_ = 0;
    DrawStats stats_;
};

}  // namespace Velm
