/*
 * Runs the home screen: OnShow slides the bars in, scales up the title and play button, follows
 * the coin total and starts a looping frame animation for each customer that has frames. OnClose
 * undoes this by hiding the settings panel, moving everything back to its hidden place and
 * switching the object off. The buttons load the play scene, change the view or open the settings
 * panel.
 */
#include "game/screens/HomeViewController.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/RandomGenerator.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/progress/PlayerDataHandler.h"
#include "game/screens/SettingPanelController.h"
#include "game/screens/ViewManager.h"

namespace Quillmoor {

void HomeViewController::OnShow() {
    if (topPanelTrans) {
        // Only the height is animated; x stays as laid out.
        const float x = topPanelTrans->AnchoredPosition().x;
        MoveRectTransform(topPanelTrans, topPanelTrans->AnchoredPosition(), {x, -50}, 0.5f);
    }
    if (bottomPanelTrans) {
        const float x = bottomPanelTrans->AnchoredPosition().x;
        MoveRectTransform(bottomPanelTrans, bottomPanelTrans->AnchoredPosition(), {x, 0}, 0.75f);
    }
    ScaleRectTransform(gameNameTrans, {0, 0}, {1, 1}, 1.0f);
    ScaleRectTransform(playButtonTrans, {0, 0}, {1, 1}, 0.5f);
    coins_.Follow(totalCoinsText);
    if (currentLevelText) currentLevelText->SetText("Level: " + std::to_string(PlayerDataHandler::GetCurrentLevel()));
    // The sequence keeps a pointer to the member list, not a copy, so the frames must stay in
    // place while it runs.
    if (leftCustomer && !leftCustomerAnims.empty()) StartSequence(CRCustomerAnimation(leftCustomer, &leftCustomerAnims));
    if (rightCustomer && !rightCustomerAnims.empty()) StartSequence(CRCustomerAnimation(rightCustomer, &rightCustomerAnims));
}

void HomeViewController::OnClose() {
    if (settingPanel) settingPanel->OnHide();
    // Outside the shown position of -50, so the next OnShow has a distance to slide.
    if (topPanelTrans) topPanelTrans->SetAnchoredPosition({topPanelTrans->AnchoredPosition().x, 250});
    if (bottomPanelTrans) bottomPanelTrans->SetAnchoredPosition({bottomPanelTrans->AnchoredPosition().x, -500});
    if (gameNameTrans) gameNameTrans->transform().SetLocalScale({0, 0, 0});
    if (playButtonTrans) playButtonTrans->transform().SetLocalScale({0, 0, 0});
    coins_.Stop();
    gameObject().SetActive(false);
}

bool HomeViewController::OnBackKey() {
    // False says the key was not used here: only an open settings panel takes it.
    if (!settingPanel || !settingPanel->gameObject().ActiveSelf()) return false;
    settingPanel->OnClickCloseButton();
    return true;
}

Velm::Sequence HomeViewController::CRCustomerAnimation(Velm::UI::Image* customer, const Frames* frames) {
    // A random start keeps the two customers from moving in step.
    co_await Velm::Wait::Seconds(Velm::Random::Range(0.7f, 1.2f));
    // Tested once per round, so a round already begun plays through its frames before the loop can
    // end.
    while (gameObject().ActiveInHierarchy()) {
        const std::size_t n = frames->size();
        for (std::size_t i = 0; i < n; ++i) {
            customer->SetSprite((*frames)[i]);
            co_await Velm::Wait::Seconds(0.035);
        }
        // Plays the frames back to the first, with the last one shown twice: three frames run 0,
        // 1, 2, 2, 1, 0. The test comes before the decrement because i is unsigned and could never
        // drop below 0.
        for (std::size_t i = n; i-- > 0;) {
            customer->SetSprite((*frames)[i]);
            co_await Velm::Wait::Seconds(0.035);
        }
        co_await Velm::Wait::Seconds(Velm::Random::Range(1.0f, 5.0f));
    }
}

void HomeViewController::OnClickPlayButton() {
    PlayButtonSound();
    LoadScene(playScene, 0.25f);
}

void HomeViewController::OnClickShopButton() {
    PlayButtonSound();
    if (ViewManager::Instance) ViewManager::Instance->OnShowView(ViewType::IAP_VIEW);
}

void HomeViewController::OnClickSettingButton() {
    PlayButtonSound();
    if (!settingPanel) return;
    // The panel is switched on first, so that its OnShow works on an active object.
    settingPanel->gameObject().SetActive(true);
    settingPanel->OnShow();
}

void HomeViewController::OnClickDailyRewardButton() {
    PlayButtonSound();
    if (ViewManager::Instance) ViewManager::Instance->OnShowView(ViewType::DAILY_REWARD_VIEW);
}

}  // namespace Quillmoor
