/*
 * Forwards from its own scene to nextScene on start; an empty name stays put.
 */
#include "game/screens/SceneStarter.h"

#include "engine/core/Engine.h"
#include "game/screens/LoadingManager.h"

namespace Quillmoor {

void SceneStarter::Start() {
    if (nextScene.empty()) return;
    if (!throughLoading) {
        Velm::Engine::Current().Scenes().LoadScene(nextScene);
        return;
    }
    // Set before the load, because LoadingManager reads it to choose its target.
    LoadingManager::targetScene = nextScene;
    Velm::Engine::Current().Scenes().LoadScene(LoadingManager::LOADING_SCENE);
}

}  // namespace Quillmoor
