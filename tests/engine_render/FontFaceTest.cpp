// The engine's own line rasteriser measures and draws every text exactly as SDL_ttf 2.20 (which
// the game's texts were drawn with before) does: same sizes, same fitting, the same pixels.
#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/render/FontFace.h"

namespace {

using Velm::FontFace;
using Velm::LinePixels;

// One font file and how it is opened. With ligatures set, the fitted count is not compared with
// SDL_ttf's, as one glyph may stand for several code points.
struct FontCase {
    const char* file;
    bool embolden;
    bool ligatures = false;
};

const FontCase kFonts[] = {
    {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", false},
    {"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", false},
    {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", true},       // emboldened by the engine
    {"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", true},  // bold already: left alone
    {"/usr/share/fonts/opentype/lobster/lobster.otf", false, true},  // CFF outlines, ligatures, kerning
};
const int kSizes[] = {9, 14, 27, 44, 100};
const int kOutlines[] = {0, 2, 3};
// Literals are split where a letter such as c, d or a follows a \x escape: the escape would
// otherwise swallow it as another hex digit.
const char* const kTexts[] = {
    "01:21", "58", "AVATAR To Wa Ty", "Level 12 \xe2\x80\x94 3 \xe2\x98\x85", "\xc3\x9cn\xc3\xaf" "c\xc3\xb6" "d\xc3\xa9 fa\xc3\xa7" "ade",
    "fi ffl office", " ", "   lead and trail  ", "a\tb", "pizza \xf0\x9f\x8d\x95 slice", "x", "jjj,,,;;;", "Wrap me: the quick brown fox jumps over the lazy dog 1234567890",
};

// Counts the bytes that do not have the form 10xxxxxx, so the three bytes e2 98 85 count as one.
// Stray continuation bytes count as nothing, which the last test relies on.
int CodePoints(std::string_view text) {
    int n = 0;
    for (const char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

// A file that cannot be opened gives an empty vector, which the comparison test reports as a
// failure instead of passing over the font.
std::vector<unsigned char> ReadFont(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class FontFaceMatchesSdlTtf : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(TTF_Init(), 0) << TTF_GetError(); }
    static void TearDownTestSuite() { TTF_Quit(); }
};

// Opens the same bytes both ways at a size, outline and style.
struct FacePair {
    // The bytes are not copied for SDL_ttf, which keeps reading them while the font is open, so
    // the vector has to outlive the pair. The 1 hands the stream over to be closed with the font.
    FacePair(const std::vector<unsigned char>& bytes, int size, int outline, bool embolden) {
        ours = FontFace::Open(bytes, size, outline, embolden);
        theirs = TTF_OpenFontRW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1, size);
        if (theirs) {
            TTF_SetFontOutline(theirs, outline);
            if (embolden) TTF_SetFontStyle(theirs, TTF_STYLE_BOLD);
        }
    }
    // Runs before TTF_Quit, because pairs are locals of a test and the library is shut down only
    // after the whole suite.
    ~FacePair() {
        if (theirs) TTF_CloseFont(theirs);
    }
    std::unique_ptr<FontFace> ours;
    TTF_Font* theirs = nullptr;
};

// Runs each font, size and outline against each text, and compares metrics first, then measured
// size, fitted counts and finally pixels.
TEST_F(FontFaceMatchesSdlTtf, MetricsSizesFitsAndPixelsAreTheSame) {
    LinePixels line;
    int compared = 0;
    for (const FontCase& font : kFonts) {
        const std::vector<unsigned char> bytes = ReadFont(font.file);
        ASSERT_FALSE(bytes.empty()) << font.file;
        for (const int size : kSizes)
            for (const int outline : kOutlines) {
                FacePair faces(bytes, size, outline, font.embolden);
                ASSERT_TRUE(faces.ours && faces.theirs) << font.file << " " << size;
                const std::string where = std::string(font.file) + " size " + std::to_string(size) + " outline " +
                                          std::to_string(outline) + (font.embolden ? " emboldened" : "");
                EXPECT_EQ(faces.ours->Ascent(), TTF_FontAscent(faces.theirs)) << where;
                EXPECT_EQ(faces.ours->Height(), TTF_FontHeight(faces.theirs)) << where;
                EXPECT_EQ(faces.ours->LineSkip(), TTF_FontLineSkip(faces.theirs)) << where;
                for (const char* text : kTexts) {
                    const std::string at = where + " text \"" + text + "\"";
                    // The start values differ between the two sides, so a call that leaves its
                    // outputs untouched cannot pass as equal.
                    int w = -1, h = -1, tw = -2, th = -2;
                    faces.ours->Measure(text, w, h);
                    ASSERT_EQ(TTF_SizeUTF8(faces.theirs, text, &tw, &th), 0);
                    EXPECT_EQ(w, tw) << at;
                    EXPECT_EQ(h, th) << at;
                    int previous = 0;
                    // The widths lie around the places where the count can change. For a text 60
                    // wide they are 1, 20, 30, 59, 60 and 65, so one pixel too few and an exact
                    // fit are both tried.
                    for (const int width : {1, tw / 3, tw / 2, tw - 1, tw, tw + 5}) {
                        int extent = 0, count = 0;
                        // A text of width 0 makes tw - 1 negative; SDL_ttf is given 0 then, while
                        // Fit gets the negative width itself.
                        ASSERT_EQ(TTF_MeasureUTF8(faces.theirs, text, std::max(0, width), &extent, &count), 0);
                        const int fit = faces.ours->Fit(text, width);
                        // SDL_ttf counts glyphs, which are code points in a font without
                        // ligatures; with them, code points are counted up to the glyph that
                        // does not fit.
                        if (!font.ligatures) {
                            EXPECT_EQ(fit, count) << at << " in " << width;
                        }
                        // More room must never fit less text. With the upper bound below, this is
                        // what holds the ligature font's counts at partial widths.
                        EXPECT_GE(fit, previous) << at << " in " << width;
                        EXPECT_LE(fit, CodePoints(text)) << at << " in " << width;
                        previous = std::max(0, fit);
                    }
                    if (tw > 0) {
                        EXPECT_EQ(faces.ours->Fit(text, tw), CodePoints(text)) << at;
                    }
                    SDL_Surface* theirs = TTF_RenderUTF8_Blended(faces.theirs, text, SDL_Color{200, 120, 40, 255});
                    // The same colour as above in one number: 200, 120 and 40 are C8, 78 and 28 in
                    // hex.
                    const bool drawn = faces.ours->Draw(text, 0xC87828u, line);
                    ASSERT_EQ(drawn, theirs != nullptr) << at;
                    // Neither side drew, which counts as agreement but leaves no pixels to
                    // compare.
                    if (!theirs) continue;
                    ASSERT_EQ(theirs->format->format, SDL_PIXELFORMAT_ARGB8888);
                    // The pixel loop indexes our buffer by the surface's size, so a mismatch has
                    // to end the test before it reads out of range.
                    ASSERT_EQ(line.width, theirs->w) << at;
                    ASSERT_EQ(line.height, theirs->h) << at;
                    int differing = 0;
                    for (int y = 0; y < theirs->h; ++y) {
                        // Surface rows are pitch bytes apart, which can be more than width * 4,
                        // while our rows follow each other without padding.
                        const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(theirs->pixels) +
                                                                                 y * theirs->pitch);
                        for (int x = 0; x < theirs->w; ++x)
                            if (row[x] != line.pixels[static_cast<std::size_t>(y) * line.width + x]) ++differing;
                    }
                    EXPECT_EQ(differing, 0) << at;
                    SDL_FreeSurface(theirs);
                    ++compared;
                }
            }
    }
    // 5 fonts, 5 sizes, 3 outlines and 13 texts make 975 cases. The bound leaves room for texts
    // neither side draws, yet fails if drawing is refused widely on both.
    EXPECT_GT(compared, 800);
}

TEST_F(FontFaceMatchesSdlTtf, EmptyAndUnreadableInputsFailCleanly) {
    const std::vector<unsigned char> junk(4096, 0x5a);
    EXPECT_EQ(FontFace::Open(junk, 20, 0, false), nullptr);
    EXPECT_EQ(FontFace::Open({}, 20, 0, false), nullptr);
    const std::vector<unsigned char> bytes = ReadFont(kFonts[0].file);
    auto face = FontFace::Open(bytes, 20, 0, false);
    ASSERT_TRUE(face);
    LinePixels line;
    int w = -1, h = -1;
    face->Measure("", w, h);
    EXPECT_EQ(w, 0);
    EXPECT_FALSE(face->Draw("", 0xffffff, line));
    EXPECT_EQ(face->Fit("abc", 0), 0);
    // A NUL ends the text, as it did for the C strings SDL_ttf took.
    int cut = 0, whole = 0;
    // The length is given because a view made from the bare literal would stop at the NUL by
    // itself and test nothing.
    face->Measure(std::string_view("ab\0cd", 5), cut, h);
    face->Measure("ab", whole, h);
    EXPECT_EQ(cut, whole);
    // Invalid UTF-8 draws replacement glyphs instead of failing, one per stray byte; what fits
    // of it is still counted in the text's own code points, never more than it has.
    EXPECT_TRUE(face->Draw("\xff\xfe ok", 0xffffff, line));
    // Eight continuation bytes with no lead byte, then two letters: ten replacement or letter
    // glyphs are drawn, but only y and f count as code points, so no width may report more than 2.
    const std::string_view stray = "\x8b\x8b\x8b\x8b\x8b\x8b\x8b\x8byf";
    face->Measure(stray, w, h);
    for (int width = 1; width < w; width += 7) EXPECT_LE(face->Fit(stray, width), 2) << width;
    EXPECT_EQ(face->Fit(stray, w), 2);
}

}  // namespace
