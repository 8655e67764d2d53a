#include "fuzz/support/FuzzEnvironment.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <system_error>

#include "engine/core/Log.h"

namespace QuillmoorFuzz {

namespace {

struct Scratch {
    std::filesystem::path path;
    Scratch() {
        std::error_code error;
        path = std::filesystem::temp_directory_path(error) / ("quillmoor-fuzz-" + std::to_string(::getpid()));
        std::filesystem::remove_all(path, error);
        std::filesystem::create_directories(path, error);
    }
    ~Scratch() {
        std::error_code error;
        std::filesystem::remove_all(path, error);
    }
};

}  // namespace

void PrepareProcess() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
#ifdef QUILLMOOR_RESOURCE_ROOT_DIR
    setenv("QUILLMOOR_RESOURCE_ROOT", QUILLMOOR_RESOURCE_ROOT_DIR, 0);
#endif
#ifdef QUILLMOOR_PACKAGED_ROOT_DIR
    setenv("QUILLMOOR_PACKAGED_ROOT", QUILLMOOR_PACKAGED_ROOT_DIR, 0);
#endif
    Velm::Log::SetStderrLevel(Velm::LogLevel::Error);
    // A fuzzing run feeds millions of bad inputs, each logged as an error: the log goes nowhere
    // then. Sanitizer reports and failed checks do not pass through it.
    if (std::getenv("QUILLMOOR_FUZZ_QUIET")) std::cerr.rdbuf(nullptr);
}

const std::filesystem::path& ScratchFolder() {
    static const Scratch scratch;
    return scratch.path;
}

void WriteBytes(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace QuillmoorFuzz
