#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Sequence.h"
#include "game/rules/GridPosition.h"

namespace Velm {
class Collider2D;
}

namespace Quillmoor {

class CellController;
class IngameManager;

// The player's taps during play: the session's per-frame look at the pointer and the sequence a
// tap on a piece sets off, from the piece leaving its cell to the level-end tests and the rise.
// While a booster's prompt is shown, a release on the board aims the booster (BoosterManager).
// It lives on the session's object and works on IngameManager::Instance; one turn runs at a time,
// guarded by the session's stopControl.
class TurnManager : public Velm::Component {
public:
    static constexpr float TAP_RADIUS = 0.25f;

    // The turn of one tapped cell; started by the tap handling.
    Velm::Sequence CROnCellClicked(CellController* cell, GridPosition gridPos);

    // The per-frame tap handling; Update runs it.
    void HandleTap();

    // Releases the tap handling has looked at, turns begun (releases on a piece) and turns
    // finished, counted or refused, since the scene started: what tools and tests wait on.
    std::int64_t ReleasesHandled() const { return releasesHandled_; }
    std::int64_t TurnsStarted() const { return turnsStarted_; }
    std::int64_t TurnsFinished() const { return turnsFinished_; }
    bool TurnRunning() const { return turnsStarted_ != turnsFinished_; }
    // Whether the latest finished turn was refused (an empty cell, a full tray, a frozen piece).
    bool LastTurnRefused() const { return lastRefused_; }

protected:
    void Update() override { HandleTap(); }

private:
    Velm::Collider2D* NearestCollider(Velm::Vector2 point);
    std::vector<Velm::Collider2D*> hits_;
    // Ends a turn that changed nothing.
    void Refuse(IngameManager& session);

    std::int64_t releasesHandled_ = 0;
    std::int64_t turnsStarted_ = 0;
    std::int64_t turnsFinished_ = 0;
    bool lastRefused_ = false;
};

}  // namespace Quillmoor
