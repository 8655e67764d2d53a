/*
 * Runs the level-select screen around one confirmation panel. ShowConfirmPanel records the tapped
 * level in targetLevel and fills the panel, and the Start handler later passes that same number to
 * the player data before asking for the "Ingame" scene. The panel's own active flag decides
 * whether Back closes it or leaves for "Home".
 */
#include "game/screens/LevelViewController.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/progress/PlayerDataHandler.h"
#include "game/screens/map/MapManager.h"

namespace Quillmoor {

MapManager* LevelViewController::Map() {
    // The screen outlives every "Level" scene; the map of a scene that has gone is never used.
    if (mapManager != MapManager::Instance) mapManager = MapManager::Instance;
    return mapManager;
}

void LevelViewController::OnShow() {
    if (confirmPanel) confirmPanel->SetActive(false);
    Map();
}

void LevelViewController::OnClose() {
    if (confirmPanel) confirmPanel->SetActive(false);
    gameObject().SetActive(false);
}

void LevelViewController::ShowConfirmPanel(int level) {
    targetLevel = level;
    if (levelText) levelText->SetText("LEVEL: " + std::to_string(level));
    if (confirmPanel) confirmPanel->SetActive(true);
    const int stars = PlayerDataHandler::GetStar(level);
    if (stars < 0 || stars > 3) return;
    const auto paint = [&](Velm::UI::Image* star, bool earned) {
        if (star) star->SetColor(earned ? unlockedColor : lockedColor);
    };
    // Stars fill from the left, and all three are painted so that no colour of the previous level
    // remains: 2 stars give left and centre unlockedColor and right lockedColor.
    paint(leftStar, stars >= 1);
    paint(centerStar, stars >= 2);
    paint(rightStar, stars >= 3);
}

void LevelViewController::OnClickStartButton() {
    PlayButtonSound();
    // Written before the scene change is requested, so the choice is already recorded when
    // "Ingame" loads.
    PlayerDataHandler::UpdateTargetLevel(targetLevel);
    LoadScene("Ingame", 0.25f);
}

void LevelViewController::OnClickCloseButton() {
    PlayButtonSound();
    if (confirmPanel) confirmPanel->SetActive(false);
}

void LevelViewController::OnClickCurrentLevelButton() {
    PlayButtonSound();
    if (MapManager* map = Map()) map->SnapToCurrent();
}

void LevelViewController::OnClickHomeButton() {
    PlayButtonSound();
    LoadScene("Home", 0.25f);
}

bool LevelViewController::OnBackKey() {
    // With the panel open, one press closes it and the next goes home.
    if (confirmPanel && confirmPanel->ActiveSelf())
        OnClickCloseButton();
    else
        OnClickHomeButton();
    return true;
}

}  // namespace Quillmoor
