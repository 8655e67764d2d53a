#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace Velm {
class SpriteRenderer;
}

namespace Quillmoor {

class FoodController;

// One board cell: its tinted picture and the piece standing on it, if any.
class CellController : public Velm::Component {
public:
    Velm::SpriteRenderer* spriteRenderer = nullptr;  // looked up on the cell's object when not set
    FoodController* currentFood = nullptr;

    FoodController* CurrentFood() const { return currentFood; }
    void SetCurrentFood(FoodController* food) { currentFood = food; }

    void Reset();
    void SetColor(Velm::Color colour);
};

}  // namespace Quillmoor
