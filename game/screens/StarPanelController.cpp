/*
 * Refreshes the time text and star marks from the level timer's ticks, remembering what was last
 * shown so that unchanged values cost no widget updates.
 */
#include "game/screens/StarPanelController.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"
#include "game/common/Utilities.h"
#include "game/rules/IngameManager.h"

namespace Quillmoor {

namespace {
void Show(Velm::GameObject* o, bool on) {
    if (o && o->ActiveSelf() != on) o->SetActive(on);
}
}  // namespace

void StarPanelController::UpdateTime(float timeLeft) {
    // The timer ticks every frame; the text changes once a second.
    const int whole = timeLeft > 0 ? static_cast<int>(std::floor(timeLeft)) : 0;
    // Ticks at 59.9 and 59.1 both floor to 59, so only the first writes text. The initial -1
    // matches no whole second, so the first tick always writes.
    if (timeText && whole != shownSeconds_) {
        shownSeconds_ = whole;
        timeText->SetText(Utilities::FloatToTime(timeLeft));
    }
    ShowStars(IngameManager::Instance ? IngameManager::Instance->CurrentStar : 0);
}

void StarPanelController::ShowStars(int stars) {
    if (stars == shownStars_) return;
    shownStars_ = stars;
    // 2 lights left and centre; a count outside 1 to 3 hides all the marks.
    const bool left = stars >= 1 && stars <= 3, center = stars == 2 || stars == 3, right = stars == 3;
    Show(leftStar, left);
    Show(leftCover, left);
    Show(centerStar, center);
    Show(centerCover, center);
    Show(rightStar, right);
    Show(rightCover, right);
}

}  // namespace Quillmoor
