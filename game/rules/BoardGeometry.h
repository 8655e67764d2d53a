#pragma once

#include <vector>

#include "engine/core/Math.h"
#include "game/rules/GridData.h"
#include "game/rules/GridPosition.h"

namespace Quillmoor {

// Where the cells of a board lie in the world. The board is centred on X = 0 and its top row
// lies at Y = -1 whatever the cell size.
class BoardGeometry {
public:
    static constexpr int VISIBLE_ROWS = 6;

    BoardGeometry() = default;
    BoardGeometry(float cellSize, int gridWidth);

    float CellSize() const { return cellSize_; }
    int GridWidth() const { return gridWidth_; }
    float GridYOffset() const { return gridYOffset_; }

    // The centre of cell (x, y) at depth 0.
    Velm::Vector3 CellCenter(int x, int y) const;
    // The cell whose centre is nearest, halves going to the even neighbour; not clamped.
    GridPosition WorldToGrid(Velm::Vector3 world) const;
    bool IsWithinBounds(GridPosition p) const;

private:
    float cellSize_ = 1;
    int gridWidth_ = 6;
    float gridYOffset_ = -3.5f;
};

// The order in which the layout's pieces enter the board: cell indices x + y * gridWidth from the
// layout's top row down and, in each row, from the left; empty cells are skipped.
std::vector<int> FoodQueueOrder(const GridData& grid);

// Turns of the border pictures about the depth axis, in degrees. A corner picture unrotated is
// the top-left corner, a straight one the top edge.
float CornerRotation(bool isLeft, bool isTop);
float StraightRotation(bool isTop, bool isBottom, bool isLeft, bool isRight);

}  // namespace Quillmoor
