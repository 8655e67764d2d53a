/*
 * Builds the home scene: the shared persistent objects first, then the object that runs
 * HomeManager.
 */
#include "app/scenes/AppScenes.h"
#include "engine/core/GameObject.h"
#include "game/screens/HomeManager.h"

namespace Quillmoor {

void BuildHomeScene(Velm::Scene&) {
    EnsurePersistentObjects();
    Velm::GameObject::Create("HomeManager").AddComponent<HomeManager>();
}

}  // namespace Quillmoor
