#pragma once

#include <memory>

#include "engine/core/Signal.h"
#include "engine/ui/Selectable.h"

namespace Velm::UI {

// A control that raises OnClick when a press that began on it is released on it while it is
// interactable. A click handler may destroy the button, even at once.
class Button : public Selectable, public IPointerClickHandler {
public:
    Signal<>& OnClick() { return *onClick_; }
    void OnPointerClick(PointerEventData& data) override;

private:
    // Shared so that an emit in progress keeps the signal alive if a handler destroys the button.
    std::shared_ptr<Signal<>> onClick_ = std::make_shared<Signal<>>();
};

}  // namespace Velm::UI
