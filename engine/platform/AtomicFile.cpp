/*
 * Replaces files so that a reader finds either the old contents or the new, and keeps the previous
 * version beside them. Write first puts the bytes into a temporary file and flushes it, then makes
 * the current target the backup, and only then renames the temporary over the target; a failure
 * before the rename leaves the target as it was. Read can fall back to the backup when the target
 * is unreadable or rejected, and RestoreBackup puts the backup's contents in the target's place.
 */
#include "engine/platform/AtomicFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "engine/core/Log.h"
#include "engine/platform/FileSystem.h"

namespace Velm {
namespace {

// Appends to the whole name, so "save.dat" gives "save.dat.tmp". The result stays in the same
// folder, as rename cannot cross file systems.
std::filesystem::path WithSuffix(const std::filesystem::path& path, const char* suffix) {
    std::filesystem::path result = path;
    result += suffix;
    return result;
}

// Logs the message, copies it out if the caller gave a string, and returns false so that callers
// can return the call itself.
bool Fail(std::string* error, const std::string& message) {
    Log::Error(message);
    if (error) *error = message;
    return false;
}

std::string Reason() { return std::strerror(errno); }

// Writes bytes to `path` (created or truncated) and flushes them to the device.
bool WriteDurably(const std::filesystem::path& path, std::string_view bytes, std::string* error) {
    // Truncation discards what an interrupted write may have left. A newly created file is open to
    // its owner only, and keeps that mode when it is renamed to the target.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return Fail(error, "Cannot open " + path.string() + " for writing: " + Reason());
    if (!FileSystem::WriteAll(fd, bytes)) {
        // Taken before close, which may overwrite errno.
        const std::string reason = Reason();
        ::close(fd);
        return Fail(error, "Cannot write " + path.string() + ": " + reason);
    }
    // The flush has to come before the rename in the callers; otherwise a power loss could leave
    // the target's name on data that never reached the device.
    if (::fsync(fd) != 0) {
        const std::string reason = Reason();
        ::close(fd);
        return Fail(error, "Cannot flush " + path.string() + ": " + reason);
    }
    if (::close(fd) != 0) return Fail(error, "Cannot close " + path.string() + ": " + Reason());
    return true;
}

// Makes "<file>.bak" the current target. A hard link costs nothing and is atomic; where the file
// system has none, the target is copied through the backup's own durable write.
bool KeepBackup(const std::filesystem::path& target, const std::filesystem::path& backup, std::string* error) {
    // link fails if the name already exists, so the old backup goes first. ENOENT just means there
    // was none.
    if (::unlink(backup.c_str()) != 0 && errno != ENOENT)
        return Fail(error, "Cannot replace backup " + backup.string() + ": " + Reason());
    // Both names now share one file. The later rename gives the target's name to the new file, and
    // the old contents live on under the backup name.
    if (::link(target.c_str(), backup.c_str()) == 0) return true;
    // These errors mean that a link cannot be made here, so a copy is tried; other errors are real
    // failures.
    if (errno != EPERM && errno != EXDEV && errno != EMLINK && errno != ENOTSUP && errno != EOPNOTSUPP)
        return Fail(error, "Cannot keep backup " + backup.string() + ": " + Reason());
    const std::optional<std::string> current = FileSystem::ReadFile(target);
    if (!current) return Fail(error, "Cannot read " + target.string() + " to back it up");
    return WriteDurably(backup, *current, error);
}

}  // namespace

std::filesystem::path AtomicFile::TempPath(const std::filesystem::path& path) { return WithSuffix(path, ".tmp"); }

std::filesystem::path AtomicFile::BackupPath(const std::filesystem::path& path) { return WithSuffix(path, ".bak"); }

bool AtomicFile::Write(const std::filesystem::path& path, std::string_view bytes, std::string* error) {
    const std::filesystem::path temp = TempPath(path);
    if (!WriteDurably(temp, bytes, error)) {
        ::unlink(temp.c_str());
        return false;
    }
    // A first write has nothing to back up. If the backup cannot be made, the write is given up
    // and the target stays untouched.
    if (FileSystem::IsRegularFile(path) && !KeepBackup(path, BackupPath(path), error)) {
        ::unlink(temp.c_str());
        return false;
    }
    // The one step that touches the target: rename replaces it atomically.
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        // The message is built before unlink, which may change errno.
        const std::string message = "Cannot move " + temp.string() + " over " + path.string() + ": " + Reason();
        ::unlink(temp.c_str());
        return Fail(error, message);
    }
    // The new version is in place once the rename is done; a folder that cannot be flushed only
    // leaves its durability across power loss in doubt, and that has been logged.
    FileSystem::SyncDirectory(path.parent_path());
    return true;
}

std::optional<AtomicFile::Contents> AtomicFile::Read(const std::filesystem::path& path, Fallback fallback,
                                                     const std::function<bool(std::string_view)>& accept) {
    std::optional<std::string> target = FileSystem::ReadFile(path);
    // An empty accept takes any contents that can be read.
    if (target && (!accept || accept(*target))) return Contents{std::move(*target), Source::Target};
    if (fallback == Fallback::None) return std::nullopt;

    const std::filesystem::path backup = BackupPath(path);
    std::optional<std::string> saved = FileSystem::ReadFile(backup);
    if (!saved) {
        // A target that could not be read, with no readable backup either, gives no warning here;
        // only a rejected one does.
        if (target) Log::Warning("Rejected " + path.string() + " and no backup " + backup.string() + " can be read");
        return std::nullopt;
    }
    // The backup has to pass the same check as the target.
    if (accept && !accept(*saved)) {
        Log::Warning("Rejected " + path.string() + " and its backup " + backup.string());
        return std::nullopt;
    }
    Log::Warning((target ? "Rejected " : "Cannot read ") + path.string() + "; using its backup " + backup.string());
    return Contents{std::move(*saved), Source::Backup};
}

// Does not go through Write, which would first make the current target the backup and so replace
// the good copy with the one being discarded. The backup itself stays in place.
bool AtomicFile::RestoreBackup(const std::filesystem::path& path, std::string* error) {
    const std::filesystem::path backup = BackupPath(path);
    const std::optional<std::string> saved = FileSystem::ReadFile(backup);
    if (!saved) return Fail(error, "Cannot restore " + path.string() + ": backup " + backup.string() + " is unreadable");
    const std::filesystem::path temp = TempPath(path);
    if (!WriteDurably(temp, *saved, error)) {
        ::unlink(temp.c_str());
        return false;
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        const std::string message = "Cannot move " + temp.string() + " over " + path.string() + ": " + Reason();
        ::unlink(temp.c_str());
        return Fail(error, message);
    }
    FileSystem::SyncDirectory(path.parent_path());
    return true;
}

}  // namespace Velm
