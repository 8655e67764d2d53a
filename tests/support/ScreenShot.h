#pragma once

#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace VelmTest {

// A picture of a whole X screen as rows of RGB from the top.
struct ScreenShot {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;

    // The screen of `display` through ImageMagick, kept at `ppm`; empty when it could not be taken.
    static ScreenShot Take(const std::string& display, const std::filesystem::path& ppm) {
        std::system(("DISPLAY=" + display + " import -window root -depth 8 '" + ppm.string() + "'").c_str());
        return Read(ppm);
    }
    // An 8-bit binary PPM; empty for anything else.
    static ScreenShot Read(const std::filesystem::path& ppm) {
        std::ifstream in(ppm, std::ios::binary);
        std::string magic;
        int maxValue = 0;
        ScreenShot shot;
        in >> magic >> shot.width >> shot.height >> maxValue;
        in.get();
        if (!in || magic != "P6" || maxValue != 255 || shot.width <= 0 || shot.height <= 0) return {};
        shot.rgb.resize(static_cast<std::size_t>(shot.width) * static_cast<std::size_t>(shot.height) * 3);
        in.read(reinterpret_cast<char*>(shot.rgb.data()), static_cast<std::streamsize>(shot.rgb.size()));
        if (!in) return {};
        return shot;
    }

    // The pixel at (x, y) as 0xRRGGBB.
    int Pixel(int x, int y) const {
        const auto i = static_cast<std::size_t>((y * width + x) * 3);
        return rgb[i] << 16 | rgb[i + 1] << 8 | rgb[i + 2];
    }
    // The mean difference per channel (0 to 255) over a square around a point.
    double DifferenceAround(const ScreenShot& other, int cx, int cy, int half) const {
        double sum = 0;
        int n = 0;
        for (int y = cy - half; y <= cy + half; ++y)
            for (int x = cx - half; x <= cx + half; ++x) {
                if (x < 0 || y < 0 || x >= width || y >= height) continue;
                for (int c = 0; c < 3; ++c) {
                    const auto i = static_cast<std::size_t>((y * width + x) * 3 + c);
                    sum += std::abs(static_cast<int>(rgb[i]) - static_cast<int>(other.rgb[i]));
                    ++n;
                }
            }
        return n ? sum / n : 0;
    }
    // False for no picture and for one of a single colour (a window before its first frame).
    bool ShowsSomething() const {
        for (std::size_t i = 3; i < rgb.size(); ++i)
            if (rgb[i] != rgb[i % 3]) return true;
        return false;
    }
};

}  // namespace VelmTest
