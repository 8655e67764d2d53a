/*
 * Checks the board arithmetic on plain values, with no engine or scene: cell centres and the way
 * back from world positions, the order in which layout cells feed the queue, and the turns of
 * border pieces. Board rows count downwards from the top, while layout rows count upwards, so the
 * highest layout row comes first in the queue.
 */
#include <gtest/gtest.h>

#include "game/rules/BoardGeometry.h"

using namespace Quillmoor;
using Velm::Vector3;

namespace {

TEST(BoardGeometry, CellCentresOfASixColumnBoard) {
    const BoardGeometry g(1.0f, 6);
    // Halfway between the top row's centre at -1 and the sixth row's at -6.
    EXPECT_FLOAT_EQ(g.GridYOffset(), -3.5f);
    for (int x = 0; x < 6; ++x) {
        EXPECT_FLOAT_EQ(g.CellCenter(x, 0).x, -2.5f + x);
        EXPECT_FLOAT_EQ(g.CellCenter(x, 0).y, -1.0f);
        EXPECT_FLOAT_EQ(g.CellCenter(x, 5).y, -6.0f);
    }
    // The top row stays at -1 whatever the cell size.
    const BoardGeometry big(1.5f, 4);
    EXPECT_FLOAT_EQ(big.CellCenter(0, 0).y, -1.0f);
    EXPECT_FLOAT_EQ(big.CellCenter(0, 2).y, -4.0f);
    // Columns are centred on x = 0: the first of four lies 1.5 cells to the left, and 1.5 times
    // the cell size of 1.5 is 2.25.
    EXPECT_FLOAT_EQ(big.CellCenter(0, 0).x, -2.25f);
}

TEST(BoardGeometry, WorldToGridRoundsHalvesToEvenAndDoesNotClamp) {
    const BoardGeometry g(1.0f, 6);
    struct Case {
        Vector3 world;
        GridPosition want;
    };
    // On this board the column is x + 2.5 and the row is -1 - y, each then rounded. For example x
    // = 1 gives 3.5 and goes to 4, while y = -3.5 gives 2.5 and goes to 2. The z value plays no
    // part.
    for (const Case& c : {
             Case{{-2.5f, -1.0f, 7.0f}, {0, 0}},
             Case{{0.0f, -1.0f}, {2, 0}},   // halfway between columns 2 and 3
             Case{{1.0f, -1.0f}, {4, 0}},   // halfway between columns 3 and 4
             Case{{-0.49f, -3.5f}, {2, 2}},  // halfway between rows 2 and 3
             Case{{2.5f, -4.5f}, {5, 4}},   // halfway between rows 3 and 4
             Case{{3.6f, 0.6f}, {6, -2}},
             Case{{-9.0f, -20.0f}, {-6, 19}},  // -6.5 goes to -6
         }) {
        EXPECT_EQ(g.WorldToGrid(c.world), c.want) << c.world.x << "," << c.world.y;
    }
    EXPECT_TRUE(g.IsWithinBounds({5, 5}));
    EXPECT_FALSE(g.IsWithinBounds({6, 0}));
    EXPECT_FALSE(g.IsWithinBounds({0, 6}));
    EXPECT_FALSE(g.IsWithinBounds({-1, 0}));
}

TEST(BoardGeometry, QueueOrderRunsFromTheTopRowDownAndSkipsEmptyCells) {
    GridData grid;
    grid.InitializeGrid(3, 3);
    for (int i = 0; i < 9; ++i) grid.grid[static_cast<std::size_t>(i)] = FoodType::Apple;
    // Cells are stored row by row from the bottom, so index is y * 3 + x and the top row is 6, 7,
    // 8.
    EXPECT_EQ(FoodQueueOrder(grid), (std::vector<int>{6, 7, 8, 3, 4, 5, 0, 1, 2}));
    grid.SetFood(1, 2, FoodType::None);
    grid.SetFood(0, 0, FoodType::None);
    EXPECT_EQ(FoodQueueOrder(grid), (std::vector<int>{6, 8, 3, 4, 5, 1, 2}));
}

// Corners take left and top flags; straights take top, bottom, left and right.
TEST(BoardGeometry, BorderTurns) {
    EXPECT_EQ(CornerRotation(true, true), 0);
    EXPECT_EQ(CornerRotation(true, false), 90);
    EXPECT_EQ(CornerRotation(false, false), 180);
    EXPECT_EQ(CornerRotation(false, true), 270);
    EXPECT_EQ(StraightRotation(true, false, false, false), 0);
    EXPECT_EQ(StraightRotation(false, true, false, false), 180);
    EXPECT_EQ(StraightRotation(false, false, true, false), 90);
    EXPECT_EQ(StraightRotation(false, false, false, true), 270);
    // A board one column wide: every cell is left and right, the left turn wins.
    EXPECT_EQ(StraightRotation(false, false, true, true), 90);
}

}  // namespace
