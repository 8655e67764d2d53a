#pragma once

#include <filesystem>
#include <memory>
#include <string>

struct SDL_Surface;

namespace Velm {

// Reads picture files into 32-bit ARGB surfaces, shrunk once to the size they are drawn at, on
// the calling thread or on a few worker threads. Decoding touches only the surfaces it makes, so
// pictures decode side by side while the main thread goes on; textures are still made on the
// main thread from the results.
class PictureDecoder {
public:
    // The outcome of one decode; shared by the worker that fills it and the texture that waits.
    class Job;

    // The file's pixels whole, in ARGB; null and a reason when it cannot be read or no longer
    // has its size (fileWidth x fileHeight).
    static SDL_Surface* Read(const std::filesystem::path& path, int fileWidth, int fileHeight, std::string& error);
    // The file's pixels at width x height from a copy made ahead at that size (see SizedCopy),
    // when it has one and that size is smaller than its own; null otherwise.
    static SDL_Surface* ReadSizedCopy(const std::filesystem::path& path, int fileWidth, int fileHeight, int width, int height);
    // A smooth copy of all of `whole` at width x height; null when it cannot be made.
    static SDL_Surface* Shrink(SDL_Surface* whole, int width, int height);
    // ReadSizedCopy, or else Read and Shrink to width x height when that is smaller, on a worker
    // thread.
    static std::shared_ptr<Job> ReadLater(std::filesystem::path path, int fileWidth, int fileHeight, int width, int height);
    // Waits for the job and hands over its pixels: the shrunk ones and the whole ones they came
    // from (null when nothing was shrunk: `held` is the whole picture). False and a reason when
    // the file could not be read.
    static bool Take(Job& job, SDL_Surface*& held, SDL_Surface*& whole, std::string& error);
    // Whether the job has ended (Take would not wait).
    static bool Done(Job& job);
    // Converts a surface to ARGB8888, freeing the original; null when it cannot.
    static SDL_Surface* ToArgb(SDL_Surface* surface);
};

}  // namespace Velm
