#include <algorithm>
#include <map>
#include <utility>

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "game/audio/SoundManager.h"
#include "game/customers/CustomerManager.h"
#include "game/effects/EffectManager.h"
#include "game/pools/PoolManager.h"
#include "game/rules/BombStateController.h"
#include "game/rules/CellController.h"
#include "game/rules/DecayStateController.h"
#include "game/rules/FoodController.h"
#include "game/rules/FrozenStateController.h"
#include "game/rules/GridManager.h"
#include "game/rules/IngameManager.h"
#include "game/rules/SceneLinks.h"
#include "game/rules/SlotManager.h"
#include "game/rules/boosters/CoolerController.h"
#include "game/rules/boosters/DisruptorController.h"
#include "game/rules/boosters/HammerController.h"

// The board's side of the boosters aimed at a piece: swap, hammer, cooler and disruptor.

namespace Quillmoor {

namespace {

using Callback = std::function<void(bool)>;

void Report(const Callback& callback, bool completed) {
    if (callback) callback(completed);
}

bool Shown(const Velm::Component* overlay) { return overlay && overlay->gameObject().ActiveSelf(); }

// The cell under the screen position when it holds a piece, else null.
CellController* AimedCell(const GridManager& grid, Velm::Vector2 screenPos, GridPosition& at) {
    const Velm::Camera* camera = Velm::Camera::Main();
    if (!camera) return nullptr;
    at = grid.WorldToGrid(camera->ScreenToWorldPoint({screenPos.x, screenPos.y, 0}));
    if (!grid.IsWithinBounds(at)) return nullptr;
    CellController* cell = grid.GetCell(at);
    return cell && cell->currentFood ? cell : nullptr;
}

// Whether a board cell still holds the piece. A piece blown up while a tool worked on it is
// hidden and may even be back in the pool by the end of the animation.
bool OnBoard(const GridManager& grid, const FoodController* food) {
    for (const auto& column : grid.cells)
        for (const CellController* cell : column)
            if (cell && cell->currentFood == food) return true;
    return false;
}

bool ReportedAsHazard(const GridManager& grid, const FoodController* food) {
    return std::find(grid.pendingHazards.begin(), grid.pendingHazards.end(), food) != grid.pendingHazards.end();
}

// The food a swap brings in: the tray's most numerous, else the customers' most urgent, else the
// board's most crowded apart from the tapped cell.
FoodType SwapFood(const GridManager& grid, GridPosition tapped) {
    FoodType type = FoodType::None;
    if (const SlotManager* tray = SessionTray()) tray->GetRainbowInsertIndex(type);
    if (type != FoodType::None) return type;
    if (const IngameManager* session = IngameManager::Instance; session && session->customerManager)
        type = session->customerManager->GetMostUrgentNeededFoodType();
    if (type != FoodType::None) return type;
    return grid.GetMostCrowdedFoodTypeOnGrid(tapped);
}

// Stands a tool over the piece, shows it and starts its animation on the tool, with an end action
// that applies `effect` if the piece is still on the board in the state the booster treats.
template <typename Tool, typename Anim, typename Effect>
void PlayTool(GridManager& grid, Tool* tool, Anim anim, FoodController* food, bool (*treated)(const FoodController&),
              Effect effect, Callback callback) {
    tool->transform().SetPosition(food->transform().Position());
    tool->gameObject().SetActive(true);
    GridManager* board = &grid;
    tool->StartSequence((tool->*anim)([board, food, treated, effect, callback = std::move(callback)] {
        // A bomb whose time ran out meanwhile has been reported to the board and goes off as
        // reported; the booster is used all the same.
        if (OnBoard(*board, food) && treated(*food) && !ReportedAsHazard(*board, food)) (food->*effect)();
        Report(callback, true);
    }));
}

bool IsFrozen(const FoodController& f) { return Shown(f.FrozenState()); }
bool IsDecaying(const FoodController& f) { return Shown(f.DecayState()); }
bool IsBomb(const FoodController& f) { return Shown(f.BombState()); }

}  // namespace

FoodType GridManager::GetMostCrowdedFoodTypeOnGrid(GridPosition excludeCell) const {
    struct Tally {
        int count = 0;
        int first = 0;
    };
    std::map<FoodType, Tally> tally;
    int order = 0;
    for (int y = 0; y < VISIBLE_ROWS; ++y) {
        for (int x = 0; x < gridWidth; ++x, ++order) {
            if (GridPosition{x, y} == excludeCell) continue;
            const CellController* cell = GetCell(x, y);
            if (!cell || !cell->currentFood || cell->currentFood->foodType == FoodType::None) continue;
            Tally& t = tally[cell->currentFood->foodType];
            if (t.count++ == 0) t.first = order;
        }
    }
    FoodType best = FoodType::None;
    Tally bestTally;
    for (const auto& [type, t] : tally) {
        if (t.count > bestTally.count || (t.count == bestTally.count && t.first < bestTally.first)) {
            best = type;
            bestTally = t;
        }
    }
    return best;
}

void GridManager::HandleSwap(Velm::Vector2 screenPos, std::function<void(bool)> callback) {
    GridPosition at;
    CellController* cell = AimedCell(*this, screenPos, at);
    PoolManager* pools = PoolManager::Instance;
    if (!cell || !cell->currentFood->CanBeClicked() || !pools) return Report(callback, false);
    const FoodType type = SwapFood(*this, at);
    if (type == FoodType::None) return Report(callback, false);
    // Taken while the old piece is still shown, so that a scene without a food template refuses
    // the swap instead of losing the piece.
    FoodController* fresh = pools->GetFoodControlller(type);
    if (!fresh) return Report(callback, false);

    FoodController* old = cell->currentFood;
    const Velm::Vector3 position = old->transform().Position();
    cell->currentFood = nullptr;
    // Whatever its state: a decaying piece or a bomb simply goes, and its countdown with it.
    old->gameObject().SetActive(false);

    fresh->gameObject().SetActive(true);
    fresh->foodState = FoodState::Normal;
    fresh->foodType = type;
    fresh->transform().SetPosition(position);
    fresh->SetFoodTrailEffect(true);
    cell->currentFood = fresh;
    fresh->OnInit();
    if (SoundManager* sound = SoundManager::Instance) sound->PlaySound(sound->RowSpawn());
    if (EffectManager* effects = EffectManager::Instance) effects->CreateFoodSpawnEffect(position);
    Report(callback, true);
}

void GridManager::HandleHammer(Velm::Vector2 screenPos, std::function<void(bool)> callback) {
    GridPosition at;
    CellController* cell = AimedCell(*this, screenPos, at);
    if (!cell || !IsFrozen(*cell->currentFood) || !PoolManager::Instance) return Report(callback, false);
    HammerController* hammer = PoolManager::Instance->GetHammerController();
    if (!hammer) return Report(callback, false);
    PlayTool(*this, hammer, &HammerController::CRHammerAnim, cell->currentFood, IsFrozen, &FoodController::UnfreezeIfFrozen,
             std::move(callback));
}

void GridManager::HandleCooler(Velm::Vector2 screenPos, std::function<void(bool)> callback) {
    GridPosition at;
    CellController* cell = AimedCell(*this, screenPos, at);
    if (!cell || !IsDecaying(*cell->currentFood) || !PoolManager::Instance) return Report(callback, false);
    CoolerController* cooler = PoolManager::Instance->GetCoolerController();
    if (!cooler) return Report(callback, false);
    PlayTool(*this, cooler, &CoolerController::CRCoolAnim, cell->currentFood, IsDecaying, &FoodController::DisableDecayState,
             std::move(callback));
}

void GridManager::HandleDisruptor(Velm::Vector2 screenPos, std::function<void(bool)> callback) {
    GridPosition at;
    CellController* cell = AimedCell(*this, screenPos, at);
    if (!cell || !IsBomb(*cell->currentFood) || !PoolManager::Instance) return Report(callback, false);
    DisruptorController* disruptor = PoolManager::Instance->GetDisruptorController();
    if (!disruptor) return Report(callback, false);
    PlayTool(*this, disruptor, &DisruptorController::CRDisruptorAnim, cell->currentFood, IsBomb,
             &FoodController::DisableBombState, std::move(callback));
}

}  // namespace Quillmoor
