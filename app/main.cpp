#include <cstdio>
#include <string>
#include <vector>

#include "app/demo/DemoScene.h"
#include "app/scenes/AppScenes.h"
#include "engine/app/EventScript.h"
#include "engine/app/GameApp.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/Prefs.h"
#include "engine/render/Graphics.h"
#include "engine/ui/SafeArea.h"
#include "game/rules/LevelLoader.h"
#include "host/sim/SimHost.h"

namespace {

// Every scene of the app.
void RegisterScenes(Velm::SceneManager& scenes) {
    Quillmoor::Demo::RegisterDemoScene(scenes);
    Quillmoor::RegisterAppScenes(scenes);
}

// The game opens on the sign-in scene; `--demo` shows the engine's demo scene instead.
std::string FirstScene(const Velm::AppOptions& options) {
    return options.demo ? Quillmoor::Demo::kSceneName : Quillmoor::SIGNIN_SCENE;
}

// The large pictures of the screen the game opens on (the home screen behind sign-in); its
// background covers the window, its title grows in.
std::vector<Velm::GameApp::FirstPicture> FirstPictures(const Velm::AppOptions& options) {
    if (options.demo) return {};
    return {{"Backgrounds/Home", true}, {"Title/Title", false}};
}

// `--safe-area none|phone|L,T,R,B` lays the screens out as on a notched phone.
bool ConfigureSafeArea(const Velm::AppOptions& options) {
    return options.safeArea.empty() || Velm::UI::SafeArea::Configure(options.safeArea);
}

}  // namespace

int main(int argc, char** argv) {
    // Everything that would only end in an error screen is refused before a window opens.
    std::string error;
    Velm::AppOptions options = Velm::AppOptions::Parse(argc, argv, error);
    if (!error.empty()) {
        std::fprintf(stderr, "quillmoor: %s\n%s", error.c_str(), Velm::AppOptions::Usage());
        return 2;
    }
    if (!options.help) {
        if (!ConfigureSafeArea(options)) {
            std::fprintf(stderr, "quillmoor: --safe-area takes none, phone or L,T,R,B in pixels, not '%s'\n%s",
                         options.safeArea.c_str(), Velm::AppOptions::Usage());
            return 2;
        }
        const std::string resources =
            Quillmoor::LevelLoader::CheckResourceRoot(Velm::Application::ResourceRoot(), !options.demo);
        if (!resources.empty()) {
            std::fprintf(stderr, "quillmoor: %s\n", resources.c_str());
            return 2;
        }
    }
    // The desktop host: the data folder's own player unless --player names one.
    OrvexSDK::SimHostOptions host;
    if (!options.player.empty()) host.playerId = options.player;
    host.cloudFolder = options.cloud;
    if (!options.help && !options.hostScript.empty()) {
        host.script = OrvexSDK::SimScript::Load(options.hostScript, &error);
        if (!host.script) {
            std::fprintf(stderr, "quillmoor: --host-script: %s\n", error.c_str());
            return 2;
        }
    }

    Velm::EventScript script;
    if (!options.help && !options.events.empty() && !script.Load(options.events, error)) {
        std::fprintf(stderr, "quillmoor: --events: %s\n", error.c_str());
        return 2;
    }
    std::vector<Velm::GameApp::FirstPicture> firstPictures = FirstPictures(options);
    Velm::GameApp app(std::move(options), std::move(firstPictures));
    if (!app.Ok()) return app.ExitCode();
    if (!app.Options().events.empty()) script.Attach(app);
    // The player's record and settings live in the data folder and survive a crash.
    Velm::Prefs::Open(Velm::Application::PersistentDataPath() / "preferences.db");
    OrvexSDK::SimHost::Install(std::move(host));
    RegisterScenes(app.GetEngine().Scenes());
    // With the scene and screen lines, the log shows how long the start took.
    bool drawn = app.Options().headless;
    app.GetGraphics().AfterDraw().Connect([&drawn](Velm::Renderer&) {
        if (drawn) return;
        drawn = true;
        Velm::Log::Info("first frame drawn");
    });
    const int status = app.Run(FirstScene(app.Options()));
    script.Detach();
    Velm::Prefs::Close();
    return status;
}
