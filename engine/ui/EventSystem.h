#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/RaycastResult.h"

namespace Velm::UI {

class Graphic;
class Selectable;

// Routes the primary pointer to the user interface. Every frame the current event system hit
// tests the pointer position and sends presses, drags and releases to the handlers of the hit
// objects: a press goes to the first object up from the top-most hit that handles presses (or
// clicks), a click only when the release happens over that same object. One event system is
// current at a time: the first one enabled, or the next in line once it is disabled.
class EventSystem final : public Component {
public:
    static EventSystem* Current();

    // Every graphic under the screen point that takes pointer hits, top-most first: canvases by
    // sorting order, then later drawn above earlier. Inactive objects, graphics with
    // raycastTarget off and those under a group that does not block hits are left out.
    void RaycastAll(Vector2 screenPoint, std::vector<RaycastResult>& results);
    // Whether the pointer is over some element now.
    bool IsPointerOverGameObject();

    Selectable* CurrentSelected() const { return selected_; }
    GameObject* CurrentSelectedGameObject() const;
    void SetSelected(Selectable* selectable);

    // Pixels the pointer must move before a press becomes a drag.
    float PixelDragThreshold() const { return dragThreshold_; }
    void SetPixelDragThreshold(float pixels) { dragThreshold_ = pixels; }
    const PointerEventData& Pointer() const { return pointer_; }

    // Internal: a graphic or selectable is going away; forget every reference to it.
    static void Forget(const Graphic& graphic);
    static void Forget(const Selectable& selectable);

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void ProcessPointer();
    void Press();
    void Drag();
    void Release();
    void ClearPress();
    // The press or drag object, unless it no longer sits above the pressed graphic.
    GameObject* Checked(GameObject* object) const;

    PointerEventData pointer_;
    std::vector<RaycastResult> hits_;
    Selectable* selected_ = nullptr;
    float dragThreshold_ = 10;
    bool hasPosition_ = false;
};

}  // namespace Velm::UI
