/*
 * Starts the opener as a child process with the link as its one argument and returns without
 * waiting for it. A detached thread collects the exit status, so no zombie process stays behind,
 * and logs a failure. A true result therefore means that the opener started, not that the link
 * opened.
 */
#include "engine/platform/UrlOpener.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <thread>

#include "engine/core/Log.h"

extern char** environ;

namespace Velm {

bool UrlOpener::Open(std::string_view url) {
    // A NUL would silently cut the link short, because a program argument ends at the first one.
    if (url.empty() || url.front() == '-' || url.find('\0') != std::string_view::npos) {
        Log::Warning("Not a link the opener can take: \"" + std::string(url.substr(0, url.find('\0'))) + "\"");
        return false;
    }
    const std::string link(url);
    std::string program = kProgram;
    char* argv[] = {program.data(), const_cast<char*>(link.c_str()), nullptr};

    // The opener talks to nobody through the game's terminal.
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    // The error number is the return value, not errno, which is why strerror is given `failed`.
    const int failed = posix_spawnp(&pid, program.c_str(), &files, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&files);
    if (failed != 0) {
        Log::Warning(std::string("Cannot start ") + kProgram + " to open a link: " + std::strerror(failed));
        return false;
    }
    // Some openers stay until the browser they started closes: reaped off the main thread.
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        // A child ended by a signal has no exit status and is logged as -1.
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            Log::Warning(std::string(kProgram) + " could not open the link (exit status " +
                         std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + ")");
    }).detach();
    return true;
}

}  // namespace Velm
