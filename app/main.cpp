#include <algorithm>
#include <string>

#include "app/demo/DemoScene.h"
#include "app/scenes/ingame/IngameScene.h"
#include "engine/app/GameApp.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/Prefs.h"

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

}  // namespace

int main(int argc, char** argv) {
    Velm::GameApp app(argc, argv);
    if (!app.Ok()) return app.ExitCode();
    // The player's record and settings live in the data folder and survive a crash.
    Velm::Prefs::Open(Velm::Application::PersistentDataPath() / "preferences.db");
    RegisterScenes(app.GetEngine().Scenes());
    const int status = app.Run(FirstScene(app.Options()));
    Velm::Prefs::Close();
    return status;
}
