#pragma once

#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Sequence.h"

namespace Velm {
class GameObject;
}
namespace Velm::UI {
class CanvasGroup;
class RectTransform;
class Text;
}  // namespace Velm::UI

namespace Quillmoor {

// One flying coin or floating amount label on a screen's user interface. The owner takes it from
// its pool, places and shows it, and starts one of the two effects; the object hides itself at
// the end, which gives it back. Positions are anchored positions in the parent's layout units.
//
// The callback runs exactly once: when the coin arrives, or when the object is switched off
// before that (a screen closing, a scene ending). Coins credited there are never lost.
class CoinEffectController : public Velm::Component {
public:
    static constexpr float BURST_TIME = 0.2f;
    static constexpr float STAGGER = 0.01f;  // extra wait per index between burst and flight
    static constexpr float FLIGHT_TIME = 0.3f;
    static constexpr float DRIFT_TIME = 0.5f;

    // Editor-supplied.
    Velm::UI::RectTransform* rectTransform = nullptr;
    Velm::GameObject* updateCashPanel = nullptr;  // the amount label
    Velm::GameObject* rewardCashPanel = nullptr;  // the coin
    Velm::UI::CanvasGroup* canvasGroup = nullptr;
    Velm::UI::Text* cashText = nullptr;

    Velm::UI::RectTransform* RectTransform() const { return rectTransform; }

    // A coin that bursts out to firstPos, waits index × STAGGER seconds and flies to finalPos.
    void OnInitCoinRewardEffect(int index, Velm::Vector2 firstPos, Velm::Vector2 finalPos, std::function<void()> callback);
    // The amount label ("+50", "-5", "-0") drifting to targetPos while it fades out.
    void OnInitCoinUpdateEffect(Velm::Vector2 targetPos, int amount, std::function<void()> callback);

    // The label's text for an amount.
    static std::string AmountText(int amount);
    // From the start call until the object hides itself.
    bool Busy() const { return busy_; }

protected:
    void OnDisable() override;
    // The app is closing: the coin is credited while the coin manager is still there.
    void OnApplicationQuit() override;

private:
    // False when the object is hidden and cannot run the effect.
    bool Begin(bool coin, std::function<void()> callback);
    void Finish();
    void SetAlpha(float alpha);
    Velm::Sequence CRCoinReward(int index, Velm::Vector2 firstPos, Velm::Vector2 finalPos);
    Velm::Sequence CRCoinUpdate(Velm::Vector2 targetPos);
    Velm::Vector2 At() const;
    // Places the object `progress` (clamped to 0 to 1) of the way from start to target, linearly;
    // returns the clamped progress.
    float MoveBetween(Velm::Vector2 start, Velm::Vector2 target, float progress);

    std::function<void()> callback_;
    bool busy_ = false;
};

}  // namespace Quillmoor
