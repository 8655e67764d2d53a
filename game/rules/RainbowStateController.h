#pragma once

#include "engine/core/Component.h"

namespace Quillmoor {

// The rainbow picture; whether its object is shown is what makes a piece a rainbow piece.
class RainbowStateController : public Velm::Component {};

}  // namespace Quillmoor
