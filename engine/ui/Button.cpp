/*
 * Turns a pointer click into the OnClick signal while enabled and interactable.
 */
#include "engine/ui/Button.h"

namespace Velm::UI {

void Button::OnPointerClick(PointerEventData&) {
    if (!IsActiveAndEnabled() || !IsInteractable()) return;
    const std::shared_ptr<Signal<>> keep = onClick_;
    keep->Emit();
}

}  // namespace Velm::UI
