#pragma once

#include "engine/core/Math.h"
#include "game/screens/BaseViewController.h"
#include "game/screens/CoinTextFollower.h"

namespace Velm::UI {
class HorizontalLayoutGroup;
class RectTransform;
class Text;
}  // namespace Velm::UI

namespace Quillmoor {

class BasketPanelController;
class CoinFlightManager;
class BoosterManager;
class BoostButtonController;
class BoostPanelController;
class LevelData;
class MessagePanelController;
class StarPanelController;
class TutorialPanelController;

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
    BoostButtonController* swapButton = nullptr;
    BoostButtonController* hammerButton = nullptr;
    BoostButtonController* coolerButton = nullptr;
    BoostButtonController* disruptorButton = nullptr;
    BoostButtonController* basketButton = nullptr;
    BoostPanelController* boostPanel = nullptr;
    MessagePanelController* messagePanel = nullptr;
    BasketPanelController* basketPanel = nullptr;
    TutorialPanelController* tutorialPanel = nullptr;
    // The coin flights of the screen and their pool.
    CoinFlightManager* coinFlights = nullptr;
    // The coin display doubles as the shop's button.
    Velm::UI::RectTransform* shopButtonTrans = nullptr;

    Velm::UI::RectTransform* ViewTransform() const { return viewTransform; }
    StarPanelController* StarPanel() const { return starPanel; }
    MessagePanelController* MessagePanel() const { return messagePanel; }
    BoostButtonController* CurrentButton() const { return currentButton_; }

    // When play starts: every button back to its template state, then the level's entries.
    void InitBoostButtons(const LevelData& levelData);
    void RefreshBoostAmounts();
    // Booster taps count only while the level is played and nothing is being resolved.
    bool BoosterClicksAllowed() const;
    void ShowBoostPanel(BoostButtonController* button);
    void ShowMessagePanel(BoostButtonController* button);
    // The booster action is over (used or not); the boosters' stock was settled by the session.
    void CloseMessagePanel(bool updateBoost);
    void ShowBasketPanel(BoostButtonController* button);
    void HideBasketPanel();
    // The session waits for the first-play hint to be read.
    void OnTutorialRequested();
    // The shop, with play held until it closes; taken only between turns, as booster taps are.
    void OnClickShopButton();
    // Escape closes the open panel. With none open it does nothing: one key must not throw a
    // level in progress away.
    bool OnBackKey() override;

    void OnShow() override;
    void OnClose() override;

    // Coins paid on the board at a world position: they fly into the coin display and are
    // credited through the coin manager as each lands.
    void CreateCoinEffect(Velm::Vector3 worldPos, int amount);
    // Writes a total into the coin text (for changes made without the coin manager).
    void ShowCoins(int total);
    // A price label rising from a screen point in pixels (a purchase's cost).
    void CreateMinusCoinEffect(int amount, Velm::Vector2 buttonPos);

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
    void OnDestroy() override { StopFollowingBoosters(); }
    void LateUpdate() override;

private:
    void ApplyLayout(Velm::Rect view, Velm::Rect safe);
    BoostButtonController* ButtonOf(int type) const;
    // The panels follow the boosters' prompt and chooser, which the turn logic closes.
    void FollowBoosters();
    void StopFollowingBoosters();

    BoostButtonController* currentButton_ = nullptr;
    int boostersHook_ = 0;
    BoosterManager* followed_ = nullptr;
    // The boosters the buttons were last set up for: shown again for the same level (back from
    // the shop), the screen follows them again.
    const BoosterManager* initialisedFor_ = nullptr;

    // A save of the player's progress that failed is told once, until a save works again.
    bool toldSaveFailed_ = false;
    Velm::Rect lastViewBounds_{};
    Velm::Rect lastSafeArea_{};
    CoinTextFollower coins_;
};

}  // namespace Quillmoor
