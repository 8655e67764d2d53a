/*
 * Keeps the app's folders, quit flag and URL opener in one lazily built state object. Each folder
 * is resolved by its getter on first use, from the environment or a default, and then cached; a
 * setter replaces the cached value. Quitting only raises a flag, which other code has to poll.
 */
#include "engine/core/Application.h"

#include <cstdlib>
#include <system_error>
#include <unistd.h>

#include "engine/core/Log.h"

namespace Velm {

namespace {
// An empty path here means not resolved yet, which is what makes a getter look at the environment.
struct AppState {
    std::filesystem::path dataPath;
    std::filesystem::path resourceRoot;
    std::filesystem::path packagedRoot;
    bool quit = false;
    std::function<bool(std::string_view)> urlOpener;
};

AppState& State() {
    static AppState state;
    return state;
}

// Without a readable /proc/self/exe a made-up file name in the working folder stands in, so that
// parent_path still gives a folder to search from.
std::filesystem::path ExecutablePath() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::current_path() / "app" : exe;
}

// Beside the binary in a build tree (bin/../resources); installed, under the prefix's share
// folder named after the binary (bin/../share/NAME/resources).
std::filesystem::path DefaultResourceRoot() {
    const std::filesystem::path exe = ExecutablePath();
    const auto beside = (exe.parent_path() / ".." / "resources").lexically_normal();
    std::error_code ec;
    // For /opt/x/bin/game this tries /opt/x/resources, then /opt/x/share/game/resources. When
    // neither is a folder the first is returned anyway, so the result may not exist.
    if (std::filesystem::is_directory(beside, ec)) return beside;
    const auto installed = (exe.parent_path() / ".." / "share" / exe.filename() / "resources").lexically_normal();
    if (std::filesystem::is_directory(installed, ec)) return installed;
    return beside;
}

// A variable set to the empty string counts as unset, so the next choice is tried.
const char* Env(const char* name) {
    const char* v = std::getenv(name);
    return (v && *v) ? v : nullptr;
}
}  // namespace

// The reference is to the shared state, so a later SetPersistentDataPath changes what it shows;
// copy the path to keep it.
const std::filesystem::path& Application::PersistentDataPath() {
    AppState& s = State();
    if (s.dataPath.empty()) {
        if (const char* d = Env("QUILLMOOR_DATA_DIR"))
            s.dataPath = d;
        else if (const char* x = Env("XDG_DATA_HOME"))
            s.dataPath = std::filesystem::path(x) / "quillmoor";
        else if (const char* h = Env("HOME"))
            s.dataPath = std::filesystem::path(h) / ".local" / "share" / "quillmoor";
        else
            s.dataPath = std::filesystem::current_path() / "quillmoor-data";
        std::error_code ec;
        std::filesystem::create_directories(s.dataPath, ec);
        // A failure is only logged: the path stays cached and is not created again by later calls.
        if (ec) Log::Error("Cannot create the data folder " + s.dataPath.string() + ": " + ec.message());
    }
    return s.dataPath;
}

void Application::SetPersistentDataPath(std::filesystem::path path) {
    std::error_code ec;
    // The folder is made and any error reported before the move below, which leaves path
    // unspecified.
    std::filesystem::create_directories(path, ec);
    if (ec) Log::Error("Cannot create the data folder " + path.string() + ": " + ec.message());
    State().dataPath = std::move(path);
}

const std::filesystem::path& Application::ResourceRoot() {
    AppState& s = State();
    if (s.resourceRoot.empty()) {
        if (const char* r = Env("QUILLMOOR_RESOURCE_ROOT"))
            s.resourceRoot = r;
        else
            s.resourceRoot = DefaultResourceRoot();
    }
    return s.resourceRoot;
}

void Application::SetResourceRoot(std::filesystem::path path) { State().resourceRoot = std::move(path); }

const std::filesystem::path& Application::PackagedRoot() {
    AppState& s = State();
    if (s.packagedRoot.empty()) {
        // The default is worked out from ResourceRoot at the first call and then cached, so
        // SetResourceRoot has to come before that call to affect it. A resource root of
        // /opt/x/resources gives /opt/x/packaged.
        if (const char* p = Env("QUILLMOOR_PACKAGED_ROOT"))
            s.packagedRoot = p;
        else
            s.packagedRoot = (ResourceRoot().parent_path() / "packaged").lexically_normal();
    }
    return s.packagedRoot;
}

void Application::SetPackagedRoot(std::filesystem::path path) { State().packagedRoot = std::move(path); }

void Application::Quit() { State().quit = true; }
bool Application::QuitRequested() { return State().quit; }
void Application::ResetQuit() { State().quit = false; }

void Application::OpenURL(std::string_view url) {
    auto& opener = State().urlOpener;
    // An opener that returns false is treated like a missing one, and the URL is logged.
    if (opener && opener(url)) return;
    Log::Info("Open URL (no opener available): " + std::string(url));
}

void Application::SetUrlOpener(std::function<bool(std::string_view)> opener) { State().urlOpener = std::move(opener); }

std::string Application::Version() { return "0.1.0"; }
std::string Application::Platform() { return "desktop"; }

}  // namespace Velm
