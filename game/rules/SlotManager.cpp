/*
 * Carries out what the tray rules decide: pieces slide between slots, merge in threes and leave
 * for a customer. Each decision is made on a snapshot from View, and the coroutines then hand
 * currentFood from slot to slot and wait for the moves. A slide updates the slots before its
 * animation ends, whereas a clear empties its three slots only once the outer pieces have met in
 * the middle. Clearing ends by compacting the tray, and a rainbow piece that joins a food ends by
 * compacting and then looking for a triple.
 */
#include "game/rules/SlotManager.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "game/audio/SoundManager.h"
#include "game/effects/EffectManager.h"
#include "game/rules/CellController.h"
#include "game/rules/FoodController.h"
#include "game/rules/FoodSlotController.h"
#include "game/rules/GridManager.h"
#include "game/rules/IngameManager.h"
#include "game/rules/LevelData.h"
#include "game/rules/SceneLinks.h"

namespace Quillmoor {

void SlotManager::OnInit() {
    if (!slots.empty()) return;
    gameObject().GetComponentsInChildren<FoodSlotController>(slots, true);
}

// With no slots at all this is true, so a tray without slots counts as full.
bool SlotManager::IsFull() const {
    return std::none_of(slots.begin(), slots.end(), [](const FoodSlotController* s) { return s->IsEmpty(); });
}

// An index outside the tray gives null; CRClearFrom relies on this when its start lies too close
// to the right end.
FoodSlotController* SlotManager::GetSlotAt(int index) const {
    if (index < 0 || index >= SlotCount()) return nullptr;
    return slots[static_cast<std::size_t>(index)];
}

FoodSlotController* SlotManager::GetEmptySlot() const {
    for (FoodSlotController* s : slots)
        if (s->IsEmpty()) return s;
    return nullptr;
}

// Empty slots keep a default entry, so an index in the view is also a slot index. The view is a
// copy and does not follow later moves.
TrayView SlotManager::View() const {
    TrayView view;
    view.reserve(slots.size());
    for (const FoodSlotController* s : slots) {
        TraySlotView v;
        if (FoodController* f = s->currentFood) {
            v.occupied = true;
            v.type = f->foodType;
            v.rainbow = f->IsRainbow();
        }
        view.push_back(v);
    }
    return view;
}

int SlotManager::GetInsertIndex(FoodType type) const { return TrayInsertIndex(View(), type); }

int SlotManager::GetRainbowInsertIndex(FoodType& targetType) const { return TrayRainbowInsertIndex(View(), targetType); }

FoodSlotController* SlotManager::FindRainbowSlot() const {
    for (FoodSlotController* s : slots)
        if (s->currentFood && s->currentFood->IsRainbow()) return s;
    return nullptr;
}

// Claims the slot at once, before the piece arrives. The index must be valid and the slot free,
// since neither is checked and a piece already there would be overwritten. The caller clears the
// slot the piece came from.
Velm::SequenceHandle SlotManager::MoveIntoSlot(FoodController* food, int index, bool stopTrail) {
    FoodSlotController* slot = GetSlotAt(index);
    slot->currentFood = food;
    std::function<void()> arrived;
    if (stopTrail) arrived = [food] { food->SetFoodTrailEffect(false); };
    return food->MoveTo(slot->transform().Position(), std::move(arrived));
}

// Frees the insert slot by moving it and everything to its right one step. The last slot must be
// empty, or its piece would be overwritten. With pieces in slots 0 to 2 of 7 and insert index 1,
// slot 2 goes to 3, then 1 to 2.
Velm::Sequence SlotManager::CRShiftRightFromIndex(int insertIndex) {
    const int n = SlotCount();
    if (insertIndex < 0 || insertIndex >= n - 1) co_return;
    std::vector<Velm::SequenceHandle> moves;
    // Goes from right to left so that each target slot has been vacated before a piece enters it.
    for (int k = n - 1; k >= insertIndex + 1; --k) {
        FoodSlotController* from = GetSlotAt(k - 1);
        if (!from->currentFood) continue;
        FoodController* food = from->currentFood;
        from->currentFood = nullptr;
        moves.push_back(MoveIntoSlot(food, k, true));
    }
    // The slides were started in the loop and run side by side; this only waits until the last has
    // ended.
    for (const auto& move : moves) co_await move;
}

// Closes the gaps without changing the order. The target index counts the pieces met so far and
// never passes j, so the slot it names is free: pieces in slots 0, 3 and 5 end in 0, 1 and 2.
Velm::Sequence SlotManager::CRCompactSlots() {
    std::vector<Velm::SequenceHandle> moves;
    int target = 0;
    for (int j = 0; j < SlotCount(); ++j) {
        FoodSlotController* slot = GetSlotAt(j);
        if (!slot->currentFood) continue;
        if (j != target) {
            FoodController* food = slot->currentFood;
            slot->currentFood = nullptr;
            moves.push_back(MoveIntoSlot(food, target, false));
        }
        ++target;
    }
    for (const auto& move : moves) co_await move;
}

// Clears at most one triple; one that forms when the tray closes up afterwards waits for another
// call.
Velm::Sequence SlotManager::CRTryClearMatch3() {
    const int start = TrayLeftmostTriple(View());
    if (start < 0) co_return;
    const FoodType type = GetSlotAt(start)->currentFood->foodType;
    co_await CRClearFrom(start, CustomerPositionFor(type));
}

// Merges three neighbouring pieces into the middle one, which then goes on to the customer. It
// checks that three pieces are there but not that they are alike; that is up to the caller.
Velm::Sequence SlotManager::CRClearFrom(int startIndex, Velm::Vector3 customerPos) {
    FoodSlotController* leftSlot = GetSlotAt(startIndex);
    FoodSlotController* middleSlot = GetSlotAt(startIndex + 1);
    FoodSlotController* rightSlot = GetSlotAt(startIndex + 2);
    if (!leftSlot || !middleSlot || !rightSlot) co_return;
    FoodController* left = leftSlot->currentFood;
    FoodController* middle = middleSlot->currentFood;
    FoodController* right = rightSlot->currentFood;
    if (!left || !middle || !right) co_return;
    const Velm::Vector3 middlePos = middleSlot->transform().Position();
    const FoodType clearedType = middle->foodType;

    const Velm::SequenceHandle leftMove = left->MoveTo(middlePos);
    const Velm::SequenceHandle rightMove = right->MoveTo(middlePos);
    co_await leftMove;
    co_await rightMove;

    left->gameObject().SetActive(false);
    right->gameObject().SetActive(false);
    // Until here the three slots still count as occupied, so nothing sees them as free while the
    // pieces are merging.
    leftSlot->currentFood = nullptr;
    middleSlot->currentFood = nullptr;
    rightSlot->currentFood = nullptr;
    if (SoundManager* sound = SoundManager::Instance) sound->PlaySound(sound->MergeFoods());
    if (EffectManager* effects = EffectManager::Instance) effects->CreateFoodMergeEffect(middlePos);
    middle->SetFoodTrailEffect(true);

    // The origin is the customers' answer for "nobody present takes it": the piece vanishes here.
    if (!(customerPos == Velm::Vector3{0, 0, 0})) co_await middle->MoveTo(customerPos);
    middle->SetFoodTrailEffect(false);
    middle->gameObject().SetActive(false);

    // A triple that nobody takes requests the level's coin reward at the middle slot instead.
    if (!ServeOrReserve(clearedType)) {
        IngameManager* session = IngameManager::Instance;
        if (session && session->currentLevelData)
            session->coinEffectRequested.Emit(middlePos, session->currentLevelData->coinReward);
    }
    // This happens whether or not a customer took the triple.
    UnfreezeOneFoodsOnGrid(clearedType);
    co_await CRCompactSlots();
}

// Thaws at most one piece. Columns are searched from x = 0 and rows from y = 0 within the visible
// ones, so a match in column 0 comes before any in column 1.
void SlotManager::UnfreezeOneFoodsOnGrid(FoodType foodType) {
    GridManager* grid = SessionGrid();
    if (!grid) return;
    for (int x = 0; x < grid->gridWidth; ++x) {
        for (int y = 0; y < GridManager::VISIBLE_ROWS; ++y) {
            CellController* cell = grid->GetCell(x, y);
            FoodController* food = cell ? cell->currentFood : nullptr;
            if (food && food->foodType == foodType && food->foodState == FoodState::Frozen) {
                food->UnfreezeIfFrozen();
                return;
            }
        }
    }
}

// Takes the rainbow piece out, makes room beside the last piece of the target food, puts it there
// and gives it that food. Without a rainbow piece, or without another food to join, the tray stays
// unchanged.
Velm::Sequence SlotManager::CRCheckAndMoveRainbow() {
    FoodSlotController* rainbowSlot = FindRainbowSlot();
    if (!rainbowSlot) co_return;
    RainbowTarget target;
    if (!TrayRainbowTarget(View(), target)) co_return;
    const int n = SlotCount();
    const int gap = static_cast<int>(std::find(slots.begin(), slots.end(), rainbowSlot) - slots.begin());
    FoodController* rainbow = rainbowSlot->currentFood;
    rainbowSlot->currentFood = nullptr;

    int insertIndex = std::min(target.lastIndex + 1, n - 1);
    // Also true when the rainbow piece itself has just left the last slot. If it stood left of the
    // target, its old slot stays empty until the compaction below.
    if (GetSlotAt(n - 1)->IsEmpty()) {
        co_await CRShiftRightFromIndex(insertIndex);
    } else {
        // The tray was full: the only free slot is the one the rainbow piece left, and shifting
        // right from the insert index would push a piece out of the last slot (or, with the
        // target's last piece in the last slot, onto an occupied one). The pieces between the gap
        // and the target's last piece move one slot towards the gap instead.
        std::vector<Velm::SequenceHandle> moves;
        // With the gap at 5 and the target's last piece at 2, slots 4 and 3 move to 5 and 4, and
        // the rainbow piece takes 3. Pieces are not checked for null here: in a packed tray, an
        // occupied last slot means that only the gap is empty.
        if (gap > target.lastIndex) {
            insertIndex = target.lastIndex + 1;
            for (int k = gap; k > insertIndex; --k) {
                FoodController* food = GetSlotAt(k - 1)->currentFood;
                GetSlotAt(k - 1)->currentFood = nullptr;
                moves.push_back(MoveIntoSlot(food, k, true));
            }
        } else {
            // With the gap at 1 and the target's last piece at 4, slots 2, 3 and 4 move to 1, 2
            // and 3, and the rainbow piece takes 4, still right behind its food.
            insertIndex = target.lastIndex;
            for (int k = gap; k < insertIndex; ++k) {
                FoodController* food = GetSlotAt(k + 1)->currentFood;
                GetSlotAt(k + 1)->currentFood = nullptr;
                moves.push_back(MoveIntoSlot(food, k, true));
            }
        }
        for (const auto& move : moves) co_await move;
    }

    co_await MoveIntoSlot(rainbow, insertIndex, false);
    const Velm::Vector3 slotPos = GetSlotAt(insertIndex)->transform().Position();
    if (SoundManager* sound = SoundManager::Instance) sound->PlaySound(sound->RowSpawn());
    if (EffectManager* effects = EffectManager::Instance) effects->CreateFoodSpawnEffect(slotPos);
    // The new food must be set before the triple search, which compares the types in a fresh view.
    rainbow->ChangeFoodType(target.type);
    co_await CRCompactSlots();
    co_await CRTryClearMatch3();
}

}  // namespace Quillmoor
