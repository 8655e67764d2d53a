/*
 * Lays out one line of UTF-8 text with HarfBuzz, measures it and draws it with FreeType, for one
 * font at one pixel size. Measure, Fit and Draw all start with Shape, which refills buffer_ and
 * placed_, so what those hold lasts only until the next call. Shape needs just the glyph boxes
 * that Metrics caches; Draw then has Drawn add the rendered coverage to the same cache entries.
 * Both load into the face's single glyph slot, so they copy what they need before the next load.
 * Positions stay in 26.6 fixed point until a glyph is placed on a whole pixel.
 */
#include "engine/render/FontFace.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H
#include <hb-ft.h>
#include <hb.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/core/Log.h"

namespace Velm {

namespace {

// 26.6 fixed point to whole pixels, as SDL_ttf rounds them.
int Floor26(long x) { return static_cast<int>((x & -64) / 64); }
// Adding 63 lifts any fraction past the next multiple of 64: 64 stays 1 pixel, 65 becomes 2.
int Ceil26(long x) { return Floor26(x + 63); }

// Metrics, Drawn and the shaper share these flags; if they differed, boxes and advances would no
// longer match the drawn glyphs.
constexpr FT_Int32 kLoadFlags = FT_LOAD_DEFAULT | FT_LOAD_TARGET_NORMAL;

// One FreeType library for the process; it stays until exit, as faces of static fonts close late.
FT_Library Library() {
    // Initialised on the first call only, so a failed start is remembered as null and not tried
    // again.
    static FT_Library library = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0) {
            Log::Error("Cannot start FreeType");
            return static_cast<FT_Library>(nullptr);
        }
        return l;
    }();
    return library;
}

// A Unicode character map when the font has one (a UCS-4 one first).
void PickUnicodeMap(FT_Face face) {
    // The second loop runs only when the first found nothing, and takes the first match in the
    // font's own order. With no match, the map FreeType selected on opening stays.
    FT_CharMap found = nullptr;
    for (int i = 0; i < face->num_charmaps && !found; ++i)
        if (face->charmaps[i]->platform_id == 3 && face->charmaps[i]->encoding_id == 10) found = face->charmaps[i];
    for (int i = 0; i < face->num_charmaps && !found; ++i) {
        const FT_CharMap c = face->charmaps[i];
        if ((c->platform_id == 3 && (c->encoding_id == 1 || c->encoding_id == 0)) || (c->platform_id == 2 && c->encoding_id == 1) ||
            c->platform_id == 0)
            found = c;
    }
    if (found) FT_Set_Charmap(face, found);
}

// Coverage of one bitmap row in 0..255, whatever depth FreeType gave it in.
void CoverageRow(const FT_Bitmap& bitmap, const unsigned char* src, std::uint8_t* dst) {
    const unsigned width = bitmap.width;
    switch (bitmap.pixel_mode) {
        case FT_PIXEL_MODE_MONO:
            // The leftmost pixel is the highest bit: pixel 10 is read from byte 1 with mask 0x20.
            for (unsigned k = 0; k < width; ++k) dst[k] = (src[k / 8] & (0x80 >> (k % 8))) ? 255 : 0;
            break;
        case FT_PIXEL_MODE_GRAY2:
            for (unsigned k = 0; k < width; ++k) {
                const unsigned v = (static_cast<unsigned>(src[k / 4] << (2 * (k % 4))) & 0xA0) >> 6;
                dst[k] = v ? static_cast<std::uint8_t>(256 * v / 3 - 1) : 0;
            }
            break;
        case FT_PIXEL_MODE_GRAY4:
            for (unsigned k = 0; k < width; ++k) {
                // The left pixel is the high nibble. A byte 0x3F gives 3 and 15, which become 50
                // and 255; zero is handled apart because the formula would give -1.
                const unsigned v = (static_cast<unsigned>(src[k / 2] << (4 * (k % 2))) & 0xF0) >> 4;
                dst[k] = v ? static_cast<std::uint8_t>(256 * v / 15 - 1) : 0;
            }
            break;
        case FT_PIXEL_MODE_BGRA:
            // A colour glyph draws as its coverage: the engine's texts are one colour.
            for (unsigned k = 0; k < width; ++k) dst[k] = src[4 * k + 3];
            break;
        default:
            std::memcpy(dst, src, width);
            break;
    }
}

}  // namespace

