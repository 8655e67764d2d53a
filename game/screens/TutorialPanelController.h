#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Sequence.h"

namespace Velm::UI {
class Image;
class RectTransform;
class Text;
}  // namespace Velm::UI

namespace Quillmoor {

// The first-play hint over the level: a hand pointing where to tap, a pulsing ring and two hints,
// one per tap. The second tap hands play to the player and starts the level's timer.
class TutorialPanelController : public Velm::Component {
public:
    Velm::UI::RectTransform* handTrans = nullptr;
    Velm::UI::Image* circleImage = nullptr;
    Velm::UI::RectTransform* circleTrans = nullptr;
    Velm::UI::Text* instructionText = nullptr;
    std::string firstInstruction;
    std::string secondInstruction;
    Velm::Vector2 firstPos{};
    Velm::Vector2 secondPos{};

    // Shows the first hint; taps count once the session waits for the player (Begin).
    void OnShow();
    // The session has started play and waits for the tutorial.
    void Begin() { waitingForPlayer_ = true; }
    // Bound to the button over the whole panel.
    void OnClick();
    bool IsShownFirst() const { return isShownFirst_; }

private:
    Velm::Sequence CRPulseRing();

    bool isShownFirst_ = false;
    bool waitingForPlayer_ = false;
};

}  // namespace Quillmoor
