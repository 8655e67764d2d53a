#pragma once

#include <vector>

#include "game/rules/FoodType.h"

namespace Quillmoor {

// What the tray's rules need to know of one slot.
struct TraySlotView {
    bool occupied = false;
    FoodType type = FoodType::None;  // None for a rainbow piece that has not joined a food
    bool rainbow = false;
};
using TrayView = std::vector<TraySlotView>;

// Where a tapped piece of `type` goes: right after the last piece of its food, else the first
// empty slot; -1 when neither exists.
int TrayInsertIndex(const TrayView& tray, FoodType type);

// Where a tapped rainbow piece goes and what it becomes. The most numerous type in the tray
// (rainbows count as None; ties go to the type met first from the left) is the target; a pair or
// more is joined, otherwise the piece goes to the first empty slot (the last slot when none).
int TrayRainbowInsertIndex(const TrayView& tray, FoodType& targetType);

// The first slot of the leftmost run of three occupied slots with one food type (three rainbows,
// all None, count too), or -1.
int TrayLeftmostTriple(const TrayView& tray);

// The food a rainbow piece already in the tray should join: the most numerous food among the
// pieces that are not rainbows, ties to the one met first from the left; with the last slot of
// that food. Nothing when there is no such piece.
struct RainbowTarget {
    FoodType type = FoodType::None;
    int lastIndex = -1;
};
bool TrayRainbowTarget(const TrayView& tray, RainbowTarget& target);

}  // namespace Quillmoor
