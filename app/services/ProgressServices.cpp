/*
 * Creates the coin and daily reward managers as children of a given parent and copies the settings
 * into them. A scene without such a parent gets a holder object of its own.
 */
#include "app/services/ProgressServices.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "game/progress/CoinManager.h"
#include "game/progress/DailyRewardManager.h"

namespace Quillmoor {

ProgressManagers AddProgressManagers(Velm::Transform& parent, const ProgressServicesSettings& settings) {
    ProgressManagers managers;
    managers.coins = &Velm::GameObject::Create("CoinManager", &parent).AddComponent<CoinManager>();
    managers.coins->initialCoins = settings.initialCoins;
    managers.rewards = &Velm::GameObject::Create("DailyRewardManager", &parent).AddComponent<DailyRewardManager>();
    managers.rewards->dailyRewardConfigurations = settings.calendar;
    return managers;
}

void EnsureProgressServices(const ProgressServicesSettings& settings) {
    if (CoinManager::Instance && DailyRewardManager::Instance) return;
    auto& o = Velm::GameObject::Create("Progress Services");
    // The managers are children of this object, so keeping it across scene loads keeps them too.
    Velm::GameObject::DontDestroyOnLoad(o);
    AddProgressManagers(o.transform(), settings);
}

}  // namespace Quillmoor
