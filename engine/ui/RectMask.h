#pragma once

#include "engine/core/Component.h"

namespace Velm::UI {

// Clips everything below its object to the object's rectangle (its screen bounds): drawing
// outside is cut, and pointer hits outside do not reach the children.
class RectMask final : public Component {};

}  // namespace Velm::UI
