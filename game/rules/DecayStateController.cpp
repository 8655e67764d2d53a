/*
 * Counts down the taps left to a decaying piece and animates its overlay. FoodController starts it
 * and passes on each tap elsewhere; once the count runs out, the owner goes into the board's
 * hazard queue.
 */
#include "game/rules/DecayStateController.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextMesh.h"
#include "game/rules/GridManager.h"
#include "game/rules/SceneLinks.h"

namespace Quillmoor {

namespace {
void Report(FoodController* owner) {
    if (GridManager* grid = SessionGrid()) grid->QueueHazard(owner);
}
}  // namespace

void DecayStateController::ShowCount() {
    if (countdownText) countdownText->SetText(std::to_string(decayCount));
}

void DecayStateController::OnInit(FoodController* ownerFood, int count) {
    owner = ownerFood;
    decayCount = count;
    ShowCount();
    if (flamesRenderer && !flamesSprites.empty()) {
        flamesRenderer->gameObject().SetActive(true);
        flamesAnimRoutine = StartSequence(CRAnimateFlames());
    }
}

void DecayStateController::DecreaseDecayCount() {
    --decayCount;
    ShowCount();
    // With a count of 2 the first call shows 1, the second shows 0 and reports. The board holds
    // the report until the current pick has ended.
    if (decayCount <= 0) Report(owner);
}

Velm::Sequence DecayStateController::CRAnimateFlames() {
    std::size_t index = 0;
    while (gameObject().ActiveSelf()) {
        flamesRenderer->SetSprite(flamesSprites[index]);
        index = (index + 1) % flamesSprites.size();
        co_await Velm::Wait::Seconds(flamesAnimSpeed);
    }
}

}  // namespace Quillmoor
