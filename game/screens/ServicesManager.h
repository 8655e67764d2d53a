#pragma once

#include "engine/core/Component.h"

namespace OrvexSDK {
class IAPManager;
}

namespace Quillmoor {

class CoinManager;
class DailyRewardManager;
class LeaderboardManager;
class NotificationManager;
class ShareManager;
class SoundManager;

// The holder through which every scene reaches the shared managers. It survives scene loads
// together with the managers (its children); a second holder met in a later scene discards itself
// and its managers.
class ServicesManager : public Velm::Component {
public:
    static ServicesManager* Instance;

    // Editor-supplied; a manager this build does not have stays null.
    OrvexSDK::IAPManager* iapManager = nullptr;
    Quillmoor::SoundManager* soundManager = nullptr;
    Quillmoor::CoinManager* coinManager = nullptr;
    Quillmoor::ShareManager* shareManager = nullptr;
    Quillmoor::DailyRewardManager* dailyRewardManager = nullptr;
    Quillmoor::LeaderboardManager* leaderboardManager = nullptr;
    Quillmoor::NotificationManager* notificationManager = nullptr;

    OrvexSDK::IAPManager* IAPManager() const { return iapManager; }
    Quillmoor::SoundManager* SoundManager() const { return soundManager; }
    Quillmoor::CoinManager* CoinManager() const { return coinManager; }
    Quillmoor::ShareManager* ShareManager() const { return shareManager; }
    Quillmoor::DailyRewardManager* DailyRewardManager() const { return dailyRewardManager; }
    Quillmoor::LeaderboardManager* LeaderboardManager() const { return leaderboardManager; }
    Quillmoor::NotificationManager* NotificationManager() const { return notificationManager; }

protected:
    void Awake() override;
    void OnDestroy() override;
};

}  // namespace Quillmoor
