#pragma once

#include "engine/core/Component.h"

namespace Quillmoor {

class FoodController;

// One slot of the tray and the piece in it, if any.
class FoodSlotController : public Velm::Component {
public:
    FoodController* currentFood = nullptr;

    FoodController* CurrentFood() const { return currentFood; }
    void SetCurrentFood(FoodController* food) { currentFood = food; }
    bool IsEmpty() const { return currentFood == nullptr; }
};

}  // namespace Quillmoor
