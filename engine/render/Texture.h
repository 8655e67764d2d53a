#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "engine/render/PictureDecoder.h"

struct SDL_Surface;
struct SDL_Texture;

namespace Velm {

// Pixels kept in memory as a surface, uploaded to the active renderer on first draw. Keeping the
// surface lets pictures load before any window exists (tests, tools) and survive a renderer
// being replaced. A PNG picture loaded from a file is read only when first drawn (its size comes
// from its header), and is kept at the size that draw needs: a 1080 x 1920 background drawn into
// a 540 x 960 window holds a quarter of its pixels. Its pixels are let go once they are on the
// renderer: they can be read again from the file, so a picture never drawn costs nothing and a
// drawn one is held once, at its drawn size. Sizes, source rectangles and texture coordinates
// stay those of the file (Width, Height); only PixelWidth and PixelHeight tell what is held.
class Texture {
public:
    // Takes ownership of the surface; it is converted to 32-bit ARGB.
    static std::shared_ptr<Texture> FromSurface(SDL_Surface* surface);
    // rgba: width * height pixels, bytes in R, G, B, A order.
    static std::shared_ptr<Texture> FromPixels(int width, int height, const std::uint8_t* rgba);
    // A picture whose pixels are redrawn in place, such as a line of text that changes: it holds
    // room for capacityWidth x capacityHeight pixels (Width() and Height() report the capacity),
    // transparent until the first Redraw. Draws of it take the source rectangle {0, 0,
    // ContentWidth(), ContentHeight()}. With the software renderer, redrawing and drawing it
    // again allocates nothing once its textures exist. Null (and a logged error) for a size that
    // is not positive or too large.
    static std::shared_ptr<Texture> Canvas(int capacityWidth, int capacityHeight);
    // A picture file through SDL_image; null (and a logged error) when it cannot be read.
    static std::shared_ptr<Texture> Load(const std::filesystem::path& path);
    // The size of a PNG file from its header; false when it is not a PNG.
    static bool PngSize(const std::filesystem::path& path, int& width, int& height);

    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    int Width() const { return width_; }
    int Height() const { return height_; }
    // The size of the pixels held: the file's size shrunk to its drawn size, or Width x Height
    // for pictures made in memory; 0 while a file's pixels were never read.
    int PixelWidth() const { return pixelWidth_; }
    int PixelHeight() const { return pixelHeight_; }
    // Whether the pixels come from a file that is read when first needed.
    bool FromFile() const { return !file_.empty(); }
    // Unique per texture; draw lists sort by it to batch draws of the same picture.
    std::uint32_t Id() const { return id_; }
    // Changes whenever a texture of this picture on the renderer is made anew or goes, or a
    // canvas is redrawn, so that a draw of it can be told from an earlier one of other pixels.
    std::uint32_t Version() const { return version_; }
    // Whether it was made by Canvas.
    bool IsCanvas() const { return canvas_; }
    // A canvas: replaces its pixels with width x height ARGB8888 pixels (rows `pitch` pixels
    // apart) at the top-left. The rest of the capacity is cleared to transparent, except one
    // column right of and one row below the content, which repeat its last column and row so
    // that a filtered draw of the content's edge samples what it would at a picture's own edge.
    // Its textures on the renderer (the linear and nearest ones, its stretched and tinted copies)
    // are refilled in place, Version() changes and a visible change is marked. Redraw before the
    // draws of the frame that shows it. An empty size clears it. False, with nothing changed,
    // when it is not a canvas, the size exceeds the capacity or the pixels are missing.
    bool Redraw(const std::uint32_t* argb, int pitch, int width, int height);
    // The size of a canvas's last Redraw (0 x 0 before the first).
    int ContentWidth() const { return contentWidth_; }
    int ContentHeight() const { return contentHeight_; }
    // The pixels, read from the file first when they are not in memory; null when unreadable.
    SDL_Surface* Surface();
    // Whether the pixels are in memory now.
    bool PixelsLoaded() const { return surface_ != nullptr; }
    // The texture on the active renderer, created on first use; null when there is no renderer.
    SDL_Texture* Native();
    // The texture for a draw that needs width x height pixels of the whole picture (nearest: the
    // nearest-sampled one). A file picture never read is read at that size (at most its own); one
    // held smaller is made again at the larger size: at once while its whole pixels are kept
    // (see Tick) or with atOnce, else once a draw asks for that size on two frames in a row, and
    // until then it draws stretched (pending then says that the next frame should be drawn).
    // While decodes are deferred, a picture never read starts its decode on a worker thread and
    // gives null this time.
    SDL_Texture* NativeFor(int width, int height, std::uint64_t frame, bool atOnce, bool nearest, bool& pending);
    // While on, pictures that a draw needs and that were never read are decoded side by side on
    // worker threads, and those draws draw nothing; the frame is drawn again once they are read.
    static void DeferDecodes(bool on);
    // Decodes started on worker threads since decodes were last deferred.
    static int DeferredDecodes();
    // Counts the frames after which a picture read from a file lets go of its whole pixels: it
    // keeps them while its drawn size settles (a picture growing in, other sizes of it asked
    // for), so that each new size is a stretch and not a read of the file, and drops them once
    // no draw needed them for kSettleTicks ticks. The app ticks once per frame.
    static void Tick(std::uint64_t tick);
    static constexpr std::uint64_t kSettleTicks = 30;
    // How many pictures keep their whole pixels now.
    static int PicturesKeptWhole();
    // With this on, loading a large picture (a background, a title) starts reading it on a worker
    // thread at once, as a scene that loads it is about to show it: the first frame of that
    // scene then waits for little or nothing. One not drawn within kAheadTicks ticks of the read
    // lets go of it. Off by default: runs that draw nothing would read for nothing.
    static void SetReadLargePicturesAhead(bool on);
    static constexpr std::uint64_t kAheadTicks = 120;
    // How many pictures have a read begun ahead of their first draw.
    static int PicturesReadAhead();
    static constexpr long kLargePicture = 512 * 512;
    // Begins reading a large PNG file on a worker thread before anything loads it (the first
    // screen's backgrounds while the window opens); the Load of that file takes the read over.
    // With the size its first draw will have, the read is at that size (a copy made ahead at it
    // is read, else the file is shrunk); without, it is whole. Reads that no Load took within
    // kAheadTicks ticks are let go. False when the file is not a large PNG (nothing begun).
    static bool ReadEarly(const std::filesystem::path& path, int drawnWidth = 0, int drawnHeight = 0);
    // Lets go of every early read no Load took.
    static void ForgetEarlyReads();
    // How many early reads wait for their Load.
    static int EarlyReads();
    // The same pixels sampled nearest-neighbour: the software renderer turns pictures three
    // times faster that way, where smooth sampling would cost more than it shows.
    SDL_Texture* NativeNearest();
    // For the software renderer: a part of the picture (held pixels x, y, w, h) smoothly
    // stretched to width x height and multiplied by a tint (RGBA, 0..255), once that variant is
    // asked for on two frames in a row (or twice in one). Drawn without modulation it takes
    // SDL's fast blitter, where a stretched or tinted draw would stretch into a fresh temporary
    // picture and blend pixel by pixel every time. Null while the variant is not steady yet; a
    // few are kept per picture, the least recently used go.
    // With atOnce the copy is made on the first request (a frame drawn on its own, a screenshot).
    // A canvas's copies are made at its capacity (scaled as the copy is) and refilled in place: a
    // copy redrawn over is refilled when next asked for, and a copy asked for that does not exist
    // (the content's size changed) takes over one redrawn over, at once. Requests of the same
    // tint and scale count as the same request whatever the content's size.
    // again: the frame is being drawn a second time, and its requests were counted the first.
    SDL_Texture* NativeVariant(int x, int y, int w, int h, int width, int height, std::uint32_t tint, std::uint64_t frame,
                               bool atOnce = false, bool again = false);
    // Lets go of the memory copy of pictures read from a file once they are on the renderer;
    // the end of every drawn frame calls it.
    static void ReleaseUploadedPixels(std::uint64_t frame);
    // Every drawn frame draws everything on screen, so what no frame drew for a while is not on
    // screen: copies at other sizes not drawn for kUnusedCopyFrames drawn frames go, and a
    // picture read from a file and not drawn for kUnusedFrames lets go of everything it holds
    // (it is read again at its next draw). The end of every drawn frame calls it.
    static void ReleaseUnused(std::uint64_t frame);
    static constexpr std::uint64_t kUnusedCopyFrames = 30;
    // 15 s of drawn frames: longer than an idle customer's pause between blinks (5 to 11 s), so
    // that the frames of an animation that comes back are not read again each time.
    static constexpr std::uint64_t kUnusedFrames = 900;
    // Bytes of pixels on the renderer for all pictures (textures, nearest and stretched copies).
    static std::int64_t BytesOnRenderer();
    // Replaces the pixels (same size) and re-uploads them on next use.
    void Update(const std::uint8_t* rgba);

private:
    explicit Texture(SDL_Surface* surface);
    Texture(std::filesystem::path file, int width, int height);
    // The pixels held, reading the file first when they are not in memory: at the size held, or
    // at width x height when nothing was ever read (0: the file's own size).
    SDL_Surface* Pixels(int width, int height);
    // The file's pixels whole: kept ones, the held ones when held whole, or read (and kept).
    SDL_Surface* Whole();
    void KeepWhole(SDL_Surface* whole);
    void DropWhole(bool free);
    void StopReadingAhead();
    void ListOnRenderer();
    void Grow(int width, int height, std::uint64_t frame, bool atOnce, bool& pending);
    void Release();
    void KeepPixelsForNow();
    struct Scaled;
    // Makes the copy s asks for (s.texture, its size and the pixels it was made from).
    void MakeVariant(Scaled& s);
    // A canvas's copy made again in its texture from the pixels now held; false (the texture
    // gone) when that fails.
    bool Refill(Scaled& s);
    // The canvas copy that a request for width x height pixels of w x h tinted by tint takes
    // over: one redrawn over that fits, preferably of the same tint and scale; -1 for none.
    int StaleCopy(int w, int h, int width, int height, std::uint32_t tint) const;
    // Whether a canvas's copy s and a request for width x height pixels of w x h tinted by tint
    // are the same draw of contents of other sizes: the same tint and scale.
    static bool SameDraw(const Scaled& s, int w, int h, int width, int height, std::uint32_t tint);
    // The held pixels x, y, w, h copied or smoothly stretched into the top-left width x height
    // pixels of out.
    bool Stretch(int x, int y, int w, int h, SDL_Surface* out, int width, int height);

