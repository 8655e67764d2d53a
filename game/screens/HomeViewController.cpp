#include "game/screens/HomeViewController.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/progress/PlayerDataHandler.h"
#include "game/screens/ViewManager.h"

namespace Quillmoor {

void HomeViewController::OnShow() {
    if (topPanelTrans) {
        const float x = topPanelTrans->AnchoredPosition().x;
        MoveRectTransform(topPanelTrans, topPanelTrans->AnchoredPosition(), {x, -50}, 0.5f);
    }
    if (bottomPanelTrans) {
        const float x = bottomPanelTrans->AnchoredPosition().x;
        MoveRectTransform(bottomPanelTrans, bottomPanelTrans->AnchoredPosition(), {x, 0}, 0.75f);
    }
    ScaleRectTransform(gameNameTrans, {0, 0}, {1, 1}, 1.0f);
    ScaleRectTransform(playButtonTrans, {0, 0}, {1, 1}, 0.5f);
    if (currentLevelText) currentLevelText->SetText("Level: " + std::to_string(PlayerDataHandler::GetCurrentLevel()));
    if (totalCoinsText) totalCoinsText->SetText(std::to_string(PlayerDataHandler::GetTotalCoin()));
}

void HomeViewController::OnClose() {
    if (topPanelTrans) topPanelTrans->SetAnchoredPosition({topPanelTrans->AnchoredPosition().x, 250});
    if (bottomPanelTrans) bottomPanelTrans->SetAnchoredPosition({bottomPanelTrans->AnchoredPosition().x, -500});
    if (gameNameTrans) gameNameTrans->transform().SetLocalScale({0, 0, 0});
    if (playButtonTrans) playButtonTrans->transform().SetLocalScale({0, 0, 0});
    gameObject().SetActive(false);
}

void HomeViewController::OnClickLeaderboardButton() {
    PlayButtonSound();
    if (ViewManager::Instance) ViewManager::Instance->OnShowView(ViewType::LEADERBOARD_VIEW);
}

void HomeViewController::OnClickShopButton() {
    PlayButtonSound();
    if (ViewManager::Instance) ViewManager::Instance->OnShowView(ViewType::IAP_VIEW);
}

void HomeViewController::OnClickPlayButton() {
    PlayButtonSound();
    LoadScene(playScene, 0.25f);
}

}  // namespace Quillmoor
