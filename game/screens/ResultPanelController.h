#pragma once

#include <functional>

#include "engine/core/Component.h"
#include "engine/core/Sequence.h"
#include "game/screens/LevelResult.h"

namespace Velm {
class GameObject;
}
namespace Velm::UI {
class CanvasGroup;
class RectTransform;
}  // namespace Velm::UI

namespace Quillmoor {

// The result on the end-of-level screen: the completed or failed banner, then the stars won
// popping in one by one, each with its sound.
class ResultPanelController : public Velm::Component {
public:
    using Callback = std::function<void()>;

    Velm::UI::RectTransform* panelTrans = nullptr;
    Velm::UI::CanvasGroup* canvasGroup = nullptr;
    Velm::GameObject* levelFailed = nullptr;
    Velm::GameObject* levelCompleted = nullptr;
    Velm::GameObject* leftStar = nullptr;
    Velm::GameObject* leftCover = nullptr;
    Velm::GameObject* centerStar = nullptr;
    Velm::GameObject* centerCover = nullptr;
    Velm::GameObject* rightStar = nullptr;
    Velm::GameObject* rightCover = nullptr;

    // Starts the animation; the callback runs once the last star is shown (not after a loss).
    void OnShow(Callback callback, const LevelResult& result);

    // The stars revealed for a star count: none for 0 or less, all three from 3 up.
    static int StarsRevealed(int currentStar);

private:
    Velm::Sequence CRShowResult(Callback callback, LevelResult result);
    Velm::Sequence CRRevealStar(Velm::GameObject* star, Velm::GameObject* cover);
};

}  // namespace Quillmoor
