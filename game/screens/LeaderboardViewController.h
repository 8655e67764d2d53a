#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Sequence.h"
#include "engine/core/Template.h"
#include "game/screens/BaseViewController.h"
#include "game/services/LeaderboardParams.h"

namespace Velm::UI {
class Button;
class CanvasGroup;
class InputField;
class RectTransform;
class Text;
}  // namespace Velm::UI

namespace Quillmoor {

class LeaderboardItemController;
class LeaderboardManager;

// The leaderboard screen. A player without a leaderboard name chooses one first (checked by
// pattern, then against the board); a player with one sees the board, one row per player, and
// their own rank on a line of its own. When the service cannot be reached it shows the
// unavailable panel instead.
//
// Answers that come back after the screen was closed or shown again are dropped, and Confirm
// takes no second tap while a name is being checked.
class LeaderboardViewController : public BaseViewController {
public:
    static constexpr const char* kInvalidUsername = "Please Choose A Different Username !";
    static constexpr const char* kUsernameExists = "The Username Already Exists !";
    static constexpr float kRowInterval = 0.05f;

    Velm::UI::CanvasGroup* canvasGroup = nullptr;
    Velm::UI::RectTransform* servicesUnavailablePanelTrans = nullptr;
    Velm::UI::RectTransform* setUsernamePanelTrans = nullptr;
    Velm::UI::RectTransform* leaderboardPanelTrans = nullptr;
    Velm::UI::RectTransform* contentTrans = nullptr;
    Velm::UI::InputField* usernameInputField = nullptr;
    Velm::UI::Text* localUsernameText = nullptr;
    Velm::UI::Text* usernameErrorText = nullptr;
    Velm::UI::RectTransform* closeButtonTrans = nullptr;
    // Disabled while a typed name is being checked.
    Velm::UI::Button* confirmButton = nullptr;
    Velm::Template leaderboardItemTemplate;
    // Every row ever made, in the order made; reused from visit to visit.
    std::vector<LeaderboardItemController*> listLeaderboardItemController;

    void OnShow() override;
    void OnClose() override;
    void OnClickConfirmButton();
    void OnClickCloseButton();
    // Escape closes the screen, as its close button does.
    bool OnBackKey() override;

private:
    LeaderboardManager* Leaderboard() const;
    void ShowOnly(Velm::UI::RectTransform* panel);
    void ShowError(const char* message);
    void SetChecking(bool checking);
    void ReadBoard();
    Velm::Sequence CRFillRows(std::vector<LeaderboardParams> entries);
    LeaderboardItemController* TakeRow();

    // Which visit an answer belongs to. Callbacks hold it weakly, so an answer for an earlier
    // visit, or for a screen destroyed since, is dropped.
    struct VisitToken {
        std::weak_ptr<std::uint64_t> counter;
        std::uint64_t visit = 0;
        bool Current() const {
            const auto now = counter.lock();
            return now && *now == visit;
        }
    };
    VisitToken Visit() const { return {visit_, *visit_}; }

    // Raised on every show and close.
    std::shared_ptr<std::uint64_t> visit_ = std::make_shared<std::uint64_t>(0);
    bool checking_ = false;
    Velm::SequenceHandle filling_;
};

}  // namespace Quillmoor
