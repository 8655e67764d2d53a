#pragma once

#include <filesystem>
#include <string>

struct SDL_Surface;

namespace Velm {

// A copy of a large picture made ahead of time (by the build) at the size a window draws it, as
// plain ARGB pixels: reading one costs a file read where the picture itself costs a PNG decode
// and a shrink. It sits beside the picture, in a ".sized" folder, and names the bytes of the
// picture it was made from, so that an edited picture is never drawn from an older copy.
class SizedCopy {
public:
    // Where the copy of `picture` at width x height goes.
    static std::filesystem::path PathFor(const std::filesystem::path& picture, int width, int height);
    // The copy of `picture` at width x height; null when there is none. A copy that is damaged
    // or made from other bytes than the picture's is not used, and `problem` says why.
    static SDL_Surface* Read(const std::filesystem::path& picture, int width, int height, std::string& problem);
    // Writes `pixels` (ARGB8888) as the copy of `picture` at their size; false and a reason when
    // it cannot.
    static bool Write(const std::filesystem::path& picture, SDL_Surface* pixels, std::string& error);
};

}  // namespace Velm
