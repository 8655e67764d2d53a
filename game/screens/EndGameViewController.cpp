/*
 * Presents a finished level and offers the ways on. OnShow copies the session's outcome, slides
 * and scales the panels in, hands the copy to the result panel and picks the buttons that fit.
 * OnClose puts the panels back at their hidden places, from where the next OnShow animates them.
 * The click handlers either load a scene or switch the view.
 */
#include "game/screens/EndGameViewController.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/rules/IngameManager.h"
#include "game/screens/ResultPanelController.h"
#include "game/screens/ViewManager.h"
#include "game/services/ShareManager.h"

namespace Quillmoor {

namespace {
// Keeps the bar's x and moves only its height; a missing bar is skipped.
void SetY(Velm::UI::RectTransform* rect, float y) {
    if (rect) rect->SetAnchoredPosition({rect->AnchoredPosition().x, y});
}
}  // namespace

void EndGameViewController::OnShow() {
    // Copied now: Play or Home may replace the session's scene while the stars still pop in.
    result_ = {};
    // Without a session the result keeps its default values.
    if (const IngameManager* session = IngameManager::Instance) {
        // Any state other than a completed level is shown as not completed.
        result_.completed = session->IngameState == IngameState::Ingame_CompleteLevel;
        result_.level = session->CurrentLevel;
        result_.stars = session->CurrentStar;
        result_.hasNextLevel = session->HasNextLevel();
    }
    FadeInCanvasGroup(mainCanvasGroup, 0.75f, 0);
    if (topPanelTrans) {
        // The slide starts wherever the bar stands, which after OnClose is its hidden height.
        const Velm::Vector2 from = topPanelTrans->AnchoredPosition();
        MoveRectTransform(topPanelTrans, from, {from.x, TopBarShownY}, 0.5f);
    }
    if (bottonPanelTrans) {
        const Velm::Vector2 from = bottonPanelTrans->AnchoredPosition();
        MoveRectTransform(bottonPanelTrans, from, {from.x, 0}, 0.5f);
    }
    ScaleRectTransform(buttonsPanelTrans, {0, 0}, {1, 1}, 0.5f);
    if (resultPanel) {
        resultPanel->gameObject().SetActive(true);
        // Nothing here waits for the result panel, so its callback is empty.
        resultPanel->OnShow([] {}, result_);
    }
    if (currentLevelText) currentLevelText->SetText("Level: " + std::to_string(result_.level));
    // Follows the balance while the screen is open: a purchase in the shop, a cloud copy.
    coins_.Follow(totalCoinsText);
    if (replayLevelButtonTrans) replayLevelButtonTrans->gameObject().SetActive(!result_.completed);
    // Completing the last level shows neither button: replay needs a level not completed, and next
    // needs one to follow.
    if (nextLevelButtonTrans) nextLevelButtonTrans->gameObject().SetActive(result_.completed && result_.hasNextLevel);
}

void EndGameViewController::OnClose() {
    if (mainCanvasGroup) mainCanvasGroup->SetAlpha(0);
    if (buttonsPanelTrans) buttonsPanelTrans->transform().SetLocalScale({0, 0, 0});
    if (resultPanel) resultPanel->gameObject().SetActive(false);
    SetY(topPanelTrans, TopBarHiddenY);
    SetY(bottonPanelTrans, BottomBarHiddenY);
    coins_.Stop();
    gameObject().SetActive(false);
}

void EndGameViewController::OnClickPlayButton() {
    PlayButtonSound();
    // The same scene serves next level and replay, as the level to play is not passed along here.
    LoadScene("Ingame", 0.25f);
}

void EndGameViewController::OnClickHomeButton() {
    PlayButtonSound();
    LoadScene("Home", 0.25f);
}

void EndGameViewController::OnClickShopButton() {
    PlayButtonSound();
    if (ViewManager::Instance) ViewManager::Instance->OnShowView(ViewType::IAP_VIEW);
}

void EndGameViewController::OnClickRateAppButton() {
    PlayButtonSound();
    if (ShareManager* share = ShareManager::Instance) share->OpenAppUrl();
}

bool EndGameViewController::OnBackKey() {
    OnClickHomeButton();
    return true;
}

}  // namespace Quillmoor
