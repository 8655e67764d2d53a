/*
 * Drives the display over the board during a level and keeps it in step with the session, the
 * boosters and the shape of the screen. InitBoostButtons fills the booster row and connects to the
 * boosters' change signal, which from then on closes the message and basket panels and refreshes
 * the amounts. OnClose drops that connection, and OnShow takes it up again only while the same
 * boosters are running. Separately, LateUpdate compares the view and safe area rectangles, and a
 * difference sends them through ComputeLayout, which only calculates, and ApplyLayout, which
 * writes the result to the scene.
 */
#include "game/screens/IngameViewController.h"

#include <algorithm>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/effects/CoinFlightManager.h"
#include "game/progress/CoinManager.h"
#include "game/progress/PlayerDataHandler.h"
#include "game/rules/IngameManager.h"
#include "game/rules/LevelData.h"
#include "game/rules/turn/BoosterManager.h"
#include "game/screens/BasketPanelController.h"
#include "game/screens/BoostButtonController.h"
#include "game/screens/BoostPanelController.h"
#include "game/screens/MessagePanelController.h"
#include "game/screens/StarPanelController.h"
#include "game/screens/TutorialPanelController.h"
#include "game/screens/ViewManager.h"
#include "game/ui/toast/ToastOverlay.h"

namespace Quillmoor {

namespace {
// Accepts null, and calls SetActive only when the object's own flag differs from the wanted one.
void Show(Velm::Component* c, bool on) {
    if (c && c->gameObject().ActiveSelf() != on) c->gameObject().SetActive(on);
}
}  // namespace

void IngameViewController::OnShow() {
    if (starPanel) starPanel->gameObject().SetActive(true);
    Show(messagePanel, false);
    Show(basketPanel, false);
    // The bar slides from wherever it stands, which after OnClose is TopBarHiddenY, to 0 in half a
    // second.
    if (topPanelTrans) {
        const Velm::Vector2 from = topPanelTrans->AnchoredPosition();
        MoveRectTransform(topPanelTrans, from, {from.x, 0}, 0.5f);
    }
    const IngameManager* session = IngameManager::Instance;
    const int level = session ? session->CurrentLevel : 0;
    if (levelText) levelText->SetText("Level: " + std::to_string(level));
    // The clock shows the level's time until the timer starts.
    if (starPanel && session) starPanel->UpdateTime(session->TimeLeft());
    coins_.Follow(coinText);
    // Does not match until InitBoostButtons has run for the running boosters. The null test keeps
    // two null pointers from counting as a match.
    if (initialisedFor_ && initialisedFor_ == BoosterManager::Instance) {
        // Back to a level under way (from the shop): the boosters again, and a stock that may
        // have grown there.
        FollowBoosters();
        RefreshBoostAmounts();
    }
    if (coinFlights) coinFlights->FinishAll();
    if (tutorialPanel) {
        const bool watched = PlayerDataHandler::IsWatchedTutorial();
        Show(tutorialPanel, !watched);
        if (!watched) tutorialPanel->OnShow();
    }
}

// initialisedFor_ stays set, which is how the next OnShow recognises a level still under way. The
// top bar and the basket's main panel go back to the states from which OnShow and ShowBasketPanel
// animate them.
void IngameViewController::OnClose() {
    coins_.Stop();
    if (topPanelTrans) topPanelTrans->SetAnchoredPosition({topPanelTrans->AnchoredPosition().x, TopBarHiddenY});
    Show(boostPanel, false);
    Show(messagePanel, false);
    Show(basketPanel, false);
    if (basketPanel && basketPanel->MainPanel()) basketPanel->MainPanel()->transform().SetLocalScale({0, 0, 0});
    StopFollowingBoosters();
    currentButton_ = nullptr;
    gameObject().SetActive(false);
}

// Null stands both for a type outside the five cases and for a button that was not set, so callers
// test the result.
BoostButtonController* IngameViewController::ButtonOf(int type) const {
    switch (static_cast<PowerUpType>(type)) {
        case PowerUpType::Swap: return swapButton;
        case PowerUpType::Hammer: return hammerButton;
        case PowerUpType::Cooler: return coolerButton;
        case PowerUpType::Disruptor: return disruptorButton;
        case PowerUpType::Basket: return basketButton;
    }
    return nullptr;
}

// A type without an entry in the level keeps the state ResetButton gave it, so the resets must
// come before the OnInit calls.
void IngameViewController::InitBoostButtons(const LevelData& levelData) {
    // The screen outlives the level: what the last level set must not stay.
    for (int t = 0; t < 5; ++t)
        if (BoostButtonController* b = ButtonOf(t)) b->ResetButton();
    for (const PowerUpData& entry : levelData.powerUps)
        if (BoostButtonController* b = ButtonOf(static_cast<int>(entry.powerUpType))) b->OnInit(entry);
    FollowBoosters();
    initialisedFor_ = BoosterManager::Instance;
}

void IngameViewController::RefreshBoostAmounts() {
    for (int t = 0; t < 5; ++t)
        if (BoostButtonController* b = ButtonOf(t)) b->UpdateCurrentAmount();
}

// A missing session or booster manager counts as not allowed, so callers need no null tests of
// their own for the answer.
bool IngameViewController::BoosterClicksAllowed() const {
    const IngameManager* session = IngameManager::Instance;
    const BoosterManager* boosters = BoosterManager::Instance;
    return session && boosters && session->IngameState == IngameState::Ingame_Playing && !session->StopControl() &&
           !boosters->Aiming();
}

void IngameViewController::ShowBoostPanel(BoostButtonController* button) {
    currentButton_ = button;
    Show(boostPanel, true);
    if (boostPanel) boostPanel->OnShow(button);
}

// ChooseBooster comes first: when it refuses, the panels and currentButton_ stay as they were. It
// also has to precede showing the panel, because the change handler closes a visible message panel
// whose prompt is not up.
void IngameViewController::ShowMessagePanel(BoostButtonController* button) {
    BoosterManager* boosters = BoosterManager::Instance;
    if (!button || !boosters || !boosters->ChooseBooster(button->PowerUpType())) return;
    currentButton_ = button;
    Show(basketPanel, false);
    Show(messagePanel, true);
    if (messagePanel) messagePanel->OnShow(button->PowerUpType());
}

void IngameViewController::CloseMessagePanel(bool) {
    Show(messagePanel, false);
    RefreshBoostAmounts();
}

// Follows the same order as ShowMessagePanel. The booster is chosen and currentButton_ set even
// when there is no basket panel to open.
void IngameViewController::ShowBasketPanel(BoostButtonController* button) {
    BoosterManager* boosters = BoosterManager::Instance;
    if (!button || !boosters || !boosters->ChooseBooster(PowerUpType::Basket)) return;
    currentButton_ = button;
    Show(messagePanel, false);
    Show(basketPanel, true);
    if (!basketPanel) return;
    basketPanel->OnShow();
    ScaleRectTransform(basketPanel->MainPanel(), {0, 0}, {1, 1}, 0.5f);
}

void IngameViewController::HideBasketPanel() {
    RefreshBoostAmounts();
    if (basketPanel) basketPanel->OnClose();
}

// ActiveInHierarchy also requires the parents to be active, so a hint inside a hidden parent
// counts as not on screen and the session is released at once.
void IngameViewController::OnTutorialRequested() {
    if (tutorialPanel && tutorialPanel->gameObject().ActiveInHierarchy()) {
        tutorialPanel->Begin();
        return;
    }
    // No hint on screen to close: play goes on at once.
    if (IngameManager* session = IngameManager::Instance) session->OnTutorialClosed();
}

void IngameViewController::OnClickShopButton() {
    PlayButtonSound();
    IngameManager* session = IngameManager::Instance;
    // Everything is tested before the pause, so a missing view manager cannot leave the session
    // paused with no shop to return from.
    if (!session || !BoosterClicksAllowed() || !ViewManager::Instance) return;
    session->SetPaused(true);
    ViewManager::Instance->OnShowView(ViewType::IAP_VIEW);
}

// One press closes one panel, tried in the order boost, basket, message, through the same handler
// as its close button.
bool IngameViewController::OnBackKey() {
    if (boostPanel && boostPanel->gameObject().ActiveSelf()) {
        boostPanel->OnClickCloseButton();
        return true;
    }
    if (basketPanel && basketPanel->gameObject().ActiveSelf()) {
        basketPanel->OnClickCloseButton();
        return true;
    }
    if (messagePanel && messagePanel->gameObject().ActiveSelf()) {
        messagePanel->OnClickCloseButton();
        return true;
    }
    return false;
}

void IngameViewController::FollowBoosters() {
    // Dropping the earlier connection first keeps a single handler, although both InitBoostButtons
    // and OnShow call this.
    StopFollowingBoosters();
    BoosterManager* boosters = BoosterManager::Instance;
    if (!boosters) return;
    followed_ = boosters;
    boostersHook_ = boosters->changed.Connect([this] {
        const BoosterManager* b = BoosterManager::Instance;
        if (!b) return;
        // A panel is closed only if it is visible and the boosters no longer show its counterpart,
        // so changes of stock alone leave open panels open and just refresh the amounts.
        if (messagePanel && messagePanel->gameObject().ActiveSelf() && !b->PromptShown()) CloseMessagePanel(b->LastAimCompleted());
        if (basketPanel && basketPanel->gameObject().ActiveSelf() && !b->BasketShown()) HideBasketPanel();
        RefreshBoostAmounts();
    });
}

void IngameViewController::StopFollowingBoosters() {
    // A session's boosters go with its scene; only the one still running is told.
    if (boostersHook_ && followed_ && followed_ == BoosterManager::Instance) followed_->changed.Disconnect(boostersHook_);
    boostersHook_ = 0;
    followed_ = nullptr;
}

void IngameViewController::OnEnable() {
    BaseViewController::OnEnable();
    // Forgetting the last rectangles makes CheckLayout lay out again on enabling even if the
    // screen kept its size.
    lastViewBounds_ = {};
    lastSafeArea_ = {};
    CheckLayout();
}

void IngameViewController::LateUpdate() {
    BaseViewController::LateUpdate();
    CheckLayout();
    const bool failed = PlayerDataHandler::LastSaveFailed();
    // Told only on the change from working to failed: results of good, failed, failed, good,
    // failed give two toasts, at the second and the fifth.
    if (failed && !toldSaveFailed_) ToastOverlay::Show(SaveFailedText);
    toldSaveFailed_ = failed;
}

void IngameViewController::ShowCoins(int total) {
    if (coinText) coinText->SetText(std::to_string(total));
}

void IngameViewController::CreateCoinEffect(Velm::Vector3 worldPos, int amount) {
    if (amount <= 0) return;
    if (coinFlights) {
        coinFlights->CreateCoinEffect(worldPos, amount);
    } else if (CoinManager* coins = CoinManager::Instance) {
        coins->AddTotalCoins(amount, 0);
    }
}

void IngameViewController::CreateMinusCoinEffect(int amount, Velm::Vector2 buttonPos) {
    if (coinFlights) coinFlights->CreateMinusCoinEffect(amount, buttonPos);
}

// Positions are offsets from the view: x is the distance between the centres of the safe area and
// the view, and the heights are measured from the view's top and bottom edges. The usable width is
// at least 1, so a tiny safe area cannot make it zero or negative.
IngameViewController::HudLayout IngameViewController::ComputeLayout(Velm::Rect v, Velm::Rect s, int n, float b, float rowHeight) {
    HudLayout out;
    const float usable = std::max(s.width - 2 * SafeAreaPadding, 1.0f);
    out.stripWidth = std::min(usable, MaxHudWidth);
    const float x = (s.x + s.width / 2) - (v.x + v.width / 2);
    // A safe area ending 100 below the view's top gives 54 plus SafeAreaPadding, as the bar's own
    // inset of 46 already covers part of the margin. The strip never moves above its normal place.
    const float top = std::max(v.YMax() - s.YMax() + SafeAreaPadding - TopBarInset, 0.0f);
    out.stripPosition = {x, -top};

    const float total = static_cast<float>(n) * b;
    if (n <= 1 || b <= 0) {
        // One button or none has no gap to share out, and a row of zero width nothing to scale.
        out.rowWidth = std::min(usable, total);
        out.spacing = 0;
        out.buttonScale = 1;
    } else {
        // Five buttons of 150 want 750 plus four gaps of 30, or 870. With 700 usable the row is
        // 700 wide, the gap would be -12.5 and is raised to 14, and the buttons shrink to (700 -
        // 56) / 750, about 0.86.
        out.rowWidth = std::min(usable, static_cast<float>(n - 1) * MaxBoostSpacing + total);
        // In a very narrow row the minimum gap drops below 14, so that the gaps together take less
        // than half the width and the scale stays above zero.
        const float lowest = std::min(MinBoostSpacing, out.rowWidth / (2.0f * static_cast<float>(n)));
        out.spacing = std::clamp((out.rowWidth - total) / static_cast<float>(n - 1), lowest, MaxBoostSpacing);
        out.buttonScale = std::min(1.0f, (out.rowWidth - out.spacing * static_cast<float>(n - 1)) / total);
    }
    // The row's height beyond the scaled button is taken off the margin, with the button's width
    // standing in for its height. A row of 180 with unscaled buttons of 150 sits 30 lower, but not
    // below the view's bottom edge.
    const float bottom = s.y - v.y + SafeAreaPadding - (rowHeight - b * out.buttonScale);
    out.rowPosition = {x, std::max(bottom, 0.0f)};
    return out;
}

// Cheap enough to call each frame, as unchanged rectangles end it early. A change in the row's
// children alone does not start a new layout.
void IngameViewController::CheckLayout() {
    if (!viewTransform) return;
    const Velm::Rect view = viewTransform->GetRect();
    const Velm::Rect safe = GetSafeAreaInView(*viewTransform);
    if (view == lastViewBounds_ && safe == lastSafeArea_) return;
    lastViewBounds_ = view;
    lastSafeArea_ = safe;
    ApplyLayout(view, safe);
}

void IngameViewController::ApplyLayout(Velm::Rect view, Velm::Rect safe) {
    int n = 0;
    float b = 0;
    float rowHeight = 0;
    Velm::UI::RectTransform* row = boostButtonRow ? &boostButtonRow->GetRectTransform() : nullptr;
    if (row) {
        n = static_cast<int>(row->gameObject().Children().size());
        // The first child's width stands for all of them; with no children, n and b stay 0 and
        // ComputeLayout takes its branch without gaps.
        if (n > 0)
            if (auto* first = Velm::UI::RectTransform::Of(*row->gameObject().Children().front())) b = first->SizeDelta().x;
        rowHeight = row->SizeDelta().y;
    }
    const HudLayout layout = ComputeLayout(view, safe, n, b, rowHeight);
    if (hudContent) {
        hudContent->SetSizeWithCurrentAnchors(Velm::UI::RectTransform::Axis::Horizontal, layout.stripWidth);
        hudContent->SetAnchoredPosition(layout.stripPosition);
    }
    if (!row) return;
    // Width, spacing and scales are set before RebuildLayout, so the rebuild places the buttons by
    // the new values.
    row->SetSizeWithCurrentAnchors(Velm::UI::RectTransform::Axis::Horizontal, layout.rowWidth);
    boostButtonRow->SetSpacing(layout.spacing);
    for (const auto& child : row->gameObject().Children())
        child->transform().SetLocalScale({layout.buttonScale, layout.buttonScale, layout.buttonScale});
    row->SetAnchoredPosition(layout.rowPosition);
    boostButtonRow->RebuildLayout();
}

}  // namespace Quillmoor
