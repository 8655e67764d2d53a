/*
 * Steps through two hints by tap while a ring pulses in its own sequence. OnShow rewinds to the
 * first hint and shuts the waitingForPlayer_ gate, so Begin has to come after it for taps to
 * count. The second accepted tap shuts the gate again, informs the session, records the tutorial
 * as watched and hides the panel.
 */
#include "game/screens/TutorialPanelController.h"

#include <algorithm>

#include "engine/core/Clock.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/progress/PlayerDataHandler.h"
#include "game/rules/IngameManager.h"

namespace Quillmoor {

void TutorialPanelController::OnShow() {
    // Every showing starts at the first hint, so the second one is seen each time too.
    isShownFirst_ = false;
    waitingForPlayer_ = false;
    if (handTrans) handTrans->SetAnchoredPosition(firstPos);
    if (instructionText) instructionText->SetText(firstInstruction);
    // Ends the pulse of an earlier showing, so two loops never drive the same ring.
    StopAllSequences();
    StartSequence(CRPulseRing());
}

void TutorialPanelController::OnClick() {
    // Taps before play has started would start the level's timer twice.
    if (!waitingForPlayer_) return;
    if (!isShownFirst_) {
        isShownFirst_ = true;
        if (handTrans) handTrans->SetAnchoredPosition(secondPos);
        if (instructionText) instructionText->SetText(secondInstruction);
        return;
    }
    // Shut before the session is told, so a further tap cannot report the closing twice.
    waitingForPlayer_ = false;
    if (IngameManager* session = IngameManager::Instance) session->OnTutorialClosed();
    PlayerDataHandler::UpdateWatchedTutorial();
    gameObject().SetActive(false);
}

Velm::Sequence TutorialPanelController::CRPulseRing() {
    if (!circleImage || !circleTrans) co_return;
    const Velm::Color colour = circleImage->GetColor();
    Velm::Color clear = colour;
    clear.a = 0;
    while (gameObject().ActiveInHierarchy()) {
        float t = 0;
        while (t < 0.5f) {
            t += Velm::Time::DeltaTime();
            const float f = std::clamp(t / 0.5f, 0.0f, 1.0f);
            circleImage->SetColor(Velm::Color::Lerp(colour, clear, f));
            // The ring grows from 1 to 5 times its size as it fades: halfway, at 0.25 s, f is 0.5
            // and the scale 3.
            const float s = 1 + 4 * f;
            circleTrans->transform().SetLocalScale({s, s, s});
            co_await Velm::Wait::NextFrame();
        }
        // Leaves the ring in its resting look when the loop ends; otherwise the next round
        // overwrites this before yielding.
        circleImage->SetColor(colour);
        circleTrans->transform().SetLocalScale({1, 1, 1});
    }
}

}  // namespace Quillmoor
