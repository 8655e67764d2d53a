#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace Velm {

// Files that must survive a crash. A write goes to "<file>.tmp", is flushed to the device, the
// current file is kept as "<file>.bak", and the temporary file is renamed over the target: at
// every moment the target is either the old complete version or the new complete one.
//
// Not for concurrent writers of the same file: callers write a given file from one thread.
class AtomicFile {
public:
    enum class Source { Target, Backup };
    enum class Fallback {
        None,      // read the target only
        ToBackup,  // read "<file>.bak" when the target is missing, unreadable or rejected
    };

    struct Contents {
        std::string bytes;
        Source source = Source::Target;
    };

    // On failure the target is untouched, the error is logged, and `error` (when given) holds the
    // reason. A ".tmp" left behind by an earlier crash is truncated and reused.
    static bool Write(const std::filesystem::path& path, std::string_view bytes, std::string* error = nullptr);

    // Reads the target. With Fallback::ToBackup the backup is read instead when the target is
    // missing or unreadable, or when `accept` (if given) rejects the target's bytes; the backup
    // must pass `accept` as well. A leftover ".tmp" is never read.
    static std::optional<Contents> Read(const std::filesystem::path& path, Fallback fallback = Fallback::ToBackup,
                                        const std::function<bool(std::string_view)>& accept = {});

    // Replaces the target with a copy of its backup, through the same crash-safe write. The backup
    // itself is kept as it is.
    static bool RestoreBackup(const std::filesystem::path& path, std::string* error = nullptr);

    static std::filesystem::path TempPath(const std::filesystem::path& path);
    static std::filesystem::path BackupPath(const std::filesystem::path& path);
};

}  // namespace Velm
