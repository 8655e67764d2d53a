/*
 * Stores pictures at a chosen size as raw ARGB files and reads them back, each tied to its source
 * picture by byte count and hash. Write hashes the source, fills a temporary file and renames it
 * into place. Read checks the header, then the source, then the pixels, and returns a surface only
 * if all three agree. Both take the file name from PathFor, so a copy is found only at exactly the
 * size it was written for.
 */
#include "engine/render/SizedCopy.h"

#include <SDL2/SDL.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <system_error>
#include <vector>

namespace Velm {

namespace {

// "VELMSIZE", version, width, height, the picture's byte count and FNV-1a hash, then width x
// height pixels, each a little-endian ARGB word, row after row.
constexpr char kMagic[8] = {'V', 'E', 'L', 'M', 'S', 'I', 'Z', 'E'};
// Read refuses any other value, so a change of layout needs a new number here; otherwise older
// files would be read at the wrong offsets.
constexpr std::uint32_t kVersion = 1;
// The fields start at bytes 0, 8, 12, 16, 20 and 28, which makes 36 bytes; Read and Write use
// these offsets as plain numbers.
constexpr std::size_t kHeaderBytes = 8 + 4 + 4 + 4 + 8 + 8;

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Appends chunks of 64 KiB until fread returns 0, then asks ferror whether that was the end or a
// failure. An empty file succeeds with no bytes.
bool ReadAll(const std::filesystem::path& path, std::vector<unsigned char>& bytes) {
    File f(std::fopen(path.c_str(), "rb"));
    if (!f) return false;
    bytes.clear();
    unsigned char chunk[1 << 16];
    std::size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof chunk, f.get())) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
    return !std::ferror(f.get());
}

std::uint64_t Fnv1a(const std::vector<unsigned char>& bytes) {
    std::uint64_t h = 14695981039346656037ull;
    for (unsigned char b : bytes) h = (h ^ b) * 1099511628211ull;
    return h;
}

// Lowest byte first whatever the machine's own order: 540 (0x21C) is stored as 1C 02 00 00.
void Put32(unsigned char* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
void Put64(unsigned char* p, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
std::uint32_t Get32(const unsigned char* p) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | p[i];
    return v;
}
std::uint64_t Get64(const unsigned char* p) {
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = v << 8 | p[i];
    return v;
}

// Rows of the file and of a surface hold the same words on a little-endian machine.
void SwapWordsIfBigEndian([[maybe_unused]] std::uint32_t* words, [[maybe_unused]] int count) {
    if constexpr (std::endian::native == std::endian::big)
        for (int i = 0; i < count; ++i) words[i] = SDL_Swap32(words[i]);
}

}  // namespace

// The picture's extension is dropped: "art/Apple.png" at 540 x 960 gives
// "art/.sized/Apple.540x960.argb".
std::filesystem::path SizedCopy::PathFor(const std::filesystem::path& picture, int width, int height) {
    return picture.parent_path() / ".sized" /
           (picture.stem().string() + "." + std::to_string(width) + "x" + std::to_string(height) + ".argb");
}

SDL_Surface* SizedCopy::Read(const std::filesystem::path& picture, int width, int height, std::string& problem) {
    const std::filesystem::path path = PathFor(picture, width, height);
    File f(std::fopen(path.c_str(), "rb"));
    if (!f) return nullptr;  // no copy at this size: the usual case
    unsigned char header[kHeaderBytes];
    std::vector<unsigned char> source;
    // The length test comes first, so that a short file never has its fields taken from header
    // bytes that were not filled.
    if (std::fread(header, 1, sizeof header, f.get()) != sizeof header || std::memcmp(header, kMagic, 8) != 0 ||
        Get32(header + 8) != kVersion || Get32(header + 12) != static_cast<std::uint32_t>(width) ||
        Get32(header + 16) != static_cast<std::uint32_t>(height)) {
        problem = "The sized copy " + path.string() + " is damaged; reading the picture itself";
        return nullptr;
    }
    // Comparing the byte counts before the hashes spares hashing a picture whose length already
    // differs.
    if (!ReadAll(picture, source) || source.size() != Get64(header + 20) || Fnv1a(source) != Get64(header + 28)) {
        problem = "The sized copy " + path.string() + " was made from another picture; reading the picture itself";
        return nullptr;
    }
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!out) {
        problem = std::string("Cannot make a picture for ") + path.string() + ": " + SDL_GetError();
        return nullptr;
    }
    bool whole = true;
    for (int y = 0; y < height && whole; ++y) {
        // Rows are placed by pitch, which may be larger than width * 4, while the file holds them
        // without padding.
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<unsigned char*>(out->pixels) + y * out->pitch);
        whole = std::fread(row, 4, static_cast<std::size_t>(width), f.get()) == static_cast<std::size_t>(width);
        SwapWordsIfBigEndian(row, width);
    }
    // The file must end right after the last row, so a surplus byte counts as damage just as a
    // missing one does.
    if (!whole || std::fgetc(f.get()) != EOF) {
        SDL_FreeSurface(out);
        problem = "The sized copy " + path.string() + " is damaged; reading the picture itself";
        return nullptr;
    }
    return out;
}

bool SizedCopy::Write(const std::filesystem::path& picture, SDL_Surface* pixels, std::string& error) {
    if (!pixels || pixels->format->format != SDL_PIXELFORMAT_ARGB8888) {
        error = "A sized copy is made of ARGB pixels";
        return false;
    }
    std::vector<unsigned char> source;
    if (!ReadAll(picture, source)) {
        error = "Cannot read " + picture.string();
        return false;
    }
    const std::filesystem::path path = PathFor(picture, pixels->w, pixels->h);
    std::error_code ec;
    // The error code is not tested here: if the folder cannot be made, fopen fails below and ok
    // stays false.
    std::filesystem::create_directories(path.parent_path(), ec);
    const std::filesystem::path temp = path.string() + ".tmp";
    bool ok = false;
    {
        // The handle closes at the end of this block, before the file is renamed or removed.
        File f(std::fopen(temp.c_str(), "wb"));
        if (f) {
            unsigned char header[kHeaderBytes];
            std::memcpy(header, kMagic, 8);
            Put32(header + 8, kVersion);
            Put32(header + 12, static_cast<std::uint32_t>(pixels->w));
            Put32(header + 16, static_cast<std::uint32_t>(pixels->h));
            Put64(header + 20, source.size());
            Put64(header + 28, Fnv1a(source));
            ok = std::fwrite(header, 1, sizeof header, f.get()) == sizeof header;
            std::vector<std::uint32_t> row(static_cast<std::size_t>(pixels->w));
            for (int y = 0; y < pixels->h && ok; ++y) {
                // Each row is copied out first, so that swapping its bytes leaves the caller's
                // surface as it was.
                std::memcpy(row.data(), static_cast<const unsigned char*>(pixels->pixels) + y * pixels->pitch, row.size() * 4);
                SwapWordsIfBigEndian(row.data(), pixels->w);
                ok = std::fwrite(row.data(), 4, row.size(), f.get()) == row.size();
            }
            // Flushing here brings out write errors, such as a full disk, that would otherwise
            // surface only in fclose, whose result is dropped. It comes before ok in the test, so
            // it runs either way.
            ok = std::fflush(f.get()) == 0 && ok;
        }
    }
    // The final name is given only to a completely written file.
    if (ok) std::filesystem::rename(temp, path, ec);
    if (!ok || ec) {
        std::filesystem::remove(temp, ec);
        error = "Cannot write " + path.string();
        return false;
    }
    return true;
}

}  // namespace Velm
