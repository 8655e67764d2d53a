/*
 * Derives one of three looks from the interactable flag, the canvas groups and the held press, and
 * paints it on a target graphic. Pointer events and setters change the inputs and call
 * RefreshState, which LateUpdate also calls to catch changes that come without an event.
 * RefreshState compares the result with the last painted state and calls ApplyLook only on a
 * difference; clearing applied_ forces a repaint.
 */
#include "engine/ui/Selectable.h"

#include "engine/core/GameObject.h"
#include "engine/render/Sprite.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"

namespace Velm::UI {

Selectable::~Selectable() { EventSystem::Forget(*this); }

void Selectable::SetInteractable(bool on) {
    if (interactable_ == on) return;
    interactable_ = on;
    // Without this, a control switched off and on again during a press would show as pressed once
    // more.
    if (!on) pointerDown_ = false;
    RefreshState();
}

bool Selectable::IsInteractable() const {
    return interactable_ && CanvasGroup::EffectOn(gameObject()).interactable;
}

Graphic* Selectable::TargetGraphic() {
    // The flag makes this a single lookup, even when it finds nothing; a graphic added afterwards
    // has to be set explicitly.
    if (!target_ && !targetSearched_) {
        target_ = gameObject().GetComponent<Graphic>();
        targetSearched_ = true;
    }
    return target_;
}

void Selectable::SetTargetGraphic(Graphic* graphic) {
    if (target_ && target_ != graphic) {
        // The old target goes back to its plain look.
        target_->SetTint(Color::White());
        if (auto* image = dynamic_cast<Image*>(target_)) image->SetOverrideSprite(nullptr);
    }
    target_ = graphic;
    targetSearched_ = true;
    // The state may be unchanged, but the new target has not been painted yet.
    applied_ = false;
    RefreshState();
}

// Sliding off the control gives false while pointerDown_ stays set, so sliding back before release
// shows it pressed again.
bool Selectable::IsPressed() const {
    if (!pointerDown_) return false;
    // Held over this control: the top-most hit lies on this object or below it.
    const EventSystem* es = EventSystem::Current();
    if (!es) return false;
    for (const GameObject* o = es->Pointer().pointerCurrentRaycast.gameObject; o; o = o->Parent())
        if (o == &gameObject()) return true;
    return false;
}

void Selectable::OnPointerDown(PointerEventData&) {
    // A press on a disabled control is not remembered, so enabling it while the pointer is held
    // does not show it pressed.
    if (!IsInteractable()) return;
    pointerDown_ = true;
    if (EventSystem* es = EventSystem::Current()) es->SetSelected(this);
    RefreshState();
}

void Selectable::OnPointerUp(PointerEventData&) {
    pointerDown_ = false;
    RefreshState();
}

void Selectable::OnEnable() {
    applied_ = false;
    RefreshState();
}

void Selectable::OnDisable() {
    pointerDown_ = false;
    if (EventSystem* es = EventSystem::Current(); es && es->CurrentSelected() == this) es->SetSelected(nullptr);
    // Painted directly, since RefreshState could pick the disabled look; clearing applied_
    // afterwards makes the next enable paint afresh.
    ApplyLook(State::Normal);
    applied_ = false;
}

// Group changes and the pointer leaving do not announce themselves; the look is checked every
// frame and applied only when the state changed.
void Selectable::LateUpdate() { RefreshState(); }

void Selectable::RefreshState() {
    // Disabled is tested first and so wins over a held press, for instance when a canvas group is
    // switched off in the middle of it.
    State s = State::Normal;
    if (!IsInteractable())
        s = State::Disabled;
    else if (IsPressed())
        s = State::Pressed;
    if (applied_ && s == state_) return;
    state_ = s;
    applied_ = true;
    ApplyLook(s);
}

void Selectable::ApplyLook(State state) {
    Graphic* target = TargetGraphic();
    if (!target) return;
    switch (transition_) {
        case Transition::None:
            break;
        case Transition::ColorTint: {
            const Color c = state == State::Pressed    ? colors_.pressedColor
                            : state == State::Disabled ? colors_.disabledColor
                                                       : colors_.normalColor;
            const float k = colors_.colorMultiplier;
            // The multiplier scales alpha as well: a disabled alpha of 0.5 with a multiplier of 2
            // gives 1.
            target->SetTint({c.r * k, c.g * k, c.b * k, c.a * k});
            break;
        }
        case Transition::SpriteSwap:
            // A target that is not an Image is left alone; in the normal state null removes the
            // override.
            if (auto* image = dynamic_cast<Image*>(target))
                image->SetOverrideSprite(state == State::Pressed    ? sprites_.pressedSprite
                                         : state == State::Disabled ? sprites_.disabledSprite
                                                                    : nullptr);
            break;
    }
}

}  // namespace Velm::UI
