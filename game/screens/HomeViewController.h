#pragma once

#include <string>

#include "game/screens/BaseViewController.h"

namespace Velm::UI {
class RectTransform;
class Text;
}  // namespace Velm::UI

namespace Quillmoor {

// The home screen: the game's title, the player's level and coins, and the Play button.
class HomeViewController : public BaseViewController {
public:
    Velm::UI::RectTransform* topPanelTrans = nullptr;
    Velm::UI::RectTransform* bottomPanelTrans = nullptr;
    Velm::UI::RectTransform* gameNameTrans = nullptr;
    Velm::UI::RectTransform* playButtonTrans = nullptr;
    Velm::UI::RectTransform* leaderboardButtonTrans = nullptr;
    Velm::UI::Text* currentLevelText = nullptr;
    Velm::UI::Text* totalCoinsText = nullptr;
    // Where Play goes (editor-supplied): the level map.
    std::string playScene = "Level";

    void OnShow() override;
    void OnClose() override;
    void OnClickPlayButton();
    // Opens the leaderboard (its place until the settings panel exists).
    void OnClickLeaderboardButton();
    void OnClickShopButton();
};

}  // namespace Quillmoor
