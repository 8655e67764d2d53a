#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace Velm {

struct Color32 {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
    constexpr bool operator==(const Color32&) const = default;
};

// A captured frame or any RGBA picture held in memory: rows from the top, 4 bytes per pixel.
class Image {
public:
    Image() = default;
    Image(int width, int height);

    int Width() const { return width_; }
    int Height() const { return height_; }
    bool Empty() const { return width_ == 0 || height_ == 0; }
    std::uint8_t* Data() { return pixels_.data(); }
    const std::uint8_t* Data() const { return pixels_.data(); }

    // Row y counted from the top. Outside the picture: transparent black.
    Color32 GetPixel(int x, int y) const;
    // A screen point: pixels from the bottom-left, as cameras and input use.
    Color32 AtScreenPoint(int x, int y) const { return GetPixel(x, height_ - 1 - y); }
    bool SavePng(const std::filesystem::path& path) const;

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint8_t> pixels_;
};

}  // namespace Velm
