// Texts drawn from outside (players' names on the leaderboard, store titles): any bytes at any
// size, outline and emboldening measure, fit and draw without faulting, and a drawn line is the
// size it measured, in its colour throughout. The first byte picks the size, the second the
// outline, emboldening and bold file; the rest is the text.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/render/FontFace.h"
#include "fuzz/support/FuzzCheck.h"
#include "fuzz/support/FuzzEnvironment.h"

namespace {

std::vector<unsigned char> ReadFont(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

const std::vector<unsigned char>& Regular() {
    static const std::vector<unsigned char> bytes = ReadFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    return bytes;
}
const std::vector<unsigned char>& Bold() {
    static const std::vector<unsigned char> bytes = ReadFont("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
    return bytes;
}

int CodePoints(std::string_view text) {
    int n = 0;
    for (const char c : text.substr(0, text.find('\0')))
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    QuillmoorFuzz::PrepareProcess();
    QUILLMOOR_FUZZ_CHECK(!Regular().empty() && !Bold().empty(), "the DejaVu fonts are installed");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const int pixels = 1 + data[0] % 96;
    const int outline = data[1] % 4;
    const bool embolden = (data[1] & 4) != 0;
    const std::string_view text = QuillmoorFuzz::Text(data + 2, size - 2);
    const std::unique_ptr<Velm::FontFace> face = Velm::FontFace::Open((data[1] & 8) ? Bold() : Regular(), pixels, outline, embolden);
    QUILLMOOR_FUZZ_CHECK(face != nullptr, "the font opens at every size");

    int width = -1, height = -1;
    face->Measure(text, width, height);
    QUILLMOOR_FUZZ_CHECK(width >= 0 && height >= 0, "a size is never negative");
    static Velm::LinePixels line;
    constexpr std::uint32_t kColour = 0x3366cc;
    const bool drawn = face->Draw(text, kColour, line);
    QUILLMOOR_FUZZ_CHECK(drawn == (width > 0 && height > 0), "a line with a size draws, one without does not");
    if (drawn) {
        QUILLMOOR_FUZZ_CHECK(line.width == width && line.height == height, "the picture is the size measured");
        for (std::size_t i = 0; i < static_cast<std::size_t>(width) * static_cast<std::size_t>(height); ++i)
            QUILLMOOR_FUZZ_CHECK((line.pixels[i] & 0xffffffu) == kColour, "every pixel is the text's colour");
    }
    const int chars = CodePoints(text);
    for (const int within : {1, width / 2, width, width + 7}) {
        const int fit = face->Fit(text, within);
        QUILLMOOR_FUZZ_CHECK(fit >= 0 && fit <= chars, "what fits is part of the text");
    }
    return 0;
}
