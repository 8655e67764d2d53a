#pragma once

#include "game/screens/BaseViewController.h"
#include "game/screens/CoinTextFollower.h"
#include "game/screens/LevelResult.h"

namespace Velm::UI {
class CanvasGroup;
class RectTransform;
class Text;
}  // namespace Velm::UI

namespace Quillmoor {

class ResultPanelController;

// The end-of-level screen: completed or failed, the stars won, the level and the coins, and the
// way on: the next level or a replay, home, the shop, and the store page to rate the game. Its
// bars keep inside the device's safe area.
class EndGameViewController : public BaseViewController {
public:
    static constexpr float TopBarShownY = -10;
    static constexpr float TopBarHiddenY = 300;
    static constexpr float BottomBarHiddenY = -500;

    Velm::UI::CanvasGroup* mainCanvasGroup = nullptr;
    Velm::UI::RectTransform* topPanelTrans = nullptr;
    Velm::UI::RectTransform* buttonsPanelTrans = nullptr;
    Velm::UI::RectTransform* bottonPanelTrans = nullptr;
    Velm::UI::RectTransform* nextLevelButtonTrans = nullptr;
    Velm::UI::RectTransform* replayLevelButtonTrans = nullptr;
    Velm::UI::Text* currentLevelText = nullptr;
    Velm::UI::Text* totalCoinsText = nullptr;
    ResultPanelController* resultPanel = nullptr;
    // The buttons, for scripted taps.
    Velm::UI::RectTransform* homeButtonTrans = nullptr;
    Velm::UI::RectTransform* shopButtonTrans = nullptr;
    Velm::UI::RectTransform* rateAppButtonTrans = nullptr;

    void OnShow() override;
    void OnClose() override;
    // Escape goes home, as the home button does.
    bool OnBackKey() override;
    // Next level and replay: the session has already set the level that comes.
    void OnClickPlayButton();
    void OnClickHomeButton();
    void OnClickShopButton();
    void OnClickRateAppButton();

    // The result shown, as it was when the screen opened.
    const LevelResult& Result() const { return result_; }

private:
    LevelResult result_;
    CoinTextFollower coins_;
};

}  // namespace Quillmoor
