/*
 * Works out when the next day of the reward calendar may be claimed and what it is worth, and
 * records the claim. The lasting state is the stamp of the last claim and the day index, both in
 * the player record. Asking for the remaining time can also write: it moves a finished calendar
 * back to its first day. Recording a claim neither checks the waiting time nor pays coins, and it
 * advances the index, so the amount has to be read before the claim is recorded.
 */
#include "game/progress/DailyRewardManager.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/platform/DateTime.h"
#include "game/progress/PlayerDataHandler.h"

namespace Quillmoor {

DailyRewardManager* DailyRewardManager::Instance = nullptr;

namespace {
// The result is a view into the caller's characters, not a copy, so it must not outlive them.
std::string_view Trim(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}
}  // namespace

void DailyRewardManager::Awake() {
    // One for the whole run: a later copy stays idle and the first keeps its state.
    if (Instance && Instance != this) {
        Velm::Log::Warning("A second DailyRewardManager is ignored");
        return;
    }
    Instance = this;
}

void DailyRewardManager::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

void DailyRewardManager::Start() { timeOfLastReward = PlayerDataHandler::GetTimeOfLastReward(); }

std::string DailyRewardManager::FormatTimeStamp(const Velm::DateTime& localTime) {
    const Velm::DateTime t = localTime.ToLocal();
    char text[96];
    std::snprintf(text, sizeof text, "%d:%d:%d:%d:%d:%d", t.Year(), t.Month(), t.Day(), t.Hour(), t.Minute(), t.Second());
    return text;
}

std::optional<Velm::DateTime> DailyRewardManager::ParseTimeStamp(std::string_view text) {
    text = Trim(text);
    std::array<int, 6> fields{};
    std::size_t count = 0;
    // Each turn reads the part before the next colon; the last part has none, which ends the loop.
    // "2024:3:7:9:5:2" takes six turns.
    while (true) {
        const std::size_t colon = text.find(':');
        const std::string_view part = Trim(text.substr(0, colon));
        // Tested before the write below, so a seventh part is refused instead of landing past the
        // array. An empty part, as in "2024::7", is refused too.
        if (count == fields.size() || part.empty()) return std::nullopt;
        const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), fields[count]);
        // from_chars stops at the first character it cannot use, so without the end test "7x"
        // would read as 7.
        if (ec != std::errc() || end != part.data() + part.size()) return std::nullopt;
        ++count;
        if (colon == std::string_view::npos) break;
        text.remove_prefix(colon + 1);
    }
    if (count != fields.size()) return std::nullopt;
    return Velm::DateTime::FromLocal(fields[0], fields[1], fields[2], fields[3], fields[4], fields[5]);
}

int DailyRewardManager::TimeRemainsTillNextReward() {
    // Read afresh: another device may have claimed since.
    timeOfLastReward = PlayerDataHandler::GetTimeOfLastReward();
    if (timeOfLastReward.empty()) return 0;
    const std::optional<Velm::DateTime> last = ParseTimeStamp(timeOfLastReward);
    if (!last) {
        // Warns once per damaged stamp, since this method may be asked again and again.
        if (warnedStamp_ != timeOfLastReward) {
            warnedStamp_ = timeOfLastReward;
            Velm::Log::Warning("The time of the last daily reward cannot be read (\"" + timeOfLastReward +
                               "\"); the next day may be claimed now");
        }
        return 0;
    }
    const double elapsed = Velm::DateTime::Now().SecondsSince(*last);
    // Only full elapsed seconds count: 10.7 leaves 86390, and 86399.9 still leaves 1, so the day
    // opens no earlier than the full 86400.
    const double remaining = SECONDS_PER_DAY - std::trunc(elapsed);
    // A clock set back shows a full day rather than more.
    if (remaining > SECONDS_PER_DAY) return SECONDS_PER_DAY;
    if (remaining >= 1) return static_cast<int>(remaining);
    const int days = static_cast<int>(dailyRewardConfigurations.size());
    // After the last day is claimed the index equals the number of days, for example 7 of 7. It is
    // reset only here, once the wait is over.
    if (PlayerDataHandler::GetCurrentRewardIndex() >= days) {
        // Written before the signal, so that listeners reading the record find the first day.
        PlayerDataHandler::UpdateCurrentRewardIndex(0);
        calendarRestarted.Emit();
    }
    return 0;
}

int DailyRewardManager::GetCoinAmountOfCurrentDailyReward() const {
    if (dailyRewardConfigurations.empty()) return 0;
    const int index = PlayerDataHandler::GetCurrentRewardIndex();
    // Past the end (a shorter calendar, a restored record) reads as the first day.
    const bool inside = index >= 0 && static_cast<std::size_t>(index) < dailyRewardConfigurations.size();
    return dailyRewardConfigurations[inside ? static_cast<std::size_t>(index) : 0].coinAmount;
}

void DailyRewardManager::HandleClaimedCurrentDailyReward() {
    const std::string stamp = FormatTimeStamp(Velm::DateTime::Now());
    PlayerDataHandler::UpdateTimeOfLastReward(stamp);
    timeOfLastReward = stamp;
    // Widened first, because adding 1 to an index of 2147483647 would overflow an int.
    const std::int64_t next = static_cast<std::int64_t>(PlayerDataHandler::GetCurrentRewardIndex()) + 1;
    PlayerDataHandler::UpdateCurrentRewardIndex(static_cast<int>(std::min<std::int64_t>(next, 2147483647)));
}

}  // namespace Quillmoor
