#pragma once

#include "engine/core/Math.h"
#include "game/screens/BaseViewController.h"

namespace Velm::UI {
class Image;
class RectTransform;
class Text;
}  // namespace Velm::UI

namespace Quillmoor {

class MapManager;

// The level map's screen: the Home and current-level controls over the map, and the
// confirmation panel that a tap on an unlocked stop opens, with the level's number, its stars and
// Start.
class LevelViewController : public BaseViewController {
public:
    Velm::Color lockedColor{0.5f, 0.5f, 0.5f, 1};
    Velm::Color unlockedColor{1, 0.92156863f, 0.015686275f, 1};
    Velm::GameObject* confirmPanel = nullptr;
    Velm::UI::Image* centerStar = nullptr;
    Velm::UI::Image* rightStar = nullptr;
    Velm::UI::Image* leftStar = nullptr;
    Velm::UI::Text* levelText = nullptr;
    // The map of the "Level" scene shown last; looked up again when that scene is gone.
    MapManager* mapManager = nullptr;
    int targetLevel = 0;

    void OnShow() override;
    void OnClose() override;
    void ShowConfirmPanel(int level);

    void OnClickStartButton();
    void OnClickCloseButton();
    void OnClickCurrentLevelButton();
    void OnClickHomeButton();
    // Escape closes the level's panel, or goes home.
    bool OnBackKey() override;

private:
    MapManager* Map();
};

}  // namespace Quillmoor
