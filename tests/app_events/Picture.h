#pragma once
// A screenshot the game saved, read back as rows of RGB from the top through ImageMagick, and
// the comparisons the scripted runs make between two of them.

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "support/ScreenShot.h"

namespace QuillmoorTest {

struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;

    // Empty when the file cannot be read or converted.
    static Picture Load(const std::filesystem::path& png) {
        const std::filesystem::path ppm = png.string() + ".ppm";
        if (std::system(("convert '" + png.string() + "' '" + ppm.string() + "'").c_str()) != 0) return {};
        VelmTest::ScreenShot shot = VelmTest::ScreenShot::Read(ppm);
        return {shot.width, shot.height, std::move(shot.rgb)};
    }

    bool Empty() const { return rgb.empty(); }
    // The pixel at (x, y) from the top left.
    std::array<int, 3> At(int x, int y) const {
        const auto i = static_cast<std::size_t>((y * width + x) * 3);
        return {rgb[i], rgb[i + 1], rgb[i + 2]};
    }
};

// Mean difference per channel over the rows [top, bottom) of two pictures of one size.
inline double BandDifference(const Picture& a, const Picture& b, int top, int bottom) {
    double sum = 0;
    std::size_t n = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < a.width * 3; ++x, ++n) {
            const auto i = static_cast<std::size_t>(y * a.width * 3 + x);
            sum += std::abs(static_cast<int>(a.rgb[i]) - static_cast<int>(b.rgb[i]));
        }
    return n ? sum / static_cast<double>(n) : 0;
}

}  // namespace QuillmoorTest
