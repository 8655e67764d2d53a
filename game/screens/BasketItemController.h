#pragma once

#include "engine/core/Component.h"
#include "game/rules/FoodType.h"

namespace Velm::UI {
class Image;
}

namespace Quillmoor {

// One food of the basket chooser.
class BasketItemController : public Velm::Component {
public:
    Velm::UI::Image* foodIcon = nullptr;
    FoodType foodType = FoodType::None;

    void OnInit(FoodType type);
    // Drops one piece of this food on the board; the basket is used only when it landed.
    void OnClickSpawnButton();
};

}  // namespace Quillmoor
