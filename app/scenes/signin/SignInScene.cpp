#include "app/scenes/AppScenes.h"
#include "engine/core/GameObject.h"
#include "game/screens/SceneStarter.h"

namespace Quillmoor {

// The first scene. It hands over to the home scene at once; the host session's sign-in belongs
// here once the app has one.
void BuildSignInScene(Velm::Scene&) {
    EnsurePersistentObjects();
    Velm::GameObject::Create("SignIn").AddComponent<SceneStarter>().nextScene = HOME_SCENE;
}

}  // namespace Quillmoor
