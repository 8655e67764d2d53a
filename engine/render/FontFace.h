#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

typedef struct FT_FaceRec_* FT_Face;
typedef struct hb_font_t hb_font_t;
typedef struct hb_buffer_t hb_buffer_t;

namespace Velm {

// One line's pixels: ARGB8888, `width` pixels per row, the text's colour everywhere and the
// glyphs' coverage in alpha. Its storage is kept from line to line.
struct LinePixels {
    std::vector<std::uint32_t> pixels;
    int width = 0;
    int height = 0;
};

// A font opened at one pixel size, with an optional outline (the glyphs stroked that many pixels
// wide) and an optional emboldening of a font that has no bold file. It shapes a line with
// HarfBuzz, measures it and draws it into LinePixels, placing and covering pixels the way SDL_ttf
// 2.20 does (so texts look and measure as they always have), but keeps every glyph it has drawn
// and its shaping buffer: once a text's glyphs have been seen, measuring and drawing it again
// allocates nothing.
class FontFace {
public:
    // A face of the font file's bytes, which must outlive it; null (and a logged error) when the
    // bytes are not a font FreeType can size.
    static std::unique_ptr<FontFace> Open(const std::vector<unsigned char>& bytes, int size, int outline, bool embolden);
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    // The ascent of the line's picture: an outline adds its width above and below.
    int Ascent() const { return ascent_ + 2 * outline_; }
    int Height() const { return height_; }
    int LineSkip() const { return lineSkip_; }
    int Outline() const { return outline_; }

    // The size of the line's picture (0 x 0 for an empty text, a width of 0 for one that draws
    // nothing).
    void Measure(std::string_view text, int& width, int& height);
    // How many code points of the line fit in maxWidth pixels (all of them when the whole line
    // fits; 0 for a width of 0 or less), counted up to the first glyph that does not fit.
    int Fit(std::string_view text, int maxWidth);
    // Draws the line in the colour (0xRRGGBB) into out; false when it has no width.
    bool Draw(std::string_view text, std::uint32_t rgb, LinePixels& out);

private:
    struct Glyph {
        // The box of the glyph's outline, as the line's size is measured from it.
        int left = 0, top = 0, width = 0, rows = 0;
        // The rendered coverage and where it goes relative to the pen (drawn on first use).
        bool drawn = false;
        int imageLeft = 0, imageTop = 0, imageWidth = 0, imageRows = 0;
        std::vector<std::uint8_t> coverage;
    };
    struct Placed {
        unsigned index;
        int x, y;  // 26.6 pixels
    };
    // The line's extent after shaping it into placed_ (fit counts glyphs up to maxWidth when > 0).
    struct Extent {
        int width = 0, height = 0, xStart = 0, yStart = 0, fitted = 0;
        bool allFit = false;
    };

    FontFace() = default;
    bool Shape(std::string_view text, int maxWidth, Extent& extent);
    Glyph* Metrics(unsigned index);
    Glyph* Drawn(unsigned index);

    std::vector<unsigned char> const* bytes_ = nullptr;
    FT_Face face_ = nullptr;
    hb_font_t* shaper_ = nullptr;
    hb_buffer_t* buffer_ = nullptr;
    int ascent_ = 0, height_ = 0, lineSkip_ = 0;
    int outline_ = 0;
    int overhang_ = 0;  // emboldening: pixels each glyph is widened by
    std::unordered_map<unsigned, Glyph> glyphs_;
    std::vector<Placed> placed_;
};

}  // namespace Velm
