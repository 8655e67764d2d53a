#include "game/effects/CoinEffectController.h"

#include <cstdint>
#include <string>
#include <utility>

#include "engine/core/Clock.h"
#include "engine/core/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace Quillmoor {

std::string CoinEffectController::AmountText(int amount) {
    // The sign is written once: a negative amount reads "-5", and 0 reads "-0".
    const std::int64_t value = amount;
    return (value > 0 ? "+" : "-") + std::to_string(value < 0 ? -value : value);
}

void CoinEffectController::OnInitCoinRewardEffect(int index, Velm::Vector2 firstPos, Velm::Vector2 finalPos,
                                                  std::function<void()> callback) {
    if (Begin(true, std::move(callback))) StartSequence(CRCoinReward(index, firstPos, finalPos));
}

void CoinEffectController::OnInitCoinUpdateEffect(Velm::Vector2 targetPos, int amount, std::function<void()> callback) {
    if (cashText) cashText->SetText(AmountText(amount));
    if (Begin(false, std::move(callback))) StartSequence(CRCoinUpdate(targetPos));
}

bool CoinEffectController::Begin(bool coin, std::function<void()> callback) {
    // A restart while busy settles the earlier effect's callback first.
    if (busy_ && callback_) std::exchange(callback_, nullptr)();
    StopAllSequences();
    callback_ = std::move(callback);
    busy_ = gameObject().ActiveInHierarchy();
    SetAlpha(1);
    if (rewardCashPanel) rewardCashPanel->SetActive(coin);
    if (updateCashPanel) updateCashPanel->SetActive(!coin);
    // Hidden, the object cannot run its effect; the callback is settled at once.
    if (!busy_ && callback_) std::exchange(callback_, nullptr)();
    return busy_;
}

// The moves are written out in one routine each, with no nested routines: the frame of every
// routine is allocated when the effect starts, none while the coin is in the air.
Velm::Sequence CoinEffectController::CRCoinReward(int index, Velm::Vector2 firstPos, Velm::Vector2 finalPos) {
    Velm::Vector2 start = At();
    for (float t = 0; t < BURST_TIME;) {
        t += Velm::Time::DeltaTime();
        MoveBetween(start, firstPos, t / BURST_TIME);
        if (t < BURST_TIME) co_await Velm::Wait::NextFrame();
    }
    if (index > 0) co_await Velm::Wait::Seconds(static_cast<double>(index) * STAGGER);
    start = At();
    for (float t = 0; t < FLIGHT_TIME;) {
        t += Velm::Time::DeltaTime();
        MoveBetween(start, finalPos, t / FLIGHT_TIME);
        if (t < FLIGHT_TIME) co_await Velm::Wait::NextFrame();
    }
    Finish();
}

Velm::Sequence CoinEffectController::CRCoinUpdate(Velm::Vector2 targetPos) {
    const Velm::Vector2 start = At();
    for (float t = 0; t < DRIFT_TIME;) {
        t += Velm::Time::DeltaTime();
        const float f = MoveBetween(start, targetPos, t / DRIFT_TIME);
        SetAlpha(1 - f);
        if (t < DRIFT_TIME) co_await Velm::Wait::NextFrame();
    }
    Finish();
}

Velm::Vector2 CoinEffectController::At() const { return rectTransform ? rectTransform->AnchoredPosition() : Velm::Vector2{}; }

float CoinEffectController::MoveBetween(Velm::Vector2 start, Velm::Vector2 target, float progress) {
    const float f = Velm::Mathf::Clamp01(progress);
    if (rectTransform) rectTransform->SetAnchoredPosition(start + (target - start) * f);
    return f;
}

void CoinEffectController::Finish() {
    busy_ = false;
    if (callback_) std::exchange(callback_, nullptr)();
    SetAlpha(1);
    gameObject().SetActive(false);
}

void CoinEffectController::OnDisable() {
    // Switched off before it arrived: the owner's callback still runs, so a coin's share is
    // credited even when its screen closes.
    busy_ = false;
    SetAlpha(1);
    if (callback_) std::exchange(callback_, nullptr)();
}

void CoinEffectController::OnApplicationQuit() {
    if (busy_) gameObject().SetActive(false);
}

void CoinEffectController::SetAlpha(float alpha) {
    if (canvasGroup) canvasGroup->SetAlpha(alpha);
}

}  // namespace Quillmoor
