#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/Json.h"
#include "game/progress/OpenPurchaseData.h"
#include "game/progress/StarData.h"

namespace Quillmoor {

// The player's whole persistent state, stored as one JSON object whose members are these fields
// in this order, named exactly as the fields. Stored files and cloud snapshots depend on both.
struct PlayerData {
    int SchemaVersion = 1;
    std::int64_t WalletUpdatedAt = 0;
    bool HasProgress = false;
    int CurrentLevel = 1;
    int TargetLevel = 1;
    int TotalCoins = 500;
    float SoundValue = 1;
    float MusicValue = 1;
    int WatchedTutorial = 0;
    int CurrentRewardIndex = 0;
    std::string UserName;
    std::string TimeOfLastReward;
    std::vector<StarData> ListStarData;
    std::vector<std::string> ListPurchasedProduct;
    int CurrentSwapCount = 1;
    int CurrentHammerCount = 1;
    int CurrentCoolerCount = 1;
    int CurrentDisruptorCount = 1;
    int CurrentBasketCount = 1;
    // Host purchases: transaction keys already granted, and purchases started but not completed.
    // Optional members, written only when not empty, so a record without purchases keeps its form.
    std::vector<std::string> ListGrantedTransaction;
    std::vector<OpenPurchaseData> ListOpenPurchase;

    // The record a new player starts with; the caller saves it as the initial record.
    static PlayerData CreateFresh(int initialCoins);

    Velm::Json ToJson() const;
    std::string ToJsonText() const;

    // Reads a document. Members it lacks keep their defaults and unknown members are ignored; a
    // member of the wrong type or out of its range (a negative count, a volume above 1, a star
    // count above 3) also keeps its default and is named in `problems` (when given).
    static PlayerData FromJson(const Velm::Json& document, std::vector<std::string>* problems = nullptr);
};

}  // namespace Quillmoor
