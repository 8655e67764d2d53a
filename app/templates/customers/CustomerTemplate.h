#pragma once

#include "engine/core/Template.h"

namespace Quillmoor {

// A customer: body, order entries above the head, and the countdown below, with the six looks.
Velm::Template CustomerTemplate();

}  // namespace Quillmoor
