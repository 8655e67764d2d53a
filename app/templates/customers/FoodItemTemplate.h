#pragma once

#include "engine/core/Template.h"

namespace Quillmoor {

// One entry of a customer's order: the food's icon, its progress text and the done mark.
Velm::Template FoodItemTemplate();

}  // namespace Quillmoor
