// Every test process runs headless against the build's resource root, and with a home of its own
// below the build tree: no test reads or writes the user's data, settings or desktop session,
// and two tests running side by side never share a folder. Set before main() so that SDL, the
// engine and every program a test starts see it; the headless settings already in the
// environment win, the home never does.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace {
struct TestEnvironment {
    std::string home;
    pid_t owner = ::getpid();

    TestEnvironment() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        setenv("QUILLMOOR_RESOURCE_ROOT", QUILLMOOR_RESOURCE_ROOT_DIR, 0);
        setenv("QUILLMOOR_PACKAGED_ROOT", QUILLMOOR_PACKAGED_ROOT_DIR, 0);
        MakePrivateHome();
    }
    ~TestEnvironment() {
        // A forked child that exits through here leaves its parent's home alone.
        if (home.empty() || ::getpid() != owner) return;
        std::error_code ignored;
        std::filesystem::remove_all(home, ignored);
    }

    void MakePrivateHome() {
        std::error_code ec;
        std::filesystem::create_directories(QUILLMOOR_TEST_HOMES_DIR, ec);
        std::string pattern = std::string(QUILLMOOR_TEST_HOMES_DIR) + "/home-XXXXXX";
        if (!::mkdtemp(pattern.data())) {
            // Running on against the user's folders would be worse than not running at all.
            std::perror("cannot make the test's home below " QUILLMOOR_TEST_HOMES_DIR);
            std::_Exit(1);
        }
        home = pattern;
        const std::string runtime = home + "/run";
        ::mkdir(runtime.c_str(), 0700);  // a runtime folder must be the user's alone
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
        setenv("XDG_CACHE_HOME", (home + "/.cache").c_str(), 1);
        setenv("XDG_STATE_HOME", (home + "/.local/state").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        // A bus nobody listens on: reminders reach no real desktop, and nothing starts one.
        setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + runtime + "/bus").c_str(), 1);
        // An explicit data folder would bypass the home.
        unsetenv("QUILLMOOR_DATA_DIR");
    }
};
const TestEnvironment environment;
}  // namespace
