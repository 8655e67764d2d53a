/*
 * Starts a program with posix_spawnp, silences its standard output and blocks until it ends,
 * leaving standard error alone so that the tool's own messages still appear.
 */
#include "tools/artgen/ProcessRunner.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

extern char** environ;

namespace Quillmoor::ArtGen {

void ProcessRunner::Run(const std::vector<std::string>& argv)
{
    if (argv.empty()) {
        throw std::invalid_argument("empty command");
    }
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& a : argv) {
        // The pointers borrow the strings of argv, which must stay unchanged until the spawn call
        // returns.
        args.push_back(const_cast<char*>(a.c_str()));
    }
    // The argument array has to end with a null pointer.
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The tools chatter on standard output; keep the build log readable.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // Looks the tool up in PATH. The error comes back as the return value, not in errno.
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(rc));
    }
    int status = 0;
    // A signal can interrupt the wait, which is then simply repeated.
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            throw std::runtime_error("cannot wait for " + argv[0]);
        }
    }
    // A tool killed by a signal counts as failed too; the exit status means something only after a
    // normal exit.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::string line;
        for (const std::string& a : argv) {
            line += a + " ";
        }
        throw std::runtime_error("command failed: " + line);
    }
}

}
