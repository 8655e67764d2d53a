#include "game/progress/PlayerDataHandler.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/DateTime.h"
#include "engine/platform/Json.h"
#include "engine/platform/Prefs.h"
#include "game/progress/PlayerDataHost.h"
#include "game/rules/LevelData.h"

namespace Quillmoor {
namespace {

// Each distinct unreadable document is reported once, not on every read of it.
std::size_t lastReportedDocument = 0;

bool FirstReportOf(const std::string& raw) {
    const std::size_t key = std::hash<std::string>{}(raw) ^ raw.size();
    if (key == lastReportedDocument) return false;
    lastReportedDocument = key;
    return true;
}

// Keeps a document from the preference store aside before anything replaces it, so that nothing
// that could still be recovered by hand is lost.
void KeepAside(const std::string& raw) {
    if (PlayerDataHost::BoundProfile()) return;
    if (const auto key = Velm::Prefs::KeepAside(PlayerDataHandler::PLAYER_DATA, raw))
        Velm::Log::Warning("Player record: kept the original document under the preference key \"" + *key + "\"");
}

// The last document read or written without a problem and the record it holds: every getter
// and update reads the stored document, and a coin landing updates it several times a second.
struct ReadDocument {
    std::string raw;
    PlayerData data;
    bool valid = false;
};
ReadDocument lastRead;

void Remember(const std::string& raw, const PlayerData& data) {
    lastRead.raw = raw;
    lastRead.data = data;
    lastRead.valid = true;
}

// The stored record, or nothing when there is a document that cannot be read.
std::optional<PlayerData> Parse(const std::string& raw) {
    if (raw.empty()) return PlayerData{};
    if (lastRead.valid && lastRead.raw == raw) return lastRead.data;
    std::string error;
    std::optional<Velm::Json> doc = Velm::ParseJsonObject(raw, &error);
    if (!doc) {
        if (FirstReportOf(raw)) {
            Velm::Log::Error("Player record under \"" + std::string(PlayerDataHandler::PLAYER_DATA) +
                             "\" cannot be read (" + error + "); using a fresh record in its place");
            KeepAside(raw);
        }
        return std::nullopt;
    }
    std::vector<std::string> problems;
    PlayerData data = PlayerData::FromJson(*doc, &problems);
    if (problems.empty()) Remember(raw, data);
    if (!problems.empty() && FirstReportOf(raw)) {
        std::string text = "Player record: ";
        for (std::size_t i = 0; i < problems.size(); ++i) text += (i ? "; " : "") + problems[i];
        Velm::Log::Warning(text + "; those members are replaced by their defaults");
        // The next save writes the defaults over what was stored.
        KeepAside(raw);
    }
    return data;
}

int saveFailures = 0;
bool lastSaveFailed = false;

// A stock or coin total changed by a signed amount, worked out in 64 bits and held within
// 0 ... INT_MAX: it never goes negative and never wraps.
int AddToStock(int stock, int value) {
    const std::int64_t sum = static_cast<std::int64_t>(stock) + value;
    return static_cast<int>(std::clamp<std::int64_t>(sum, 0, std::numeric_limits<int>::max()));
}

// Level 1 is the floor even when the collection is missing: that is the level the player would
// be shown, and the one whose absence the game reports.
int ClampLevel(int stored) {
    return std::max(1, std::min(stored, LevelData::LastPlayableLevel()));
}

template <typename Change>
void Update(Change change) {
    PlayerData data = PlayerDataHandler::Load();
    change(data);
    PlayerDataHandler::SaveData(data, false, false);
}

}  // namespace

std::string PlayerDataHandler::Raw() {
    if (PlayerDataHost::Profile* profile = PlayerDataHost::BoundProfile()) return profile->Raw();
    return Velm::Prefs::GetString(PLAYER_DATA, "");
}

void PlayerDataHandler::ResetCache() {
    CurrentTotalCoin = -1;
    CurrentRewardIndex = -1;
}

bool PlayerDataHandler::HasData() {
    const std::string raw = Raw();
    if (raw.empty() || raw == "{}") return false;
    const std::optional<PlayerData> data = Parse(raw);
    if (!data) return false;
    CurrentTotalCoin = data->TotalCoins;
    CurrentRewardIndex = data->CurrentRewardIndex;
    return true;
}

PlayerData PlayerDataHandler::Load() { return Parse(Raw()).value_or(PlayerData{}); }

bool PlayerDataHandler::SaveData(PlayerData& playerData, bool initial, bool immediate) {
    playerData.SchemaVersion = 1;
    if (!initial) {
        if (CurrentTotalCoin >= 0 && CurrentTotalCoin != playerData.TotalCoins) {
            const std::int64_t now = Velm::DateTime::UtcNow().UnixMilliseconds();
            const std::int64_t next = playerData.WalletUpdatedAt < std::numeric_limits<std::int64_t>::max()
                                          ? playerData.WalletUpdatedAt + 1
                                          : playerData.WalletUpdatedAt;
            playerData.WalletUpdatedAt = std::max(now, next);
        }
        playerData.HasProgress = true;
    }
    const Velm::Json document = playerData.ToJson();
    const std::string json = Velm::DumpJson(document);
    if (PlayerDataHost::Profile* profile = PlayerDataHost::BoundProfile()) {
        profile->Commit(json);  // throws on a failed write: the caches and the cloud stay as they were
    } else if (!Velm::Prefs::SetString(PLAYER_DATA, json)) {
        // The caches and the cloud go on showing what is stored, not what could not be.
        ++saveFailures;
        if (!lastSaveFailed)
            Velm::Log::Error("The player's progress could not be saved; it is kept as last stored");
        lastSaveFailed = true;
        return false;
    }
    lastSaveFailed = false;
    // What a read of the stored text gives, without reading the text again.
    std::vector<std::string> problems;
    const PlayerData stored = PlayerData::FromJson(document, &problems);
    if (problems.empty()) Remember(json, stored);
    CurrentTotalCoin = playerData.TotalCoins;
    CurrentRewardIndex = playerData.CurrentRewardIndex;
    if (!initial) PlayerDataHost::Backup(immediate);
    return true;
}

bool PlayerDataHandler::LastSaveFailed() { return lastSaveFailed; }
int PlayerDataHandler::SaveFailureCount() { return saveFailures; }

int PlayerDataHandler::GetCurrentLevel() { return ClampLevel(Load().CurrentLevel); }
void PlayerDataHandler::UpdateCurrentLevel(int newLevel) {
    Update([&](PlayerData& d) { d.CurrentLevel = newLevel; });
}

int PlayerDataHandler::GetTargetLevel() { return ClampLevel(Load().TargetLevel); }
void PlayerDataHandler::UpdateTargetLevel(int newLevel) {
    Update([&](PlayerData& d) { d.TargetLevel = newLevel; });
}

std::string PlayerDataHandler::GetUserName() { return Load().UserName; }
void PlayerDataHandler::UpdateUserName(const std::string& userName) {
    Update([&](PlayerData& d) { d.UserName = userName; });
}

int PlayerDataHandler::GetTotalCoin() {
    if (CurrentTotalCoin >= 0) return CurrentTotalCoin;
    CurrentTotalCoin = Load().TotalCoins;
    return CurrentTotalCoin;
}
void PlayerDataHandler::UpdateTotalCoin(int newCoin) {
    Update([&](PlayerData& d) { d.TotalCoins = std::max(newCoin, 0); });
}
void PlayerDataHandler::AddTotalCoin(int amount) { UpdateTotalCoin(AddToStock(GetTotalCoin(), amount)); }

float PlayerDataHandler::GetSoundValue() { return Load().SoundValue; }
void PlayerDataHandler::UpdateSoundValue(float value) {
    Update([&](PlayerData& d) { d.SoundValue = value; });
}

float PlayerDataHandler::GetMusicValue() { return Load().MusicValue; }
void PlayerDataHandler::UpdateMusicValue(float value) {
    Update([&](PlayerData& d) { d.MusicValue = value; });
}

int PlayerDataHandler::GetCurrentRewardIndex() {
    if (CurrentRewardIndex >= 0) return CurrentRewardIndex;
    CurrentRewardIndex = Load().CurrentRewardIndex;
    return CurrentRewardIndex;
}
void PlayerDataHandler::UpdateCurrentRewardIndex(int newIndex) {
    Update([&](PlayerData& d) { d.CurrentRewardIndex = newIndex; });
}

std::string PlayerDataHandler::GetTimeOfLastReward() {
    if (!HasData()) return "";
    return Load().TimeOfLastReward;
}
void PlayerDataHandler::UpdateTimeOfLastReward(const std::string& timeOfLastReward) {
    Update([&](PlayerData& d) { d.TimeOfLastReward = timeOfLastReward; });
}

bool PlayerDataHandler::IsWatchedTutorial() { return Load().WatchedTutorial == 1; }
void PlayerDataHandler::UpdateWatchedTutorial() {
    Update([](PlayerData& d) { d.WatchedTutorial = 1; });
}

int PlayerDataHandler::GetStar(int level) {
    for (const StarData& s : Load().ListStarData)
        if (s.Level == level) return s.Star;
    return 0;
}

void PlayerDataHandler::UpdateStar(int level, int star) {
    Update([&](PlayerData& d) {
        const auto it = std::find_if(d.ListStarData.begin(), d.ListStarData.end(),
                                     [&](const StarData& s) { return s.Level == level; });
        if (it == d.ListStarData.end())
            d.ListStarData.emplace_back(level, star);
        else if (it->Star < star)
            it->Star = star;
    });
}

bool PlayerDataHandler::IsPurchasedProduct(std::string_view productId) {
    const std::string raw = Raw();
    if (raw.empty()) return false;
    const std::optional<PlayerData> data = Parse(raw);
    if (!data) return false;
    const auto& list = data->ListPurchasedProduct;
    return std::find(list.begin(), list.end(), productId) != list.end();
}

int PlayerDataHandler::GetCurrentSwapCount() { return Load().CurrentSwapCount; }
void PlayerDataHandler::UpdateSwapCount(int value) {
    Update([&](PlayerData& d) { d.CurrentSwapCount = AddToStock(d.CurrentSwapCount, value); });
}

int PlayerDataHandler::GetCurrentHammerCount() { return Load().CurrentHammerCount; }
void PlayerDataHandler::UpdateHammerCount(int value) {
    Update([&](PlayerData& d) { d.CurrentHammerCount = AddToStock(d.CurrentHammerCount, value); });
}

int PlayerDataHandler::GetCurrentCoolerCount() { return Load().CurrentCoolerCount; }
void PlayerDataHandler::UpdateCoolerCount(int value) {
    Update([&](PlayerData& d) { d.CurrentCoolerCount = AddToStock(d.CurrentCoolerCount, value); });
}

int PlayerDataHandler::GetCurrentDisruptorCount() { return Load().CurrentDisruptorCount; }
void PlayerDataHandler::UpdateDisruptorCount(int value) {
    Update([&](PlayerData& d) { d.CurrentDisruptorCount = AddToStock(d.CurrentDisruptorCount, value); });
}

int PlayerDataHandler::GetCurrentBasketCount() { return Load().CurrentBasketCount; }
void PlayerDataHandler::UpdateBasketCount(int value) {
    Update([&](PlayerData& d) { d.CurrentBasketCount = AddToStock(d.CurrentBasketCount, value); });
}

}  // namespace Quillmoor