// Each early return drops the half-built face, and the destructor releases whatever was already
// set.
std::unique_ptr<FontFace> FontFace::Open(const std::vector<unsigned char>& bytes, int size, int outline, bool embolden) {
    FT_Library library = Library();
    if (!library || bytes.empty()) return nullptr;
    auto face = std::unique_ptr<FontFace>(new FontFace());
    face->bytes_ = &bytes;
    // FreeType reads from these bytes for as long as the face is open and makes no copy.
    if (FT_New_Memory_Face(library, bytes.data(), static_cast<FT_Long>(bytes.size()), 0, &face->face_) != 0) {
        face->face_ = nullptr;
        Log::Error("Not a font FreeType can read");
        return nullptr;
    }
    FT_Face f = face->face_;
    PickUnicodeMap(f);
    if (FT_IS_SCALABLE(f)) {
        // A resolution of 0 means 72 dpi, where a point is a pixel, so the size times 64 is the
        // pixel size in 26.6. The width of 0 means the same as the height.
        if (FT_Set_Char_Size(f, 0, static_cast<FT_F26Dot6>(size) * 64, 0, 0) != 0) {
            Log::Error("Cannot size the font at " + std::to_string(size) + " pixels");
            return nullptr;
        }
        // Takes font units to 26.6 pixels. With 2048 units per em at size 16 it is one half: an
        // ascender of 1900 gives 950, which rounds up to 15 pixels. The descender is normally
        // negative, so subtracting it adds its depth to the height.
        const FT_Fixed scale = f->size->metrics.y_scale;
        face->ascent_ = Ceil26(FT_MulFix(f->ascender, scale));
        face->height_ = Ceil26(FT_MulFix(f->ascender - f->descender, scale));
        face->lineSkip_ = Ceil26(FT_MulFix(f->height, scale));
    } else {
        // A bitmap font: the size picks one of its strikes.
        if (f->num_fixed_sizes <= 0 || FT_Select_Size(f, std::clamp(size, 0, f->num_fixed_sizes - 1)) != 0) {
            Log::Error("The font has no size to pick");
            return nullptr;
        }
        // The size served as an index here, not a height: 16 in a font with three strikes picks
        // the last. Strike metrics are already 26.6 pixels and need no scale.
        face->ascent_ = Ceil26(f->size->metrics.ascender);
        face->height_ = Ceil26(f->size->metrics.height);
        face->lineSkip_ = Ceil26(f->size->metrics.height);
    }
    face->outline_ = std::max(0, outline);
    // A face that is bold already is not emboldened again.
    if (embolden && !(f->style_flags & FT_STYLE_FLAG_BOLD)) face->overhang_ = f->size->metrics.y_ppem / 10;
    // Comes after the sizing because HarfBuzz takes its scale from the face. Without a destroy
    // callback the face stays ours to close.
    face->shaper_ = hb_ft_font_create(f, nullptr);
    face->buffer_ = hb_buffer_create();
    if (!face->shaper_ || !hb_buffer_allocation_successful(face->buffer_)) {
        Log::Error("Cannot start shaping text");
        return nullptr;
    }
    // Advances as the glyphs are drawn: hinted the same way.
    hb_ft_font_set_load_flags(face->shaper_, kLoadFlags);
    // Refreshes what HarfBuzz holds from the face; a later change of the face's size would need
    // this call again.
    hb_ft_font_changed(face->shaper_);
    face->placed_.reserve(64);
    return face;
}

// The shaper refers to the face, so the face closes last. Members are null when Open stopped
// early.
FontFace::~FontFace() {
    if (buffer_) hb_buffer_destroy(buffer_);
    if (shaper_) hb_font_destroy(shaper_);
    if (face_) FT_Done_Face(face_);
}

