#include "app/scenes/AppScenes.h"
#include "app/scenes/ingame/IngameScene.h"
#include "engine/core/GameObject.h"
#include "game/screens/SceneStarter.h"

namespace Quillmoor {

// The level map's scene. Until the map exists it goes on to the player's target level through
// the loading screen, as the map's Start button would.
void BuildLevelScene(Velm::Scene&) {
    EnsurePersistentObjects();
    auto& starter = Velm::GameObject::Create("MapManager").AddComponent<SceneStarter>();
    starter.nextScene = INGAME_SCENE;
    starter.throughLoading = true;
}

}  // namespace Quillmoor
