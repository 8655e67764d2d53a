#pragma once

#include "engine/core/Math.h"
#include "engine/ui/RaycastResult.h"

namespace Velm {
class GameObject;
}

namespace Velm::UI {

// The state of the primary pointer as the event system hands it to handlers.
struct PointerEventData {
    Vector2 position;
    Vector2 delta;           // movement since the previous frame
    Vector2 pressPosition;   // where the current press began
    RaycastResult pointerCurrentRaycast;
    RaycastResult pointerPressRaycast;
    GameObject* pointerPress = nullptr;  // the object that took the press
    GameObject* rawPointerPress = nullptr;
    GameObject* pointerDrag = nullptr;   // the object that takes drags of this press
    bool eligibleForClick = false;
    bool dragging = false;
    // A drag handler may turn this off when it is asked about a potential drag, so that it is
    // dragged from the first movement.
    bool useDragThreshold = true;
};

}  // namespace Velm::UI
