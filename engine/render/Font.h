#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace Velm {

class FontFace;

// A TrueType font loaded once into memory and opened at each pixel size (and outline width, and
// emboldening) it is asked for. Sizes are pixels: the line height of a size is about 1.16 times
// the size for the default font.
class Font {
public:
    static const std::vector<std::string>& Extensions();
    static std::shared_ptr<Font> LoadFromFile(const std::filesystem::path& path);
    // The engine's built-in font (DejaVu Sans from the Debian font package, or a copy at
    // "Fonts/DejaVuSans" below the resource root). Null, with a logged error, when it is missing.
    static std::shared_ptr<Font> Default();
    static std::shared_ptr<Font> DefaultBold();

    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    const std::string& Name() const { return name_; }
    // The face at a size in pixels (clamped to 1..512), with an outline of that many pixels and
    // emboldened (for a font without a bold file), opened on first use; null on failure.
    FontFace* Face(int size, int outline = 0, bool embolden = false);
    int LineSkip(int size);
    int Ascent(int size);
    // Advance width of one line of UTF-8 text, in pixels.
    int Width(int size, std::string_view text);
    // How many characters (code points) of one line fit in maxWidth pixels.
    int Fit(int size, std::string_view text, int maxWidth);

private:
    Font() = default;

    std::string name_;
    std::vector<unsigned char> bytes_;
    std::map<std::tuple<int, int, bool>, std::unique_ptr<FontFace>> faces_;
};

}  // namespace Velm