// Takes a glyph index, not a code point. The returned pointer stays valid as the cache grows,
// since an unordered_map does not move its elements. A failed load is not cached and is tried
// again next time.
FontFace::Glyph* FontFace::Metrics(unsigned index) {
    if (auto it = glyphs_.find(index); it != glyphs_.end()) return &it->second;
    if (FT_Load_Glyph(face_, index, kLoadFlags) != 0) return nullptr;
    const FT_GlyphSlot slot = face_->glyph;
    Glyph g;
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    g.rows = static_cast<int>(slot->bitmap.rows);
    g.width = static_cast<int>(slot->bitmap.width);
    if (g.left == 0 && g.top == 0 && g.rows == 0 && g.width == 0) {
        // Older FreeType leaves the box of an outline empty until it is rendered.
        const FT_Glyph_Metrics& m = slot->metrics;
        // The left edge rounds down and the right edge up, to cover partly touched pixels: a
        // bearing of 90 and a width of 500 span pixels 1 to 10, so 9 wide.
        const int minx = Floor26(m.horiBearingX), maxx = Ceil26(m.horiBearingX + m.width);
        const int maxy = Floor26(m.horiBearingY), miny = maxy - Ceil26(m.height);
        g.left = minx;
        g.top = maxy;
        g.rows = maxy - miny;
        g.width = maxx - minx;
    }
    // Leaves room for the smear Drawn applies. The overhang is a tenth of the pixel size rounded
    // down: 2 at 24 pixels, 0 below 10. Advances are not widened.
    g.width += overhang_;
    return &glyphs_.emplace(index, std::move(g)).first->second;
}

// Adds the picture to the entry Metrics made and leaves its measuring box alone, so a line
// measures the same before and after drawing. The drawn flag is set last, so a failed attempt is
// repeated on the next call.
FontFace::Glyph* FontFace::Drawn(unsigned index) {
    Glyph* g = Metrics(index);
    if (!g || g->drawn) return g;
    if (FT_Load_Glyph(face_, index, kLoadFlags | FT_LOAD_COLOR) != 0) return nullptr;
    const FT_GlyphSlot slot = face_->glyph;
    FT_Glyph stroked = nullptr;
    const FT_Bitmap* bitmap = nullptr;
    if ((outline_ > 0 && slot->format == FT_GLYPH_FORMAT_OUTLINE) || slot->format == FT_GLYPH_FORMAT_BITMAP) {
        // Takes a copy apart from the slot, which this function must free on each path from here
        // on.
        if (FT_Get_Glyph(slot, &stroked) != 0) return nullptr;
        if (outline_ > 0) {
            FT_Stroker stroker = nullptr;
            if (FT_Stroker_New(Library(), &stroker) != 0) {
                FT_Done_Glyph(stroked);
                return nullptr;
            }
            // The radius is 26.6 pixels: an outline of 2 gives 128 and reaches 2 pixels to either
            // side of the contour, which is why Shape adds twice the outline.
            FT_Stroker_Set(stroker, outline_ * 64, FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);
            FT_Glyph_Stroke(&stroked, stroker, 1);
            FT_Stroker_Done(stroker);
        }
        // On success the bitmap glyph replaces the old one, which is freed; on failure the old one
        // is still ours to free.
        if (FT_Glyph_To_Bitmap(&stroked, FT_RENDER_MODE_NORMAL, nullptr, 1) != 0) {
            FT_Done_Glyph(stroked);
            return nullptr;
        }
        const auto* bg = reinterpret_cast<FT_BitmapGlyph>(stroked);
        bitmap = &bg->bitmap;
        g->imageLeft = bg->left;
        g->imageTop = bg->top;
    } else {
        if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return nullptr;
        bitmap = &slot->bitmap;
        g->imageLeft = slot->bitmap_left;
        g->imageTop = slot->bitmap_top;
    }
    const int sourceWidth = static_cast<int>(bitmap->width);
    g->imageWidth = sourceWidth;
    // A glyph without columns, such as a space, gets no rows either, so the overhang added next
    // creates no pixels for it.
    g->imageRows = sourceWidth == 0 ? 0 : static_cast<int>(bitmap->rows);
    g->imageWidth += overhang_;
    // Zero filling matters: CoverageRow writes only the source columns, and the overhang columns
    // on the right must start empty for the smear.
    g->coverage.assign(static_cast<std::size_t>(g->imageWidth) * static_cast<std::size_t>(g->imageRows), 0);
    for (int row = 0; row < g->imageRows; ++row)
        CoverageRow(*bitmap, bitmap->buffer + static_cast<std::ptrdiff_t>(row) * bitmap->pitch,
                    g->coverage.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(g->imageWidth));
    // Emboldening smears each row right by the overhang, adding and clamping coverage.
    for (int row = 0; row < g->imageRows && overhang_ > 0; ++row) {
        // Going right to left, each pixel adds its left neighbour's value from before this pass.
        // With an overhang of 1, the row 100 200 0 becomes 100 255 200.
        std::uint8_t* p = g->coverage.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(g->imageWidth);
        for (int pass = 0; pass < overhang_; ++pass)
            for (int col = g->imageWidth - 1; col > 0; --col) p[col] = static_cast<std::uint8_t>(std::min(255, p[col] + p[col - 1]));
    }
    // Freed only now, because bitmap points into it until the rows are copied.
    if (stroked) FT_Done_Glyph(stroked);
    g->drawn = true;
    return g;
}

