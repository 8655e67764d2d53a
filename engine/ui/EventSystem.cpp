/*
 * Turns the mouse's state into calls on handler components. Each update of the current system hit
 * tests the pointer, records the result in pointer_, then runs the press, drag and release steps,
 * which share the targets kept there. A handler may destroy the objects being served, so Forget
 * clears matching references in the enabled systems and bumps forgetCount. Execute stops on that
 * count, and the steps look at pointer_ again after a handler before using a target.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UISystem.h"

namespace Velm::UI {

namespace {

// Enabled systems in the order they were enabled; the front one is current. Forget walks just this
// list.
std::vector<EventSystem*> systems;
// Bumped whenever a referenced object goes away, so that a dispatch loop knows to stop.
std::uint64_t forgetCount = 0;

template <typename I>
bool Handles(const GameObject& object) {
    for (const auto& c : object.Components())
        if (c->IsActiveAndEnabled() && dynamic_cast<I*>(c.get())) return true;
    return false;
}

// The first object from `from` up through its parents with an enabled handler of I.
template <typename I>
GameObject* HandlerOf(GameObject* from) {
    for (GameObject* o = from; o; o = o->Parent())
        if (Handles<I>(*o)) return o;
    return nullptr;
}

// Calls every enabled handler of I on the object. A handler may destroy things; once anything
// referenced goes away the walk stops rather than touch a component list that may be gone.
template <typename I, typename F>
void Execute(GameObject* object, F call) {
    if (!object) return;
    const std::uint64_t before = forgetCount;
    const auto& components = object->Components();
    // Indexing with the size read anew each pass tolerates a handler that adds components, where
    // the iterators of a range-for could go stale.
    for (std::size_t i = 0; i < components.size(); ++i) {
        Component* c = components[i].get();
        if (!c->IsActiveAndEnabled()) continue;
        if (auto* h = dynamic_cast<I*>(c)) {
            call(*h);
            if (forgetCount != before) return;
        }
    }
}

}  // namespace

EventSystem* EventSystem::Current() { return systems.empty() ? nullptr : systems.front(); }

void EventSystem::OnEnable() {
    if (std::find(systems.begin(), systems.end(), this) == systems.end()) systems.push_back(this);
}

void EventSystem::OnDisable() {
    // Once off the list, Forget no longer reaches this system, so the press and the selection are
    // dropped here.
    std::erase(systems, this);
    ClearPress();
    SetSelected(nullptr);
    // Makes the first frame after re-enabling report a zero delta instead of a jump.
    hasPosition_ = false;
}

GameObject* EventSystem::CurrentSelectedGameObject() const { return selected_ ? &selected_->gameObject() : nullptr; }

void EventSystem::SetSelected(Selectable* selectable) {
    if (selected_ == selectable) return;
    Selectable* old = selected_;
    selected_ = selectable;
    if (old) old->OnDeselect();
    // OnDeselect may have selected something else, or led to a Forget that nulled selected_;
    // either way OnSelect is skipped.
    if (selected_ == selectable && selectable) selectable->OnSelect();
}

void EventSystem::RaycastAll(Vector2 screenPoint, std::vector<RaycastResult>& results) {
    UISystem::RaycastAll(screenPoint, results);
}

bool EventSystem::IsPointerOverGameObject() {
    RaycastAll(Input::MousePosition(), hits_);
    return !hits_.empty();
}

void EventSystem::Forget(const Graphic& graphic) {
    const GameObject* o = &graphic.gameObject();
    for (EventSystem* es : systems) {
        PointerEventData& p = es->pointer_;
        bool touched = false;
        if (p.pointerCurrentRaycast.gameObject == o) {
            p.pointerCurrentRaycast = {};
            touched = true;
        }
        if (p.rawPointerPress == o || p.pointerPressRaycast.gameObject == o) {
            es->ClearPress();
            touched = true;
        }
        // The counter is shared by the systems, so a loop in Execute stops whichever system held
        // the reference.
        if (touched) ++forgetCount;
    }
}

void EventSystem::Forget(const Selectable& selectable) {
    const GameObject* o = &selectable.gameObject();
    for (EventSystem* es : systems) {
        if (es->selected_ == &selectable) {
            // Nulled directly rather than through SetSelected, which would call OnDeselect on the
            // selectable that is going away.
            es->selected_ = nullptr;
            ++forgetCount;
        }
        if (es->pointer_.pointerPress == o || es->pointer_.pointerDrag == o) {
            es->ClearPress();
            ++forgetCount;
        }
    }
}

// Leaves the position and the current hit alone. A null rawPointerPress is what Press and Checked
// take as the sign that the press is gone.
void EventSystem::ClearPress() {
    pointer_.pointerPress = nullptr;
    pointer_.rawPointerPress = nullptr;
    pointer_.pointerDrag = nullptr;
    pointer_.pointerPressRaycast = {};
    pointer_.eligibleForClick = false;
    pointer_.dragging = false;
}

// Walks up from the pressed object comparing addresses, so the argument itself is not
// dereferenced. A target no longer among those parents yields null and gets no more events.
GameObject* EventSystem::Checked(GameObject* object) const {
    if (!object || !pointer_.rawPointerPress) return nullptr;
    for (GameObject* o = pointer_.rawPointerPress; o; o = o->Parent())
        if (o == object) return object;
    return nullptr;
}

void EventSystem::Update() {
    if (Current() != this) return;
    ProcessPointer();
}

void EventSystem::ProcessPointer() {
    const Vector2 position = Input::MousePosition();
    pointer_.delta = hasPosition_ ? position - pointer_.position : Vector2{};
    pointer_.position = position;
    hasPosition_ = true;
    RaycastAll(position, hits_);
    pointer_.pointerCurrentRaycast = hits_.empty() ? RaycastResult{} : hits_.front();

    // A press and a release seen in the same frame are both handled, in this order, so a quick
    // click is not lost.
    if (Input::GetMouseButtonDown(0)) Press();
    if (Input::GetMouseButton(0) && !Input::GetMouseButtonDown(0)) Drag();
    if (Input::GetMouseButtonUp(0)) Release();
}

void EventSystem::Press() {
    ClearPress();
    pointer_.eligibleForClick = true;
    pointer_.useDragThreshold = true;
    pointer_.pressPosition = pointer_.position;
    pointer_.pointerPressRaycast = pointer_.pointerCurrentRaycast;
    GameObject* over = pointer_.pointerCurrentRaycast.gameObject;
    pointer_.rawPointerPress = over;

    // Pressing anything but the selected object ends its selection (a text field loses focus).
    GameObject* selectedObject = CurrentSelectedGameObject();
    bool keepSelection = false;
    for (GameObject* o = over; o && selectedObject; o = o->Parent())
        if (o == selectedObject) keepSelection = true;
    if (!keepSelection) SetSelected(nullptr);
    if (!pointer_.rawPointerPress) return;  // nothing hit, or the deselection removed it

    GameObject* press = HandlerOf<IPointerDownHandler>(over);
    if (press) {
        pointer_.pointerPress = press;
        Execute<IPointerDownHandler>(press, [this](IPointerDownHandler& h) { h.OnPointerDown(pointer_); });
        if (!pointer_.rawPointerPress) return;
    } else {
        // Without a press handler the click handler becomes the target, so Release can still match
        // it.
        pointer_.pointerPress = HandlerOf<IPointerClickHandler>(over);
    }
    pointer_.pointerDrag = HandlerOf<IDragHandler>(pointer_.rawPointerPress);
    if (pointer_.pointerDrag)
        Execute<IInitializePotentialDragHandler>(pointer_.pointerDrag, [this](IInitializePotentialDragHandler& h) {
            h.OnInitializePotentialDrag(pointer_);
        });
}

void EventSystem::Drag() {
    GameObject* drag = Checked(pointer_.pointerDrag);
    if (!drag || pointer_.delta.SqrLength() <= 0) return;
    if (!pointer_.dragging) {
        const float moved = (pointer_.position - pointer_.pressPosition).SqrLength();
        // Compares squares to avoid a root. With the default of 10, a move of (6, 7) gives 85 <
        // 100 and waits; (6, 8) gives 100 and starts the drag.
        if (pointer_.useDragThreshold && moved < dragThreshold_ * dragThreshold_) return;
        pointer_.dragging = true;
        Execute<IBeginDragHandler>(drag, [this](IBeginDragHandler& h) { h.OnBeginDrag(pointer_); });
        drag = Checked(pointer_.pointerDrag);
        if (!drag) return;
    }
    // Dragging something other than the pressed object cancels the press (a list scrolled from
    // a button on it does not click the button).
    if (GameObject* press = Checked(pointer_.pointerPress); press && press != drag) {
        Execute<IPointerUpHandler>(press, [this](IPointerUpHandler& h) { h.OnPointerUp(pointer_); });
        pointer_.eligibleForClick = false;
        // With no press target left, Release sends neither a second OnPointerUp nor a click. When
        // one object is both press and drag target, this block is skipped.
        pointer_.pointerPress = nullptr;
        drag = Checked(pointer_.pointerDrag);
        if (!drag) return;
    }
    Execute<IDragHandler>(drag, [this](IDragHandler& h) { h.OnDrag(pointer_); });
}

void EventSystem::Release() {
    GameObject* press = Checked(pointer_.pointerPress);
    if (press) Execute<IPointerUpHandler>(press, [this](IPointerUpHandler& h) { h.OnPointerUp(pointer_); });
    press = Checked(pointer_.pointerPress);
    // Resolved from the hit under the pointer now, so letting go over a child of the pressed
    // button still clicks. If a child took the press and only its parent handles clicks, no click
    // is sent.
    GameObject* clickTarget = HandlerOf<IPointerClickHandler>(pointer_.pointerCurrentRaycast.gameObject);
    if (press && press == clickTarget && pointer_.eligibleForClick)
        Execute<IPointerClickHandler>(press, [this](IPointerClickHandler& h) { h.OnPointerClick(pointer_); });
    if (GameObject* drag = Checked(pointer_.pointerDrag); drag && pointer_.dragging)
        Execute<IEndDragHandler>(drag, [this](IEndDragHandler& h) { h.OnEndDrag(pointer_); });
    ClearPress();
}

}  // namespace Velm::UI
