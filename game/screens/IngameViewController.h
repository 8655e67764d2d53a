#pragma once

#include "engine/core/Math.h"
#include "game/screens/BaseViewController.h"

namespace Velm::UI {
class HorizontalLayoutGroup;
class RectTransform;
class Text;
}  // namespace Velm::UI

namespace Quillmoor {

class CoinFlightManager;
class CoinManager;
class StarPanelController;

// The heads-up display over the board while a level is played: level, coins, the time with its
// star rating and the booster row. It lays itself out inside the device's safe area again
// whenever the screen or the safe area changes.
class IngameViewController : public BaseViewController {
public:
    static constexpr float MaxHudWidth = 980;
    static constexpr float MinBoostSpacing = 14;
    static constexpr float MaxBoostSpacing = 30;
    // The top bar's own inset from the top edge, which the safe area's margin may take over.
    static constexpr float TopBarInset = 46;
    // Where the top bar waits above the screen while the screen is closed.
    static constexpr float TopBarHiddenY = 250;
    static constexpr const char* SaveFailedText = "Progress not saved";

    Velm::UI::RectTransform* viewTransform = nullptr;
    Velm::UI::RectTransform* topPanelTrans = nullptr;
    Velm::UI::RectTransform* hudContent = nullptr;
    Velm::UI::HorizontalLayoutGroup* boostButtonRow = nullptr;
    Velm::UI::RectTransform* coinTargetTrans = nullptr;
    Velm::UI::Text* levelText = nullptr;
    Velm::UI::Text* coinText = nullptr;
    StarPanelController* starPanel = nullptr;
    // The coin flights of the screen and their pool.
    CoinFlightManager* coinFlights = nullptr;

    Velm::UI::RectTransform* ViewTransform() const { return viewTransform; }
    StarPanelController* StarPanel() const { return starPanel; }

    void OnShow() override;
    void OnClose() override;

    // Coins paid on the board at a world position: they fly into the coin display and are
    // credited through the coin manager as each lands.
    void CreateCoinEffect(Velm::Vector3 worldPos, int amount);
    void ShowCoins(int total);

    // What the layout works out for a screen rectangle V and a safe area S (both in the root
    // panel's units), n buttons of width b and a row of the given height.
    struct HudLayout {
        float stripWidth = 0;
        Velm::Vector2 stripPosition;
        float rowWidth = 0;
        float spacing = 0;
        float buttonScale = 1;
        Velm::Vector2 rowPosition;
    };
    static HudLayout ComputeLayout(Velm::Rect view, Velm::Rect safe, int buttons, float buttonWidth, float rowHeight);
    // Lays out when the screen rectangle or the safe area changed since the last time.
    void CheckLayout();

protected:
    void OnEnable() override;
    void LateUpdate() override;

private:
    void ApplyLayout(Velm::Rect view, Velm::Rect safe);
    void StopFollowingCoins();

    // A save of the player's progress that failed is told once, until a save works again.
    bool toldSaveFailed_ = false;
    Velm::Rect lastViewBounds_{};
    Velm::Rect lastSafeArea_{};
    // The coin manager whose total the coin text follows while the screen shows.
    CoinManager* followedCoins_ = nullptr;
    int coinSubscription_ = 0;
};

}  // namespace Quillmoor
