// Makes the copies of full-screen pictures at the default window's size that the game reads in
// place of decoding and shrinking them (see SizedCopy): run by the build after the art is drawn.
//
//   quillmoor-sized-copies RESOURCES SCREEN_WxH WINDOW_WxH
#include <cstdio>
#include <filesystem>
#include <string>

#include <SDL2/SDL.h>

#include "engine/render/PictureDecoder.h"
#include "engine/render/SizedCopy.h"
#include "engine/render/Texture.h"

namespace {

// Both numbers must be read and be above zero: "640x360" gives 640 and 360, while "640" and
// "0x360" fail.
bool ParseSize(const char* text, int& width, int& height) {
    return std::sscanf(text, "%dx%d", &width, &height) == 2 && width > 0 && height > 0;
}

}  // namespace

// Exits with 2 for bad arguments, 1 when the listing or a copy fails, and 0 otherwise, even when
// no picture matched.
int main(int argc, char** argv) {
    int screenWidth = 0, screenHeight = 0, windowWidth = 0, windowHeight = 0;
    if (argc != 4 || !ParseSize(argv[2], screenWidth, screenHeight) || !ParseSize(argv[3], windowWidth, windowHeight)) {
        std::fprintf(stderr, "usage: quillmoor-sized-copies RESOURCES SCREEN_WxH WINDOW_WxH\n");
        return 2;
    }
    std::error_code ec;
    int made = 0;
    // The error_code forms report a listing failure through `ec` instead of throwing. It ends the
    // loop as the end of the tree does, so `ec` is tested again afterwards.
    for (auto it = std::filesystem::recursive_directory_iterator(argv[1], ec); !ec && it != std::filesystem::end(it);
         it.increment(ec)) {
        const std::filesystem::path& path = it->path();
        // Nothing below a ".sized" folder is visited, so pictures in it are not taken as sources.
        if (it->is_directory() && path.filename() == ".sized") {
            it.disable_recursion_pending();
            continue;
        }
        int width = 0, height = 0;
        if (path.extension() != ".png" || !Velm::Texture::PngSize(path, width, height) || width != screenWidth ||
            height != screenHeight)
            continue;
        std::string error;
        SDL_Surface* whole = Velm::PictureDecoder::Read(path, width, height, error);
        // Each step runs only if the one before it succeeded. Both surfaces are freed here, before
        // the result is tested, so Shrink has to return a surface separate from `whole`.
        SDL_Surface* sized = whole ? Velm::PictureDecoder::Shrink(whole, windowWidth, windowHeight) : nullptr;
        const bool written = sized && Velm::SizedCopy::Write(path, sized, error);
        if (sized) SDL_FreeSurface(sized);
        if (whole) SDL_FreeSurface(whole);
        if (!written) {
            // Shrink is not given `error`, so an empty message falls back to SDL's own.
            std::fprintf(stderr, "quillmoor-sized-copies: %s\n", error.empty() ? SDL_GetError() : error.c_str());
            return 1;
        }
        ++made;
    }
    if (ec) {
        std::fprintf(stderr, "quillmoor-sized-copies: cannot list %s: %s\n", argv[1], ec.message().c_str());
        return 1;
    }
    std::printf("%d sized copies at %dx%d\n", made, windowWidth, windowHeight);
    return 0;
}
