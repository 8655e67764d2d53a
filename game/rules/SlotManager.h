#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Sequence.h"
#include "game/rules/FoodType.h"
#include "game/rules/TrayRules.h"

namespace Quillmoor {

class FoodController;
class FoodSlotController;

// The tray: a fixed row of slots below the board. A new piece goes right after the last piece of
// its food; three alike side by side merge and leave, and the rest close up to the left. Between
// two taps the tray is packed to the left.
class SlotManager : public Velm::Component {
public:
    std::vector<FoodSlotController*> slots;  // left to right; collected from the children when empty

    void OnInit();
    bool IsFull() const;
    FoodSlotController* GetSlotAt(int index) const;
    FoodSlotController* GetEmptySlot() const;
    int GetInsertIndex(FoodType type) const;
    int GetRainbowInsertIndex(FoodType& targetType) const;
    Velm::Sequence CRShiftRightFromIndex(int insertIndex);
    Velm::Sequence CRCompactSlots();
    Velm::Sequence CRTryClearMatch3();
    Velm::Sequence CRClearFrom(int startIndex, Velm::Vector3 customerPos);
    void UnfreezeOneFoodsOnGrid(FoodType foodType);
    FoodSlotController* FindRainbowSlot() const;
    Velm::Sequence CRCheckAndMoveRainbow();

    int SlotCount() const { return static_cast<int>(slots.size()); }
    // What the rules see of the slots, left to right.
    TrayView View() const;

private:
    // Makes `food` the piece of slot `index` and starts its move there.
    Velm::SequenceHandle MoveIntoSlot(FoodController* food, int index, bool stopTrail);
    // Where the customers want a cleared triple of that food, and handing it to them; the origin
    // and false mean that nobody takes it.
    Velm::Vector3 CustomerPositionFor(FoodType type) const;
    bool ServeOrReserve(FoodType type) const;
};

}  // namespace Quillmoor
