/*
 * Runs the life of a lit bomb as two sequences on the overlay: one cycles the flame pictures, the
 * other counts the seconds down. At zero the countdown only puts the owner into the board's hazard
 * queue; the board decides when the explosion is played.
 */
#include "game/rules/BombStateController.h"

#include <cmath>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextMesh.h"
#include "game/rules/GridManager.h"
#include "game/rules/IngameManager.h"
#include "game/rules/SceneLinks.h"

namespace Quillmoor {

namespace {
void Report(FoodController* owner) {
    if (GridManager* grid = SessionGrid()) grid->QueueHazard(owner);
}
}  // namespace

void BombStateController::OnInit(FoodController* foodOwer, float time) {
    owner = foodOwer;
    bombTimer = time;
    if (flameRenderer && !flameSprites.empty()) flameAnimRoutine = StartSequence(CRAnimateFlame());
    countdownRoutine = StartSequence(CRCountdown());
}

Velm::Sequence BombStateController::CRCountdown() {
    float remaining = bombTimer;
    while (true) {
        if (remaining <= 0) {
            if (countdownText) countdownText->SetText("0");
            Report(owner);
            co_return;
        }
        // Rounded up so that a part of a second still shows: 2.5 is displayed as 3, then 2 and 1,
        // and the report follows after three full waits.
        if (countdownText) countdownText->SetText(std::to_string(static_cast<int>(std::ceil(remaining))));
        co_await Velm::Wait::Seconds(1.0);
        // A paused level holds the fuse.
        while (IngameManager::Instance && IngameManager::Instance->Paused()) co_await Velm::Wait::NextFrame();
        remaining -= 1;
    }
}

Velm::Sequence BombStateController::CRAnimateFlame() {
    std::size_t index = 0;
    while (gameObject().ActiveSelf()) {
        flameRenderer->SetSprite(flameSprites[index]);
        // The modulo needs at least one picture, which OnInit checks before it starts this
        // sequence.
        index = (index + 1) % flameSprites.size();
        co_await Velm::Wait::Seconds(flameAnimSpeed);
    }
}

}  // namespace Quillmoor
