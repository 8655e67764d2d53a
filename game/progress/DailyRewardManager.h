#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Signal.h"
#include "game/progress/DailyRewardConfiguration.h"

namespace Velm {
class DateTime;
}

namespace Quillmoor {

// The daily reward calendar: a fixed run of days, each with a coin amount, of which the player
// may claim one every 24 hours. A missed day does not restart the calendar; once its last day has
// been claimed it starts again 24 hours later. One per run of the app, reached as Instance.
//
// The time of the last claim is stored in the player record as local year, month, day, hour,
// minute and second in plain decimal joined by ":" (2024:3:7:9:5:2). It is read from the record
// on every query, so a claim made on another device counts here too; the waiting time is worked
// out between absolute instants, so a daylight-saving change makes no day 23 or 25 hours long.
class DailyRewardManager : public Velm::Component {
public:
    static constexpr int SECONDS_PER_DAY = 86400;
    static DailyRewardManager* Instance;

    // Editor-supplied: the calendar, one entry per day, in order.
    std::vector<DailyRewardConfiguration> dailyRewardConfigurations;
    // The stored time of the last claim as last read; empty before the first claim.
    std::string timeOfLastReward;

    // Raised when the calendar starts again from its first day, so that the calendar screen can
    // clear its claimed marks.
    Velm::Signal<> calendarRestarted;

    const std::vector<DailyRewardConfiguration>& DailyRewardConfigurations() const { return dailyRewardConfigurations; }

    // Whole seconds until the next day may be claimed; 0 when it may be claimed now. A stored time
    // that cannot be read makes the day claimable (with one warning).
    int TimeRemainsTillNextReward();
    // Coins of the day to be claimed next; the first day's when the stored index lies outside the
    // calendar, and 0 for an empty calendar.
    int GetCoinAmountOfCurrentDailyReward() const;
    // Records a claim now: its time stamp and the next day's index.
    void HandleClaimedCurrentDailyReward();

    // The stored form of a local time, and back; nothing when the text is not six integers that
    // name a real local time.
    static std::string FormatTimeStamp(const Velm::DateTime& localTime);
    static std::optional<Velm::DateTime> ParseTimeStamp(std::string_view text);

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    std::string warnedStamp_;  // the damaged stamp last warned about
};

}  // namespace Quillmoor
