/*
 * Plays the end-of-level result as one sequence: the banner is chosen, the panel fades and scales
 * in, and then the stars appear in turn before the callback runs. OnShow starts that sequence
 * afresh each time, and CRRevealStar handles one star and its cover.
 */
#include "game/screens/ResultPanelController.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "game/audio/SoundManager.h"
#include "game/screens/ViewAnimations.h"

namespace Quillmoor {

namespace {
void Show(Velm::GameObject* o, bool on) {
    if (o) o->SetActive(on);
}
}  // namespace

int ResultPanelController::StarsRevealed(int currentStar) { return std::clamp(currentStar, 0, 3); }

void ResultPanelController::OnShow(Callback callback, const LevelResult& result) {
    StopAllSequences();
    // CRShowResult takes the result by value, so the sequence keeps its own copy after the
    // caller's object is gone.
    StartSequence(CRShowResult(std::move(callback), result));
}

Velm::Sequence ResultPanelController::CRShowResult(Callback callback, LevelResult result) {
    Show(levelCompleted, result.completed);
    Show(levelFailed, !result.completed);
    for (Velm::GameObject* o : {leftStar, leftCover, centerStar, centerCover, rightStar, rightCover}) Show(o, false);
    StartSequence(ViewAnimations::FadeIn(canvasGroup, 0.5f, 0, {}));
    const Velm::SequenceHandle scale = StartSequence(ViewAnimations::Scale(panelTrans, {0, 0}, {1, 1}, 0.5f, {}));
    // The fade runs beside the scale for the same half second; only the scale is waited for, so
    // stars start on a full-size panel.
    co_await scale;
    if (!result.completed) co_return;

    Velm::GameObject* stars[3][2] = {{leftStar, leftCover}, {centerStar, centerCover}, {rightStar, rightCover}};
    const int count = StarsRevealed(result.stars);
    for (int i = 0; i < count; ++i)
        if (Velm::GameObject* star = stars[i][0]) {
            // Stars to come are activated at zero size, so they stay invisible until their turn.
            star->SetActive(true);
            star->transform().SetLocalScale({0, 0, 0});
        }
    // Each reveal is awaited before the next begins: 3 stars take about 3 × 0.2 s.
    for (int i = 0; i < count; ++i) co_await CRRevealStar(stars[i][0], stars[i][1]);
    if (callback) callback();
}

Velm::Sequence ResultPanelController::CRRevealStar(Velm::GameObject* star, Velm::GameObject* cover) {
    if (star)
        if (auto* rect = star->GetComponent<Velm::UI::RectTransform>()) co_await ViewAnimations::Scale(rect, {0, 0}, {1, 1}, 0.2f, {});
    // The cover and the sound follow the growth, marking the moment the star reaches full size.
    Show(cover, true);
    if (SoundManager* sound = SoundManager::Instance) sound->PlaySound(sound->CountStar());
}

}  // namespace Quillmoor
