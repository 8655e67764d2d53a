#include "app/demo/DemoScene.h"
#include "engine/app/GameApp.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneManager.h"

namespace {

// Every scene of the app, and the one it opens with.
void RegisterScenes(Velm::SceneManager& scenes) { Quillmoor::Demo::RegisterDemoScene(scenes); }
constexpr const char* kFirstScene = Quillmoor::Demo::kSceneName;

}  // namespace

int main(int argc, char** argv) {
    Velm::GameApp app(argc, argv);
    if (!app.Ok()) return app.ExitCode();
    RegisterScenes(app.GetEngine().Scenes());
    return app.Run(kFirstScene);
}
