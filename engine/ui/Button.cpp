#include "engine/ui/Button.h"

namespace Velm::UI {

void Button::OnPointerClick(PointerEventData&) {
    if (!IsActiveAndEnabled() || !IsInteractable()) return;
    onClick_.Emit();
}

}  // namespace Velm::UI
