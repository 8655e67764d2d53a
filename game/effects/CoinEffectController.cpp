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

Velm::Sequence CoinEffectController::CRCoinReward(int index, Velm::Vector2 firstPos, Velm::Vector2 finalPos) {
    co_await CRMove(firstPos, BURST_TIME, false);
    if (index > 0) co_await Velm::Wait::Seconds(static_cast<double>(index) * STAGGER);
    co_await CRMove(finalPos, FLIGHT_TIME, false);
    Finish();
}

Velm::Sequence CoinEffectController::CRCoinUpdate(Velm::Vector2 targetPos) {
    co_await CRMove(targetPos, DRIFT_TIME, true);
    Finish();
}

Velm::Sequence CoinEffectController::CRMove(Velm::Vector2 target, float duration, bool fade) {
    if (!rectTransform) co_return;
    const Velm::Vector2 start = rectTransform->AnchoredPosition();
    for (float t = 0; t < duration;) {
        t += Velm::Time::DeltaTime();
        const float f = Velm::Mathf::Clamp01(t / duration);
        rectTransform->SetAnchoredPosition(start + (target - start) * f);
        if (fade) SetAlpha(1 - f);
        if (t < duration) co_await Velm::Wait::NextFrame();
    }
    rectTransform->SetAnchoredPosition(target);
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