    SDL_Surface* surface_ = nullptr;
    SDL_Surface* source_ = nullptr;  // the file's pixels whole while the drawn size settles
    std::uint64_t sourceUsed_ = 0;
    std::uint64_t aheadSince_ = 0;  // when a read ahead of any draw began
    std::uint64_t lastDrawn_ = 0;   // the drawn frame that last asked for it
    bool onRenderer_ = false;       // listed among the pictures with textures on the renderer
    std::filesystem::path file_;  // where the pixels can be read again; empty when they cannot
    SDL_Texture* native_ = nullptr;
    SDL_Texture* nearest_ = nullptr;
    struct Scaled {
        int x, y, w, h, width, height;
        std::uint32_t tint;
        SDL_Texture* texture;
        std::uint64_t lastFrame;
        int textureWidth = 0, textureHeight = 0;  // the texture's own size, at least width x height
        std::uint32_t redraw = 0;                  // the canvas redraw its pixels come from
        // Made the copy of another part (a canvas's content of another size).
        void Aim(int toX, int toY, int toW, int toH, int toWidth, int toHeight) {
            x = toX;
            y = toY;
            w = toW;
            h = toH;
            width = toWidth;
            height = toHeight;
        }
    };
    std::vector<Scaled> scaled_;
    std::uint64_t generation_ = 0;  // renderer generation that owns native_
    int width_ = 0;
    int height_ = 0;
    int pixelWidth_ = 0;
    int pixelHeight_ = 0;
    // A decode on a worker thread, not taken yet.
    std::shared_ptr<PictureDecoder::Job> decoding_;
    // A larger size asked for, and on which frame: read at it once asked for again.
    int growWidth_ = 0;
    int growHeight_ = 0;
    std::uint64_t growFrame_ = 0;
    std::uint32_t id_ = 0;
    bool queuedForRelease_ = false;
    std::uint32_t version_ = 0;
    bool canvas_ = false;
    std::uint32_t redraws_ = 0;
    int contentWidth_ = 0;
    int contentHeight_ = 0;
    // What the last Redraw wrote besides transparent pixels: the content and its edge.
    int writtenWidth_ = 0;
    int writtenHeight_ = 0;
};

}  // namespace Velm
