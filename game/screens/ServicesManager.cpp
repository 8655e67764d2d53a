#include "game/screens/ServicesManager.h"

#include "engine/core/GameObject.h"

namespace Quillmoor {

ServicesManager* ServicesManager::Instance = nullptr;

void ServicesManager::Awake() {
    if (Instance && Instance != this) {
        // The holder that started first stays; this copy and its managers go away unused.
        gameObject().SetActive(false);
        Velm::GameObject::Destroy(&gameObject());
        return;
    }
    Instance = this;
    Velm::GameObject::DontDestroyOnLoad(gameObject());
}

void ServicesManager::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

}  // namespace Quillmoor
