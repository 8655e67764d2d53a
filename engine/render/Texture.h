#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

struct SDL_Surface;
struct SDL_Texture;

namespace Velm {

// Pixels kept in memory as a surface, uploaded to the active renderer on first draw. Keeping the
// surface lets pictures load before any window exists (tests, tools) and survive a renderer
// being replaced. A PNG picture loaded from a file is read only when first needed (its size
// comes from its header), and its pixels are let go once they are on the renderer: they can be
// read again from the file, so a picture never drawn costs nothing and a drawn one is held once.
class Texture {
public:
    // Takes ownership of the surface; it is converted to 32-bit ARGB.
    static std::shared_ptr<Texture> FromSurface(SDL_Surface* surface);
    // rgba: width * height pixels, bytes in R, G, B, A order.
    static std::shared_ptr<Texture> FromPixels(int width, int height, const std::uint8_t* rgba);
    // A picture file through SDL_image; null (and a logged error) when it cannot be read.
    static std::shared_ptr<Texture> Load(const std::filesystem::path& path);
    // The size of a PNG file from its header; false when it is not a PNG.
    static bool PngSize(const std::filesystem::path& path, int& width, int& height);

    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    int Width() const { return width_; }
    int Height() const { return height_; }
    // Unique per texture; draw lists sort by it to batch draws of the same picture.
    std::uint32_t Id() const { return id_; }
    // Changes whenever a texture of this picture on the renderer is made anew or goes, so that a
    // draw of it can be told from an earlier one of other pixels.
    std::uint32_t Version() const { return version_; }
    // The pixels, read from the file first when they are not in memory; null when unreadable.
    SDL_Surface* Surface();
    // Whether the pixels are in memory now.
    bool PixelsLoaded() const { return surface_ != nullptr; }
    // The texture on the active renderer, created on first use; null when there is no renderer.
    SDL_Texture* Native();
    // The same pixels sampled nearest-neighbour: the software renderer turns pictures three
    // times faster that way, where smooth sampling would cost more than it shows.
    SDL_Texture* NativeNearest();
    // For the software renderer: a part of the picture (source pixels x, y, w, h) smoothly
    // stretched to width x height and multiplied by a tint (RGBA, 0..255), once that variant is
    // asked for on two frames in a row (or twice in one). Drawn without modulation it takes
    // SDL's fast blitter, where a stretched or tinted draw would stretch into a fresh temporary
    // picture and blend pixel by pixel every time. Null while the variant is not steady yet; a
    // few are kept per picture, the least recently used go.
    // With atOnce the copy is made on the first request (a frame drawn on its own, a screenshot).
    SDL_Texture* NativeVariant(int x, int y, int w, int h, int width, int height, std::uint32_t tint, std::uint64_t frame,
                               bool atOnce = false);
    // Lets go of the memory copy of pictures read from a file once they are on the renderer;
    // the end of every drawn frame calls it.
    static void ReleaseUploadedPixels(std::uint64_t frame);
    // Replaces the pixels (same size) and re-uploads them on next use.
    void Update(const std::uint8_t* rgba);

private:
    explicit Texture(SDL_Surface* surface);
    Texture(std::filesystem::path file, int width, int height);
    void Release();
    void KeepPixelsForNow();
    SDL_Texture* MakeVariant(int x, int y, int w, int h, int width, int height, std::uint32_t tint);

    SDL_Surface* surface_ = nullptr;
    std::filesystem::path file_;  // where the pixels can be read again; empty when they cannot
    SDL_Texture* native_ = nullptr;
    SDL_Texture* nearest_ = nullptr;
    struct Scaled {
        int x, y, w, h, width, height;
        std::uint32_t tint;
        SDL_Texture* texture;
        std::uint64_t lastFrame;
    };
    std::vector<Scaled> scaled_;
    std::uint64_t generation_ = 0;  // renderer generation that owns native_
    int width_ = 0;
    int height_ = 0;
    std::uint32_t id_ = 0;
    bool queuedForRelease_ = false;
    std::uint32_t version_ = 0;
};

}  // namespace Velm
