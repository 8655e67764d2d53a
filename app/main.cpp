#include <algorithm>
#include <cstdio>
#include <string>

#include "app/demo/DemoScene.h"
#include "app/scenes/ingame/IngameScene.h"
#include "engine/app/GameApp.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/Prefs.h"
#include "engine/ui/SafeArea.h"

namespace {

// Every scene of the app.
void RegisterScenes(Velm::SceneManager& scenes) {
    Quillmoor::Demo::RegisterDemoScene(scenes);
    Quillmoor::RegisterIngameScene(scenes);
}

// The game opens on a level; `--demo` shows the engine's demo scene instead.
std::string FirstScene(const Velm::AppOptions& options) {
    const auto& extra = options.extra;
    if (std::find(extra.begin(), extra.end(), "--demo") != extra.end()) return Quillmoor::Demo::kSceneName;
    return "Ingame";
}

// `--safe-area none|phone|L,T,R,B` lays the screens out as on a notched phone.
bool ConfigureSafeArea(const Velm::AppOptions& options) {
    const auto& extra = options.extra;
    for (std::size_t i = 0; i + 1 < extra.size(); ++i)
        if (extra[i] == "--safe-area") return Velm::UI::SafeArea::Configure(extra[i + 1]);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Velm::GameApp app(argc, argv);
    if (!app.Ok()) return app.ExitCode();
    if (!ConfigureSafeArea(app.Options())) {
        std::fprintf(stderr, "quillmoor: --safe-area takes none, phone or L,T,R,B in pixels\n");
        return 2;
    }
    // The player's record and settings live in the data folder and survive a crash.
    Velm::Prefs::Open(Velm::Application::PersistentDataPath() / "preferences.db");
    RegisterScenes(app.GetEngine().Scenes());
    const int status = app.Run(FirstScene(app.Options()));
    Velm::Prefs::Close();
    return status;
}