// Fills buffer_, placed_ and the extent. With a positive maxWidth it stops at the first glyph that
// reaches the limit, so the extent then covers only the glyphs walked. False means a glyph could
// not be loaded, and the extent is left untouched.
bool FontFace::Shape(std::string_view text, int maxWidth, Extent& extent) {
    // The text ends at a NUL, as it would for a C string.
    if (const std::size_t nul = text.find('\0'); nul != std::string_view::npos) text = text.substr(0, nul);
    // Clearing keeps the buffer's memory but resets direction and script, so both are set again
    // for each line.
    hb_buffer_clear_contents(buffer_);
    hb_buffer_set_direction(buffer_, HB_DIRECTION_LTR);
    hb_buffer_set_script(buffer_, HB_SCRIPT_UNKNOWN);
    hb_buffer_add_utf8(buffer_, text.data(), static_cast<int>(text.size()), 0, static_cast<int>(text.size()));
    hb_shape(shaper_, buffer_, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer_, &count);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer_, &count);

    placed_.clear();
    int x = 0, y = 0;
    // The box starts with the pen's origin and the font's full height, so low letters do not make
    // a shorter line.
    int minx = 0, maxx = 0, miny = 0, maxy = height_;
    int fitted = 0;
    for (unsigned i = 0; i < count; ++i) {
        // After shaping, codepoint holds a glyph index.
        const Glyph* g = Metrics(info[i].codepoint);
        if (!g) return false;
        // HarfBuzz counts y offsets upwards and the picture counts rows downwards, hence the
        // subtraction. The baseline lies ascent_ pixels down.
        const int px = x + pos[i].x_offset, py = y + ascent_ * 64 - pos[i].y_offset;
        x += pos[i].x_advance;
        y += pos[i].y_advance;
        placed_.push_back({info[i].codepoint, px, py});
        const int left = Floor26(px) + g->left, top = Floor26(py) - g->top;
        minx = std::min(minx, left);
        maxx = std::max(maxx, left + g->width);
        miny = std::min(miny, top);
        maxy = std::max(maxy, top + g->rows);
        if (maxWidth > 0) {
            // An exact fit counts, then ends the walk. For a limit of 20, widths of 8, 15, 20 give
            // three fitted glyphs and 8, 17, 26 give two, so fitted is also the index of the first
            // glyph left out.
            const int width = std::max(maxx, Floor26(x)) - minx + 2 * outline_;
            if (width <= maxWidth) ++fitted;
            if (width >= maxWidth) break;
        }
    }
    // A line of spaces is as wide as its advance.
    maxx = std::max(maxx, Floor26(x));
    // Moves the leftmost pixel to column 0: with a glyph reaching 2 pixels left of the origin and
    // an outline of 1, the start is 3.
    extent.xStart = (minx < 0 ? -minx : 0) + outline_;
    extent.yStart = (miny < 0 ? -miny : 0) + outline_;
    extent.width = maxx - minx;
    // A line without width stays at 0 even with an outline, which makes Draw return false.
    if (extent.width != 0) extent.width += 2 * outline_;
    extent.height = maxy - miny + 2 * outline_;
    extent.fitted = fitted;
    // Meaningful only with a positive maxWidth, as fitted stays 0 otherwise.
    extent.allFit = static_cast<unsigned>(fitted) == count;
    return true;
}

