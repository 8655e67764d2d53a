#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>

struct SDL_Surface;
struct SDL_Texture;

namespace Velm {

// Pixels kept in memory as a surface, uploaded to the active renderer on first draw. Keeping the
// surface lets pictures load before any window exists (tests, tools) and survive a renderer
// being replaced.
class Texture {
public:
    // Takes ownership of the surface; it is converted to 32-bit ARGB.
    static std::shared_ptr<Texture> FromSurface(SDL_Surface* surface);
    // rgba: width * height pixels, bytes in R, G, B, A order.
    static std::shared_ptr<Texture> FromPixels(int width, int height, const std::uint8_t* rgba);
    // A picture file through SDL_image; null (and a logged error) when it cannot be read.
    static std::shared_ptr<Texture> Load(const std::filesystem::path& path);

    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    int Width() const { return width_; }
    int Height() const { return height_; }
    // Unique per texture; draw lists sort by it to batch draws of the same picture.
    std::uint32_t Id() const { return id_; }
    SDL_Surface* Surface() const { return surface_; }
    // The texture on the active renderer, created on first use; null when there is no renderer.
    SDL_Texture* Native();
    // The same pixels sampled nearest-neighbour: the software renderer turns pictures three
    // times faster that way, where smooth sampling would cost more than it shows.
    SDL_Texture* NativeNearest();
    // Replaces the pixels (same size) and re-uploads them on next use.
    void Update(const std::uint8_t* rgba);

private:
    explicit Texture(SDL_Surface* surface);
    void Release();

    SDL_Surface* surface_ = nullptr;
    SDL_Texture* native_ = nullptr;
    SDL_Texture* nearest_ = nullptr;
    std::uint64_t generation_ = 0;  // renderer generation that owns native_
    int width_ = 0;
    int height_ = 0;
    std::uint32_t id_ = 0;
};

}  // namespace Velm
