#include "game/progress/CoinManager.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>

#include "engine/core/Clock.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "game/common/EasyType.h"
#include "game/progress/PlayerDataHandler.h"
#include "game/progress/PlayerDataHost.h"
#include "game/ui/toast/ToastOverlay.h"

namespace Quillmoor {

CoinManager* CoinManager::Instance = nullptr;

namespace {
std::int64_t Clamp(std::int64_t value) { return std::clamp<std::int64_t>(value, 0, CoinManager::MAX_COINS); }
}  // namespace

void CoinManager::Awake() {
    // One for the whole run: a later copy stays idle and the first keeps its state.
    if (Instance && Instance != this) {
        Velm::Log::Warning("A second CoinManager is ignored");
        return;
    }
    Instance = this;
    // A cloud copy that replaced the record brings its own balance: the coin displays show it
    // as it is, without counting to it and without a gain toast.
    PlayerDataHost::SetSnapshotAppliedHandler([this] { RefreshBalance(false, TotalCoins()); });
}

void CoinManager::OnDestroy() {
    SettleRollingChanges();
    if (Instance != this) return;
    PlayerDataHost::SetSnapshotAppliedHandler({});
    Instance = nullptr;
}

// A hidden manager's sequences end; what they had still to count is applied first.
void CoinManager::OnDisable() { SettleRollingChanges(); }

void CoinManager::OnApplicationPause(bool paused) {
    if (paused) SettleRollingChanges();
}

void CoinManager::OnApplicationQuit() { SettleRollingChanges(); }

std::string CoinManager::FormatCoinGain(std::int64_t gain) { return "coin +" + std::to_string(gain); }

void CoinManager::SetCollectedCoins(int amount) {
    collectedCoins_ = amount;
    CollectedCoinChanged.Emit(amount);
}

int CoinManager::TotalCoins() const { return PlayerDataHandler::GetTotalCoin(); }

int CoinManager::AvailableCoins() const {
    std::int64_t available = TotalCoins();
    for (const auto& change : rolling_) {
        const std::int64_t remaining = (change->end - change->start) - change->applied;
        if (remaining < 0) available += remaining;
    }
    return static_cast<int>(Clamp(available));
}

void CoinManager::AddTotalCoins(int amount, float delay, std::function<void()> callback) {
    StartChange(amount, delay, std::move(callback));
}

bool CoinManager::RemoveTotalCoins(int amount, float delay, std::function<void()> callback) {
    if (amount > AvailableCoins()) return false;
    StartChange(-static_cast<std::int64_t>(amount), delay, std::move(callback));
    return true;
}

void CoinManager::StartChange(std::int64_t amount, float delay, std::function<void()> callback) {
    const std::int64_t start = TotalCoins();
    // A manager that cannot run sequences (hidden) changes the balance at once.
    if (delay == 0 || !gameObject().ActiveInHierarchy()) {
        SetTotalCoins(start + amount);
        if (callback) callback();
        return;
    }
    auto change = std::make_unique<RollingChange>();
    change->start = start;
    change->end = start + amount;
    change->callback = std::move(callback);
    RollingChange* raw = change.get();
    rolling_.push_back(std::move(change));
    raw->sequence = StartSequence(CRRoll(raw, delay));
}

Velm::Sequence CoinManager::CRRoll(RollingChange* change, float delay) {
    if (delay > 0) co_await Velm::Wait::Seconds(delay);
    const std::int64_t total = change->end - change->start;
    for (float t = 0; t < ROLL_TIME;) {
        t += Velm::Time::DeltaTime();
        const float f = Velm::Mathf::Clamp01(EasyType::EaseOutQuad(t / ROLL_TIME));
        // The shown value is worked out in single precision, rounded halves to even.
        const float target = static_cast<float>(change->start) + f * static_cast<float>(total);
        // Large balances are not exact in single precision: a step never goes past the change.
        const std::int64_t delta = static_cast<std::int64_t>(std::nearbyint(target)) - change->start;
        Step(*change, std::clamp<std::int64_t>(delta, std::min<std::int64_t>(total, 0), std::max<std::int64_t>(total, 0)));
        co_await Velm::Wait::NextFrame();
    }
    Step(*change, total);
    std::function<void()> callback = std::move(change->callback);
    Forget(change);
    if (callback) callback();
}

void CoinManager::Step(RollingChange& change, std::int64_t delta) {
    if (delta == change.applied) return;  // nothing moves this frame: no write
    if (SetTotalCoins(static_cast<std::int64_t>(TotalCoins()) + delta - change.applied)) change.applied = delta;
}

void CoinManager::Forget(const RollingChange* change) {
    std::erase_if(rolling_, [change](const auto& c) { return c.get() == change; });
}

void CoinManager::SettleRollingChanges() {
    // Callbacks and listeners may start new changes; those are not part of this settlement.
    std::vector<std::unique_ptr<RollingChange>> settling = std::move(rolling_);
    rolling_.clear();
    for (auto& change : settling) {
        StopSequence(change->sequence);
        Step(*change, change->end - change->start);
    }
    for (auto& change : settling)
        if (change->callback) std::exchange(change->callback, nullptr)();
}

bool CoinManager::SetTotalCoins(std::int64_t value) {
    const int previous = TotalCoins();
    const int current = static_cast<int>(Clamp(value));
    try {
        PlayerDataHandler::UpdateTotalCoin(current);
    } catch (const std::exception& e) {
        Velm::Log::Error(std::string("The coin balance could not be saved: ") + e.what());
        return false;
    }
    // A refused write leaves the stored balance as it was (the record handler logs it): a
    // rolling change then tries its step again on the next frame.
    if (PlayerDataHandler::LastSaveFailed()) return false;
    Announce(previous, current);
    return true;
}

const ToastOptions& CoinManager::CoinToastOptions() {
    static const ToastOptions options = [] {
        ToastOptions o;
        o.MergeKey = COIN_TOAST_KEY;
        return o;
    }();
    return options;
}

void CoinManager::Announce(int previous, int current) {
    if (current > previous) {
        static const ToastOverlay::Format format = FormatCoinGain;
        ToastOverlay::ShowNumeric(static_cast<std::int64_t>(current) - previous, format, CoinToastOptions());
    }
    TotalCoinChanged.Emit(current);
}

void CoinManager::RefreshBalance(bool showGain, int previous) {
    const int current = TotalCoins();
    if (showGain)
        Announce(previous, current);
    else
        TotalCoinChanged.Emit(current);
}

}  // namespace Quillmoor