void FontFace::Measure(std::string_view text, int& width, int& height) {
    Extent e;
    if (!Shape(text, 0, e)) e = {};
    width = e.width;
    height = e.height;
}

int FontFace::Fit(std::string_view text, int maxWidth) {
    if (maxWidth <= 0) return 0;
    Extent e;
    if (!Shape(text, maxWidth, e)) return 0;
    // The code points before the first glyph that does not fit: a glyph may stand for several
    // (a ligature, a letter composed with its accent) or for a single stray byte.
    std::size_t end = std::min(text.find('\0'), text.size());
    if (!e.allFit) {
        unsigned count = 0;
        const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer_, &count);
        // The cluster is the byte offset of the text a glyph came from. Glyphs of one cluster
        // share it, so a cluster cut by the limit is left out whole.
        end = std::min<std::size_t>(end, info[e.fitted].cluster);
    }
    // Continuation bytes (10xxxxxx) are skipped: a two-byte letter followed by one ASCII letter
    // counts as 2.
    int chars = 0;
    for (const char c : text.substr(0, end))
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++chars;
    return chars;
}

// When a glyph cannot be drawn this returns false with out already resized and partly filled.
bool FontFace::Draw(std::string_view text, std::uint32_t rgb, LinePixels& out) {
    Extent e;
    if (!Shape(text, 0, e) || e.width <= 0 || e.height <= 0) return false;
    out.width = e.width;
    out.height = e.height;
    const std::size_t total = static_cast<std::size_t>(e.width) * static_cast<std::size_t>(e.height);
    // The vector only grows, so it may hold more than this line; width and height tell which
    // pixels count.
    if (out.pixels.size() < total) out.pixels.resize(total);
    // Every pixel carries the colour; the glyphs only set alpha, overlapping ones combined by OR.
    std::fill_n(out.pixels.begin(), total, rgb & 0xffffffu);
    for (const Placed& p : placed_) {
        const Glyph* g = Drawn(p.index);
        if (!g) return false;
        int x = e.xStart + Floor26(p.x) + g->imageLeft;
        int y = e.yStart + Floor26(p.y) - g->imageTop;
        int skipX = 0, skipY = 0, w = g->imageWidth, h = g->imageRows;
        // Cuts off what lies left of the picture: x of -2 and w of 10 become a skip of 2, a width
        // of 8 and x of 0. x must be zeroed last, as the other two read it.
        if (x < 0) skipX = -x, w += x, x = 0;
        if (y < 0) skipY = -y, h += y, y = 0;
        w = std::min(w, e.width - x);
        h = std::min(h, e.height - y);
        if (w <= 0 || h <= 0) continue;
        for (int row = 0; row < h; ++row) {
            const std::uint8_t* src =
                g->coverage.data() + static_cast<std::size_t>(row + skipY) * static_cast<std::size_t>(g->imageWidth) + skipX;
            std::uint32_t* dst = out.pixels.data() + static_cast<std::size_t>(y + row) * static_cast<std::size_t>(e.width) + x;
            // The fill left the top byte 0, and OR cannot carry: coverage 0x80 over 0x40 gives
            // 0xC0.
            for (int col = 0; col < w; ++col) dst[col] |= static_cast<std::uint32_t>(src[col]) << 24;
        }
    }
    return true;
}

}  // namespace Velm
