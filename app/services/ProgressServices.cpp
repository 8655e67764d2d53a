#include "app/services/ProgressServices.h"

#include "engine/core/GameObject.h"
#include "game/progress/CoinManager.h"

namespace Quillmoor {

void EnsureProgressServices(const ProgressServicesSettings& settings) {
    if (CoinManager::Instance) return;
    auto& o = Velm::GameObject::Create("Progress Services");
    Velm::GameObject::DontDestroyOnLoad(o);
    o.AddComponent<CoinManager>().initialCoins = settings.initialCoins;
}

}  // namespace Quillmoor
