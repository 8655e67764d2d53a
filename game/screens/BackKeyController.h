#pragma once

#include "engine/core/Component.h"

namespace Quillmoor {

// Escape on the desktop and the phone's back button: the screen on show closes its open panel or
// goes back a screen (BaseViewController::OnBackKey). Lives on the screen manager's object.
class BackKeyController : public Velm::Component {
protected:
    void Update() override;
};

}  // namespace Quillmoor
