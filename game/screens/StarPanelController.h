#pragma once

#include "engine/core/Component.h"

namespace Velm {
class GameObject;
}
namespace Velm::UI {
class Text;
}

namespace Quillmoor {

// The time left on the level and the star rating it still earns, on the in-game screen.
class StarPanelController : public Velm::Component {
public:
    Velm::UI::Text* timeText = nullptr;
    Velm::GameObject* leftStar = nullptr;
    Velm::GameObject* leftCover = nullptr;
    Velm::GameObject* centerStar = nullptr;
    Velm::GameObject* centerCover = nullptr;
    Velm::GameObject* rightStar = nullptr;
    Velm::GameObject* rightCover = nullptr;

    // Called on every tick of the level timer; the marks follow the session's current stars.
    void UpdateTime(float timeLeft);
    void ShowStars(int stars);

private:
    int shownSeconds_ = -1;
    int shownStars_ = -1;
};

}  // namespace Quillmoor
