#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace Velm {

// Small file helpers on POSIX calls, so that failures carry the system's reason. Nothing here
// throws; every failure is logged with the path and reported through the result.
class FileSystem {
public:
    // The whole file. A missing file gives nothing without a log line (absence is an answer,
    // not a failure); any other failure is logged as a warning.
    static std::optional<std::string> ReadFile(const std::filesystem::path& path);
    // Plain create-or-truncate write. Files that must survive a crash go through AtomicFile.
    static bool WriteFile(const std::filesystem::path& path, std::string_view bytes);
    // Creates the folder and its parents; true when it exists afterwards.
    static bool EnsureDirectory(const std::filesystem::path& path);
    static bool Exists(const std::filesystem::path& path);
    static bool IsRegularFile(const std::filesystem::path& path);
    // Removes a file; true when it is gone afterwards (also when it never existed).
    static bool RemoveFile(const std::filesystem::path& path);
    // Flushes a folder's entries to the device, so that a rename inside it survives power loss.
    static bool SyncDirectory(const std::filesystem::path& directory);
    // Writes every byte to an open descriptor, retrying short writes and interruptions.
    static bool WriteAll(int fd, std::string_view bytes);
};

}  // namespace Velm
