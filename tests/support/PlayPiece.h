#pragma once

#include "engine/core/Sequence.h"
#include "game/rules/CellController.h"
#include "game/rules/FoodController.h"
#include "game/rules/FoodSlotController.h"
#include "game/rules/GridManager.h"
#include "game/rules/SlotManager.h"

namespace VelmTest {

// What a tap on the piece in cell (x, y) does to the board and tray, without the input, the
// refusals and the end-of-turn tests: the piece leaves its cell, counters run down, hazards
// resolve, the column falls, the piece flies into the tray, the leftmost triple clears and a
// rainbow piece finds its food. With `riseAfter` the board rises by a row before the pick ends.
inline Velm::Sequence PlayPiece(Quillmoor::GridManager* grid, Quillmoor::SlotManager* tray, int x, int y,
                                bool riseAfter = false) {
    using namespace Quillmoor;
    CellController* cell = grid->GetCell(x, y);
    FoodController* food = cell->currentFood;
    if (food->foodState == FoodState::Decay) food->DisableDecayState();
    if (food->foodState == FoodState::Bomb) food->DisableBombState();
    cell->currentFood = nullptr;
    grid->BeginFoodPick();
    co_await grid->CRResolvePendingHazards();
    co_await grid->CRApplyGravityToColumn(x);
    FoodType target = FoodType::None;
    const int index = food->IsRainbow() ? tray->GetRainbowInsertIndex(target) : tray->GetInsertIndex(food->foodType);
    co_await tray->CRShiftRightFromIndex(index);
    FoodSlotController* slot = tray->GetSlotAt(index);
    co_await food->MoveTo(slot->transform().Position(), [slot, food] { slot->currentFood = food; });
    if (target != FoodType::None) food->ChangeFoodType(target);
    co_await tray->CRTryClearMatch3();
    co_await tray->CRCheckAndMoveRainbow();
    co_await grid->CRResolvePendingHazards();
    if (riseAfter) co_await grid->CRPushGridUpAndSpawnBottomRow();
    grid->EndFoodPick();
}

}  // namespace VelmTest
