#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace QuillmoorFuzz {

// Headless drivers, the build's resources, and a log that shows errors only, or nothing with
// QUILLMOOR_FUZZ_QUIET set: harnesses run millions of inputs, and what bad inputs are meant to
// cause in the log would drown the reports.
void PrepareProcess();

// A folder of this process's own below the system's temporary folder, made on first use and
// removed at exit.
const std::filesystem::path& ScratchFolder();

inline std::string_view Text(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// Writes `bytes` to `path`, replacing it.
void WriteBytes(const std::filesystem::path& path, std::string_view bytes);

}  // namespace QuillmoorFuzz
