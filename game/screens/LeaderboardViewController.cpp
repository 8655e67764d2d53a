/*
 * Takes the player from opening the screen to a filled leaderboard through a chain of asynchronous
 * answers. OnShow checks the connection and reads the board for a named player, or asks for a
 * name, which OnClickConfirmButton checks locally, then for a connection, then for duplicates
 * before storing it. Both routes end in ReadBoard, whose answer starts CRFillRows. Every callback
 * first compares its visit token with the shared counter that OnShow and OnClose raise, so it must
 * do so before touching the screen.
 */
#include "game/screens/LeaderboardViewController.h"

#include <utility>

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/progress/PlayerDataHandler.h"
#include "game/screens/LeaderboardItemController.h"
#include "game/screens/ServicesManager.h"
#include "game/screens/ViewManager.h"
#include "game/services/LeaderboardManager.h"

namespace Quillmoor {

namespace {
void SetShown(Velm::UI::RectTransform* panel, bool shown) {
    if (panel) panel->gameObject().SetActive(shown);
}
}  // namespace

// Prefers the manager held by the services and falls back to the global instance. The result can
// still be null, which callers treat as the service being unavailable or as nothing to read.
LeaderboardManager* LeaderboardViewController::Leaderboard() const {
    if (ServicesManager::Instance && ServicesManager::Instance->LeaderboardManager())
        return ServicesManager::Instance->LeaderboardManager();
    return LeaderboardManager::Instance;
}

// Passing null hides all three panels, as OnShow does while it waits for the connection answer.
void LeaderboardViewController::ShowOnly(Velm::UI::RectTransform* panel) {
    for (Velm::UI::RectTransform* each : {servicesUnavailablePanelTrans, setUsernamePanelTrans, leaderboardPanelTrans})
        SetShown(each, each == panel && panel);
}

void LeaderboardViewController::ShowError(const char* message) {
    if (!usernameErrorText) return;
    usernameErrorText->SetText(message);
    usernameErrorText->gameObject().SetActive(true);
}

// The flag blocks a second confirm even when no button is set to be disabled.
void LeaderboardViewController::SetChecking(bool checking) {
    checking_ = checking;
    if (confirmButton) confirmButton->SetInteractable(!checking);
}

void LeaderboardViewController::OnShow() {
    // Raised before any request, so older answers no longer match: opening makes it 1, closing 2,
    // and an answer requested at 1 is dropped.
    ++*visit_;
    // A dropped answer returns before it releases the Confirm button, so each visit has to release
    // it itself.
    SetChecking(false);
    FadeInCanvasGroup(canvasGroup, 0.75f, 0);
    ShowOnly(nullptr);
    LeaderboardManager* leaderboard = Leaderboard();
    if (leaderboard && leaderboard->IsSetUsername()) {
        if (localUsernameText) localUsernameText->SetText("#. " + PlayerDataHandler::GetUserName());
        const VisitToken visit = Visit();
        leaderboard->CheckConnectedToLeaderboardService([this, visit](bool isConnected) {
            if (!visit.Current()) return;
            if (!isConnected) {
                ShowOnly(servicesUnavailablePanelTrans);
                return;
            }
            ShowOnly(leaderboardPanelTrans);
            ReadBoard();
        });
    } else if (!leaderboard) {
        ShowOnly(servicesUnavailablePanelTrans);
    } else {
        ShowOnly(setUsernamePanelTrans);
        if (usernameErrorText) usernameErrorText->gameObject().SetActive(false);
        if (localUsernameText) localUsernameText->SetText("");
    }
}

void LeaderboardViewController::ReadBoard() {
    LeaderboardManager* leaderboard = Leaderboard();
    if (!leaderboard) return;
    const VisitToken visit = Visit();
    leaderboard->GetPlayerLeaderboardData([this, visit](std::vector<LeaderboardParams> entries) {
        if (!visit.Current()) return;
        // A fill still running from an earlier read is stopped first, otherwise two fills would
        // take rows in turn and mix their entries.
        StopSequence(filling_);
        filling_ = StartSequence(CRFillRows(std::move(entries)));
    });
}

void LeaderboardViewController::OnClickConfirmButton() {
    PlayButtonSound();
    if (checking_) return;
    if (usernameErrorText) usernameErrorText->gameObject().SetActive(false);
    const std::string typed = usernameInputField ? usernameInputField->GetText() : std::string();
    // The local check costs no request, so a name that breaks the pattern is turned down before
    // the service is contacted.
    if (!LeaderboardManager::IsValidUsername(typed)) {
        ShowError(kInvalidUsername);
        return;
    }
    LeaderboardManager* leaderboard = Leaderboard();
    if (!leaderboard) {
        ShowOnly(servicesUnavailablePanelTrans);
        return;
    }
    // From here each current answer that ends the check, whether no connection, name taken, name
    // free or failure, has to call SetChecking(false), or Confirm stays blocked for this visit.
    SetChecking(true);
    const VisitToken visit = Visit();
    leaderboard->CheckConnectedToLeaderboardService([this, visit, typed, leaderboard](bool isConnected) {
        if (!visit.Current()) return;
        if (!isConnected) {
            SetChecking(false);
            ShowOnly(servicesUnavailablePanelTrans);
            return;
        }
        // The trimmed form is what gets checked, stored and shown, and the input field is updated
        // to match it.
        const std::string name = LeaderboardManager::TrimUsername(typed);
        if (usernameInputField) usernameInputField->SetTextWithoutNotify(name);
        leaderboard->CheckUsernameExists(
            name,
            [this, visit, name, leaderboard](bool isExists) {
                if (!visit.Current()) return;
                SetChecking(false);
                if (isExists) {
                    ShowError(kUsernameExists);
                    return;
                }
                if (usernameErrorText) usernameErrorText->gameObject().SetActive(false);
                ShowOnly(leaderboardPanelTrans);
                // Stored before ReadBoard, because CRFillRows reads the name back to find the
                // player's own row.
                PlayerDataHandler::UpdateUserName(name);
                // The rank stays "N/A" until a row with this name turns up in the fill.
                if (localUsernameText) localUsernameText->SetText("N/A. " + name);
                leaderboard->SetPlayerLeaderboardData();
                // Read right after the submission: the new entry may or may not be on the list.
                ReadBoard();
            },
            [this, visit] {
                if (!visit.Current()) return;
                SetChecking(false);
                ShowOnly(servicesUnavailablePanelTrans);
            });
    });
}

void LeaderboardViewController::OnClickCloseButton() {
    PlayButtonSound();
    if (ViewManager::Instance) ViewManager::Instance->OnShowView(ViewType::HOME_VIEW);
}

bool LeaderboardViewController::OnBackKey() {
    OnClickCloseButton();
    return true;
}

// Reuses the first inactive row and makes a new one only when all are in use. The row is returned
// inactive, so the caller must activate it before the next call or it would get the same row
// again.
LeaderboardItemController* LeaderboardViewController::TakeRow() {
    for (LeaderboardItemController* row : listLeaderboardItemController)
        if (!row->gameObject().ActiveSelf()) return row;
    if (!leaderboardItemTemplate.Valid() || !contentTrans) return nullptr;
    Velm::GameObject& object = leaderboardItemTemplate.Instantiate(&contentTrans->transform());
    object.SetActive(false);
    auto* row = object.GetComponent<LeaderboardItemController>();
    if (row) listLeaderboardItemController.push_back(row);
    return row;
}

// The entries are taken by value because the sequence outlives the callback that starts it.
Velm::Sequence LeaderboardViewController::CRFillRows(std::vector<LeaderboardParams> entries) {
    // Rows of an earlier read go first, so a second fill never stacks on the first.
    for (LeaderboardItemController* row : listLeaderboardItemController) row->gameObject().SetActive(false);
    const std::string own = PlayerDataHandler::GetUserName();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        LeaderboardItemController* row = TakeRow();
        // With no template or content panel no further row can be made, so the fill ends with the
        // rows it has.
        if (!row) co_return;
        row->transform().SetParent(&contentTrans->transform(), false);
        // Moving each row to the end keeps the order on screen equal to the rank, whatever order
        // the reused rows were in.
        row->transform().SetAsLastSibling();
        row->gameObject().SetActive(true);
        const int rank = static_cast<int>(i) + 1;
        row->OnSetup(rank, entries[i]);
        if (localUsernameText && entries[i].Username == own)
            localUsernameText->SetText("#" + std::to_string(rank) + ". " + own);
        // Rows appear one by one: at 0.05 s each, twenty entries take about a second.
        co_await Velm::Wait::Seconds(kRowInterval);
    }
}

void LeaderboardViewController::OnClose() {
    // Answers still on their way belong to the old visit from here on. The rows are only hidden,
    // ready for TakeRow on the next visit.
    ++*visit_;
    SetChecking(false);
    for (LeaderboardItemController* row : listLeaderboardItemController) row->gameObject().SetActive(false);
    if (canvasGroup) canvasGroup->SetAlpha(0);
    gameObject().SetActive(false);
}

}  // namespace Quillmoor
