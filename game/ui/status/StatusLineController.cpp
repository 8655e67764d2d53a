/*
 * Shows the state of the current level as one line of text and, once play has ended, waits for a
 * click to load the game scene again. Each Update reads the session, latches whether play has
 * begun, refreshes the text if its snapshot changed, and then looks at the pointer. The flags are
 * not reset here, so one component serves one play.
 */
#include "game/ui/status/StatusLineController.h"

#include <cmath>
#include <cstdio>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/render/TextMesh.h"
#include "game/input/InputManager.h"
#include "game/progress/PlayerDataHandler.h"
#include "game/rules/IngameManager.h"

namespace Quillmoor {

namespace {

// Whole seconds left, rounded up so that the last second reads 0:01 and not 0:00.
std::string Clock(float seconds) {
    // For example, 59.2 gives 60 and reads 1:00, 0.3 reads 0:01, and a negative time reads 0:00.
    // Minutes do not roll over into hours: 3661 reads 61:01.
    const int total = std::max(0, static_cast<int>(std::ceil(seconds)));
    char text[16];
    std::snprintf(text, sizeof text, "%d:%02d", total / 60, total % 60);
    return text;
}

}  // namespace

std::string StatusLineController::StatusFor(const IngameManager& session, bool played) {
    // Until the toasts say so, the line tells the player that progress is not being kept.
    if (PlayerDataHandler::LastSaveFailed()) return StatusOfPlay(session, played) + "  (progress not saved)";
    return StatusOfPlay(session, played);
}

std::string StatusLineController::StatusOfPlay(const IngameManager& session, bool played) {
    const std::string level = "Level " + std::to_string(session.CurrentLevel);
    if (!session.levelError.empty()) return level + " cannot be played";
    // `played` is tested here, ahead of the win and loss branches, because a session that has not
    // started would otherwise be reported as lost or won.
    if (!played || session.IngameState == IngameState::Ingame_Playing) return level + "  " + Clock(session.TimeLeft()) + " left";
    if (session.IngameState == IngameState::Ingame_CompleteLevel) {
        const int stars = session.CurrentStar;
        return level + " won with " + std::to_string(stars) + (stars == 1 ? " star" : " stars") + ". Click to play on";
    }
    return level + " lost. Click to try again";
}

void StatusLineController::Update() {
    IngameManager* session = IngameManager::Instance;
    if (!session) return;
    if (session->IngameState == IngameState::Ingame_Playing) played_ = true;
    // A level that never reaches the playing state leaves this false, so a click does nothing
    // there.
    ended_ = played_ && session->IngameState != IngameState::Ingame_Playing;
    // The line is built again only when something it shows has changed, not every frame.
    const ShownState now{session->CurrentLevel, static_cast<int>(session->IngameState), played_,
                         static_cast<int>(std::ceil(session->TimeLeft())), session->CurrentStar,
                         !session->levelError.empty(), PlayerDataHandler::LastSaveFailed()};
    if (!(now == lastShown_)) {
        lastShown_ = now;
        const std::string text = StatusFor(*session, played_);
        // A changed snapshot can still give the same text, as when a star count changes during
        // play, and then the mesh is left alone.
        if (text != shown_) {
            shown_ = text;
            if (statusText) statusText->SetText(text);
        }
    }
    if (!ended_ || loading_) return;
    // Only a press that begins after the end counts, not the release of the last tap.
    InputManager::Update();
    // A finger already down when the level ends gives a release without a new press, so it does
    // not start the next play. A press and release within one frame do count.
    if (InputManager::GetMouseButtonDown(false)) pressedAfterEnd_ = true;
    if (pressedAfterEnd_ && InputManager::GetMouseButtonUp(false)) {
        // Set before the load, so later frames return early and do not ask for the scene twice.
        loading_ = true;
        Velm::Engine::Current().Scenes().LoadScene(NEXT_SCENE);
    }
}

StatusLineController& BuildStatusLine(Velm::Vector3 position, int sortingLayer) {
    auto& o = Velm::GameObject::Create("StatusLine");
    o.transform().SetPosition(position);
    auto& text = o.AddComponent<Velm::TextMesh>();
    text.SetFontSize(34);
    text.SetCharacterSize(0.012f);
    text.SetAnchor(Velm::TextAnchor::MiddleCenter);
    text.SetColor(Velm::Color::White());
    text.SetOutline(Velm::Color::Black(), 2);
    text.SetSortingLayer(sortingLayer);
    auto& status = o.AddComponent<StatusLineController>();
    status.statusText = &text;
    return status;
}

}  // namespace Quillmoor
