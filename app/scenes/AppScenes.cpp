/*
 * Ties each scene name to the function that builds it, and logs the name of the scene that becomes
 * active whenever that changes.
 */
#include "app/scenes/AppScenes.h"

#include <string>

#include "app/scenes/ingame/IngameScene.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "game/screens/LoadingManager.h"

namespace Quillmoor {

void RegisterAppScenes(Velm::SceneManager& scenes, IngameSceneSettings ingame) {
    scenes.Register(SIGNIN_SCENE, BuildSignInScene);
    scenes.Register(HOME_SCENE, BuildHomeScene);
    // BuildLevelScene also takes settings and returns the map, so this lambda passes the defaults
    // and drops the result.
    scenes.Register(LEVEL_SCENE, [](Velm::Scene& scene) { BuildLevelScene(scene, LevelSceneSettings{}); });
    scenes.Register(LoadingManager::LOADING_SCENE, BuildLoadingScene);
    // The lambda owns the settings, so they outlive this call.
    scenes.Register(INGAME_SCENE, [ingame = std::move(ingame)](Velm::Scene& scene) { BuildAppIngameScene(scene, ingame); });
    // Scripts and bug reports follow the app's path through these lines.
    scenes.ActiveSceneChanged().Connect([](const std::string&, const std::string& name) { Velm::Log::Info("scene " + name + " loaded"); });
}

}  // namespace Quillmoor
