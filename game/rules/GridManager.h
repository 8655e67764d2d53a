#pragma once

#include <deque>
#include <functional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Sequence.h"
#include "game/rules/BoardGeometry.h"
#include "game/rules/FoodType.h"
#include "game/rules/GridPosition.h"

namespace Quillmoor {

class CellController;
class FoodController;
class LevelData;

// The board: gridWidth columns and always six rows of cells with a border, the queue of pieces
// still to come (filled once from the level's layout), the world/grid mapping, the rise and the
// fall, and the queue of hazards (rotten pieces and bombs whose time ran out) that it resolves one
// after another.
class GridManager : public Velm::Component {
public:
    static constexpr int VISIBLE_ROWS = BoardGeometry::VISIBLE_ROWS;

    const LevelData* levelData = nullptr;
    std::vector<std::vector<CellController*>> cells;  // [x][y]
    float cellSize = 1;
    float gridYOffset = 0;
    int gridWidth = 0;
    std::deque<FoodController*> foodQueue;
    std::deque<FoodController*> pendingHazards;
    bool isPickingFood = false;
    bool isResolvingHazards = false;

    bool IsResolvingHazards() const { return isResolvingHazards; }

    void OnInit(const LevelData& data);
    GridPosition WorldToGrid(Velm::Vector3 world) const;
    bool IsWithinBounds(GridPosition p) const;
    CellController* GetCell(int x, int y) const;
    CellController* GetCell(GridPosition p) const { return GetCell(p.x, p.y); }
    Velm::Vector3 CellCenter(int x, int y) const;
    bool HasFoodOnVeryTop() const;

    void BeginFoodPick();
    void EndFoodPick();
    Velm::Sequence CRApplyGravityToColumn(int column);
    Velm::Sequence CRPushGridUpAndSpawnBottomRow();
    bool SpawnNewFood(FoodType type);

    // Hazards.
    void QueueHazard(FoodController* food);
    void OnFoodDecay(FoodController* food) { QueueHazard(food); }
    void OnBombExploded(FoodController* food) { QueueHazard(food); }
    Velm::Sequence CRResolvePendingHazards();
    Velm::Sequence CROnFoodDecayed(FoodController* decayFood);
    Velm::Sequence CROnBombExploded(FoodController* bombFood);

    // Boosters aimed at the piece under a screen position. Each calls back exactly once: false
    // at once when the tap hits no piece the booster treats, true when it has acted (at once for
    // the swap, at the end of the tool's animation for the others).
    void HandleSwap(Velm::Vector2 screenPos, std::function<void(bool)> callback);
    void HandleHammer(Velm::Vector2 screenPos, std::function<void(bool)> callback);
    void HandleCooler(Velm::Vector2 screenPos, std::function<void(bool)> callback);
    void HandleDisruptor(Velm::Vector2 screenPos, std::function<void(bool)> callback);
    // The food with most pieces on the board apart from one cell, ties to the one met first
    // reading rows from the top and each row from the left; None when there is none.
    FoodType GetMostCrowdedFoodTypeOnGrid(GridPosition excludeCell) const;

    // Steps of OnInit.
    void InitializeFoodQueue(const LevelData& data);
    void CreateCells();
    void SpawnBorderForCell(int x, int y, Velm::Vector3 cellPosition);
    void SpawnInitialRows(int rowCount);
    void SpawnFoodAtCell(int x, int y);

private:
    // The cell under a piece when it holds that piece, else null.
    CellController* CellHolding(FoodController* food, GridPosition& at) const;
    // Puts a piece that has been taken from the pool on a cell and shows it there.
    void PlaceOnCell(FoodController* food, int x, int y);

    BoardGeometry geometry_;
};

}  // namespace Quillmoor
