/*
 * Sets up the loading scene: the persistent objects first, then an object with the LoadingManager.
 */
#include "app/scenes/AppScenes.h"
#include "engine/core/GameObject.h"
#include "game/screens/LoadingManager.h"

namespace Quillmoor {

void BuildLoadingScene(Velm::Scene&) {
    EnsurePersistentObjects();
    Velm::GameObject::Create("LoadingManager").AddComponent<LoadingManager>();
}

}  // namespace Quillmoor
