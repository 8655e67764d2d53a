#include "app/services/ProgressServices.h"

#include "engine/core/GameObject.h"
#include "game/progress/CoinManager.h"
#include "game/progress/DailyRewardManager.h"

namespace Quillmoor {

void EnsureProgressServices(const ProgressServicesSettings& settings) {
    if (CoinManager::Instance && DailyRewardManager::Instance) return;
    auto& o = Velm::GameObject::Create("Progress Services");
    Velm::GameObject::DontDestroyOnLoad(o);
    if (!CoinManager::Instance) o.AddComponent<CoinManager>().initialCoins = settings.initialCoins;
    if (!DailyRewardManager::Instance) o.AddComponent<DailyRewardManager>().dailyRewardConfigurations = settings.calendar;
}

}  // namespace Quillmoor
