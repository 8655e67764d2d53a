/*
 * Converts between board cells and world positions, lists the food cells of a grid in order, and
 * turns edge flags into rotation angles. Columns are centred on x = 0, and rows go down as their
 * index grows. WorldToGrid reverses CellCenter but does not clamp, so its result may need
 * IsWithinBounds.
 */
#include "game/rules/BoardGeometry.h"

#include <cmath>

namespace Quillmoor {

namespace {
constexpr int kLastRow = BoardGeometry::VISIBLE_ROWS - 1;

// In the default rounding mode a tie goes to the even number: 0.5 gives 0, 1.5 gives 2.
int RoundHalfEven(float v) { return static_cast<int>(std::nearbyint(v)); }
}  // namespace

BoardGeometry::BoardGeometry(float cellSize, int gridWidth)
    : cellSize_(cellSize), gridWidth_(gridWidth), gridYOffset_(cellSize * -kLastRow * 0.5f - 1.0f) {}

// The half-height terms cancel, leaving -1 - cellSize * y: with cells of size 2, row 3 is at -7.
Velm::Vector3 BoardGeometry::CellCenter(int x, int y) const {
    const float cx = cellSize_ * static_cast<float>(x) - cellSize_ * static_cast<float>(gridWidth_ - 1) * 0.5f;
    const float cy = gridYOffset_ - cellSize_ * static_cast<float>(y) + cellSize_ * kLastRow * 0.5f;
    return {cx, cy, 0};
}

GridPosition BoardGeometry::WorldToGrid(Velm::Vector3 p) const {
    const float gx = (p.x + cellSize_ * static_cast<float>(gridWidth_ - 1) * 0.5f) / cellSize_;
    const float gy = (cellSize_ * kLastRow * 0.5f - (p.y - gridYOffset_)) / cellSize_;
    return {RoundHalfEven(gx), RoundHalfEven(gy)};
}

bool BoardGeometry::IsWithinBounds(GridPosition p) const {
    return p.x >= 0 && p.x < gridWidth_ && p.y >= 0 && p.y < VISIBLE_ROWS;
}

// The highest row index comes first: a full grid 3 wide and 2 high gives 3, 4, 5, 0, 1, 2.
std::vector<int> FoodQueueOrder(const GridData& grid) {
    std::vector<int> order;
    for (int y = grid.gridHeight - 1; y >= 0; --y)
        for (int x = 0; x < grid.gridWidth; ++x)
            if (grid.GetFood(x, y) != FoodType::None) order.push_back(x + y * grid.gridWidth);
    return order;
}

float CornerRotation(bool isLeft, bool isTop) {
    if (isLeft && isTop) return 0;
    if (isLeft) return 90;
    if (!isTop) return 180;
    return 270;
}

// The first set flag in this order wins.
float StraightRotation(bool isTop, bool isBottom, bool isLeft, bool isRight) {
    if (isTop) return 0;
    if (isBottom) return 180;
    if (isLeft) return 90;
    if (isRight) return 270;
    return 0;
}

}  // namespace Quillmoor
