#pragma once

#include <string>
#include <string_view>

#include "game/progress/PlayerData.h"

namespace Quillmoor {

// The only access to the player record. Nothing is kept in memory but two caches: every getter
// reads the stored document afresh, and every updater reads it, changes one field and writes the
// whole record back through SaveData.
//
// The document lives in the preference store under PLAYER_DATA, or in the signed-in player's
// profile while one is bound (PlayerDataHost). A stored document that cannot be read is logged,
// kept aside under PLAYER_DATA + ".corrupt" (".corrupt.1", ... for later ones), and read as a
// record of defaults; HasData then answers false so that the game starts a fresh record instead
// of building on it. A document with members of the wrong type or out of range is kept aside the
// same way, once, and read with those members at their defaults; the log names them.
//
// A save that the store refuses (read-only, disk full) leaves the caches and the cloud as they
// were, is logged once, and shows in LastSaveFailed until a save succeeds again.
//
// Main thread only.
class PlayerDataHandler {
public:
    PlayerDataHandler() = delete;

    static constexpr std::string_view PLAYER_DATA = "QUILLMOOR_PLAYER_DATA";
    static constexpr std::string_view CORRUPT_PLAYER_DATA = "QUILLMOOR_PLAYER_DATA.corrupt";

    // Cache of TotalCoins; -1 means not loaded.
    static inline int CurrentTotalCoin = -1;
    // Cache of CurrentRewardIndex; -1 means not loaded.
    static inline int CurrentRewardIndex = -1;

    // The stored document; "" when there is none.
    static std::string Raw();
    static void ResetCache();
    // False when there is no document, it is "" or "{}", or it cannot be read; otherwise loads both
    // caches from it.
    static bool HasData();
    // Persists a whole record. `initial` marks the creation of a fresh record: it neither counts as
    // progress nor touches the wallet time or the cloud. `immediate` asks for a cloud save now.
    // False when the record could not be stored.
    static bool SaveData(PlayerData& playerData, bool initial, bool immediate);
    // Whether the latest save failed, and how many have failed since the program started.
    static bool LastSaveFailed();
    static int SaveFailureCount();

    // The record as stored (defaults when there is none or it cannot be read).
    static PlayerData Load();

    static int GetCurrentLevel();
    static void UpdateCurrentLevel(int newLevel);
    static int GetTargetLevel();
    static void UpdateTargetLevel(int newLevel);
    static std::string GetUserName();
    static void UpdateUserName(const std::string& userName);
    static int GetTotalCoin();
    static void UpdateTotalCoin(int newCoin);
    // Adds to the coin total (negative to spend), held within 0 ... INT_MAX.
    static void AddTotalCoin(int amount);
    static float GetSoundValue();
    static void UpdateSoundValue(float value);
    static float GetMusicValue();
    static void UpdateMusicValue(float value);
    static int GetCurrentRewardIndex();
    static void UpdateCurrentRewardIndex(int newIndex);
    static std::string GetTimeOfLastReward();
    static void UpdateTimeOfLastReward(const std::string& timeOfLastReward);
    static bool IsWatchedTutorial();
    static void UpdateWatchedTutorial();
    // Best star count of a level; 0 for a level never finished.
    static int GetStar(int level);
    // Keeps the better of the stored and the new star count.
    static void UpdateStar(int level, int star);
    static bool IsPurchasedProduct(std::string_view productId);

    // Booster stock; the updaters add `value` (negative to consume), held within 0 ... INT_MAX.
    static int GetCurrentSwapCount();
    static void UpdateSwapCount(int value);
    static int GetCurrentHammerCount();
    static void UpdateHammerCount(int value);
    static int GetCurrentCoolerCount();
    static void UpdateCoolerCount(int value);
    static int GetCurrentDisruptorCount();
    static void UpdateDisruptorCount(int value);
    static int GetCurrentBasketCount();
    static void UpdateBasketCount(int value);
};

}  // namespace Quillmoor
