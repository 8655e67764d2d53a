#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace Velm {

// Process-wide facts about the running app: where its files are, and quitting.
class Application {
public:
    // The persistent data folder: --data DIR, else $QUILLMOOR_DATA_DIR, else
    // $XDG_DATA_HOME/quillmoor, else ~/.local/share/quillmoor. Created on first use.
    static const std::filesystem::path& PersistentDataPath();
    static void SetPersistentDataPath(std::filesystem::path path);

    // The resource root: $QUILLMOOR_RESOURCE_ROOT, else <executable dir>/../resources.
    static const std::filesystem::path& ResourceRoot();
    static void SetResourceRoot(std::filesystem::path path);
    // Packaged files shipped next to the resource root: $QUILLMOOR_PACKAGED_ROOT, else the
    // resource root's sibling "packaged".
    static const std::filesystem::path& PackagedRoot();
    static void SetPackagedRoot(std::filesystem::path path);

    static void Quit();
    static bool QuitRequested();
    static void ResetQuit();

    // Opens a URL with the system's opener (the window layer installs it); logged when absent.
    static void OpenURL(std::string_view url);
    static void SetUrlOpener(std::function<bool(std::string_view)> opener);

    static std::string Version();
    static std::string Platform();
};

}  // namespace Velm
