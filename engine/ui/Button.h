#pragma once

#include "engine/core/Signal.h"
#include "engine/ui/Selectable.h"

namespace Velm::UI {

// A control that raises OnClick when a press that began on it is released on it while it is
// interactable.
class Button : public Selectable, public IPointerClickHandler {
public:
    Signal<>& OnClick() { return onClick_; }
    void OnPointerClick(PointerEventData& data) override;

private:
    Signal<> onClick_;
};

}  // namespace Velm::UI
