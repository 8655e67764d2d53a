/*
 * Reads, writes, checks and removes files and flushes folders through POSIX calls. Descriptors
 * opened here are owned by a small guard, so each early return closes them. Calls that a signal
 * can interrupt are repeated in the read and write loops, and errno supplies the reason in the log
 * lines.
 */
#include "engine/platform/FileSystem.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

#include "engine/core/Log.h"

namespace Velm {
namespace {

std::string Reason(int error) { return std::strerror(error); }

// Sole owner of a descriptor: copying is forbidden because two owners would close the same number
// twice. A negative value from a failed open may be held and is not closed.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return fd_; }
    // Closes now and reports the result: a failed close can be the first sign of a lost write.
    bool Close() {
        const int fd = fd_;
        // Cleared before closing, so the destructor does not close the number again after the
        // system may have given it to another file.
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

}  // namespace

std::optional<std::string> FileSystem::ReadFile(const std::filesystem::path& path) {
    Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.Get() < 0) {
        if (errno != ENOENT) Log::Warning("Cannot open " + path.string() + " for reading: " + Reason(errno));
        return std::nullopt;
    }
    struct stat info {};
    // Asks about the open descriptor, not the path, so the answer concerns the very file that is
    // read below.
    if (::fstat(file.Get(), &info) != 0) {
        Log::Warning("Cannot read " + path.string() + ": " + Reason(errno));
        return std::nullopt;
    }
    // Opening a folder read-only succeeds, so it has to be turned away here.
    if (S_ISDIR(info.st_mode)) {
        Log::Warning("Cannot read " + path.string() + ": it is a folder");
        return std::nullopt;
    }
    std::string bytes;
    // The size is only a hint for the allocation. The loop reads until the end of the file, so one
    // that grows meanwhile, or reports size 0 as many under /proc do, is still read in full.
    if (info.st_size > 0) bytes.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(file.Get(), buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            Log::Warning("Cannot read " + path.string() + ": " + Reason(errno));
            return std::nullopt;
        }
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    return bytes;
}

bool FileSystem::WriteAll(int fd, std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        // write may accept only part of the bytes; the next round goes on after them. On false,
        // errno still tells why, and part of the data may already be written.
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool FileSystem::WriteFile(const std::filesystem::path& path, std::string_view bytes) {
    // O_TRUNC empties an existing file at once, so after a later failure the old content is gone.
    Descriptor file(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (file.Get() < 0) {
        Log::Error("Cannot open " + path.string() + " for writing: " + Reason(errno));
        return false;
    }
    if (!WriteAll(file.Get(), bytes)) {
        Log::Error("Cannot write " + path.string() + ": " + Reason(errno));
        return false;
    }
    if (!file.Close()) {
        Log::Error("Cannot close " + path.string() + ": " + Reason(errno));
        return false;
    }
    return true;
}

bool FileSystem::EnsureDirectory(const std::filesystem::path& path) {
    std::error_code error;
    std::filesystem::create_directories(path, error);
    // What stands at the path decides, so a folder that was already there counts as success.
    if (std::filesystem::is_directory(path)) return true;
    Log::Error("Cannot create folder " + path.string() + ": " +
               (error ? error.message() : std::string("a file of that name exists")));
    return false;
}

bool FileSystem::Exists(const std::filesystem::path& path) {
    struct stat info {};
    // stat follows symbolic links, so a link whose target is gone counts as missing. A path that
    // cannot be examined gives false as well.
    return ::stat(path.c_str(), &info) == 0;
}

bool FileSystem::IsRegularFile(const std::filesystem::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool FileSystem::RemoveFile(const std::filesystem::path& path) {
    if (::unlink(path.c_str()) == 0 || errno == ENOENT) return true;
    Log::Error("Cannot remove " + path.string() + ": " + Reason(errno));
    return false;
}

bool FileSystem::SyncDirectory(const std::filesystem::path& directory) {
    // The parent path of a bare name such as "a.txt" is empty and stands for the current folder.
    const std::filesystem::path folder = directory.empty() ? std::filesystem::path(".") : directory;
    Descriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.Get() < 0) {
        Log::Error("Cannot open folder " + folder.string() + " to flush it: " + Reason(errno));
        return false;
    }
    if (::fsync(dir.Get()) != 0) {
        Log::Error("Cannot flush folder " + folder.string() + ": " + Reason(errno));
        return false;
    }
    return true;
}

}  // namespace Velm
