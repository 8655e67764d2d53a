#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Sequence.h"
#include "engine/core/Signal.h"
#include "game/ui/toast/ToastOptions.h"

namespace Quillmoor {

// Owns every change of the coin balance. The balance itself lives only in the player record; the
// manager writes it there, rolls it up or down over ROLL_TIME so that coin displays count, tells
// the screens each new total and reports gains as a toast. One per run of the app, reached as
// Instance.
//
// Rolling changes add only the difference since their previous step to whatever the stored
// balance is at that moment, so overlapping changes (and direct ones) always end at the sum of
// them all. Balances are kept within 0 to 2147483647.
class CoinManager : public Velm::Component {
public:
    static constexpr float ROLL_TIME = 0.25f;
    static constexpr std::int64_t MAX_COINS = 2147483647;
    static CoinManager* Instance;

    // Raised with the new total after every change.
    Velm::Signal<int> TotalCoinChanged;
    Velm::Signal<int> CollectedCoinChanged;

    // Editor-supplied: the balance of a brand-new player record.
    int initialCoins = 500;

    int InitialCoins() const { return initialCoins; }
    int CollectedCoins() const { return collectedCoins_; }
    void SetCollectedCoins(int amount);

    // The stored balance.
    int TotalCoins() const;
    // The stored balance less what rolling removals have still to take: what a purchase may spend.
    int AvailableCoins() const;
    bool CanAfford(int amount) const { return amount <= AvailableCoins(); }

    // Changes the balance by amount, at once (delay 0) or rolling after `delay` seconds; the
    // callback runs when the change is complete.
    void AddTotalCoins(int amount, float delay = 0, std::function<void()> callback = {});
    // The same for a removal. Refused (false, nothing changes, no callback) when the amount is
    // more than AvailableCoins, so that two purchases in one rolling window cannot overdraw.
    bool RemoveTotalCoins(int amount, float delay = 0, std::function<void()> callback = {});

    // Announces a balance that was changed directly in the player record: the gain toast when
    // showGain and the stored balance is above `previous`, then the event.
    void RefreshBalance(bool showGain, int previous);

    // Applies what every rolling change has still to add or take, at once, and runs their
    // callbacks. Done on pause and before the manager goes away, so nothing is left half-counted.
    void SettleRollingChanges();
    bool Rolling() const { return !rolling_.empty(); }

    // The toast text for a gain: "coin +25".
    static std::string FormatCoinGain(std::int64_t gain);
    // The gain toast's options: gains close together merge into one toast under "currency.coin".
    static const ToastOptions& CoinToastOptions();
    static constexpr const char* COIN_TOAST_KEY = "currency.coin";

protected:
    void Awake() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

private:
    struct RollingChange {
        std::int64_t start = 0;
        std::int64_t end = 0;
        std::int64_t applied = 0;  // what the steps so far have added (negative for removals)
        std::function<void()> callback;
        Velm::SequenceHandle sequence;
    };

    void StartChange(std::int64_t amount, float delay, std::function<void()> callback);
    // Stores the balance (clamped) and announces it; false when the record could not be written.
    bool SetTotalCoins(std::int64_t value);
    void Announce(int previous, int current);
    // Applies a step of a rolling change: the balance moves by delta - applied.
    void Step(RollingChange& change, std::int64_t delta);
    void Forget(const RollingChange* change);
    Velm::Sequence CRRoll(RollingChange* change, float delay);

    int collectedCoins_ = 0;
    std::vector<std::unique_ptr<RollingChange>> rolling_;
};

}  // namespace Quillmoor
