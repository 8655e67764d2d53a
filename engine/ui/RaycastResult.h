#pragma once

#include "engine/core/Math.h"

namespace Velm {
class GameObject;
}

namespace Velm::UI {

class Canvas;
class Graphic;

// One graphic under a screen point. Hit lists are ordered top-most first.
struct RaycastResult {
    GameObject* gameObject = nullptr;
    Graphic* graphic = nullptr;
    Canvas* canvas = nullptr;  // the canvas layer that draws it
    int sortingOrder = 0;
    int depth = 0;  // draw position within its canvas layer; higher is drawn later
    Vector2 screenPosition;
    bool IsValid() const { return gameObject != nullptr; }
};

}  // namespace Velm::UI
