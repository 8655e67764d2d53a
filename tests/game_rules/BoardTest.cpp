#include "IngameFixture.h"

#include "engine/render/SpriteRenderer.h"
#include "game/rules/GridCornerController.h"
#include "game/rules/GridStraightController.h"

namespace QuillmoorTest {
namespace {

using BoardTest = IngameFixture;

// Eight layout rows of six, each row a different food so that rows can be told apart: the top
// layout row is all A, the next all B, ..., the bottom one all H.
std::vector<std::string> EightRows() { return {"AAAAAA", "BBBBBB", "CCCCCC", "DDDDDD", "EEEEEE", "FFFFFF", "GGGGGG", "HHHHHH"}; }

TEST_F(BoardTest, FirstRowsComeFromTheTopOfTheLayoutAndTheRiseBringsTheNextRow) {
    Load(Layout(EightRows()).Make());
    EXPECT_EQ(Board(), (std::vector<std::string>{"......", "......", "......", "AAAAAA", "BBBBBB", "CCCCCC"}));
    EXPECT_EQ(grid->foodQueue.size(), 30u);

    Run(grid->CRPushGridUpAndSpawnBottomRow());
    EXPECT_EQ(Board(), (std::vector<std::string>{"......", "......", "AAAAAA", "BBBBBB", "CCCCCC", "DDDDDD"}));
    EXPECT_EQ(grid->foodQueue.size(), 24u);
    // Bookkeeping and drawing agree once the moves are over.
    for (int x = 0; x < 6; ++x)
        for (int y = 2; y < 6; ++y) EXPECT_EQ(At(x, y)->transform().Position(), grid->CellCenter(x, y));
    CheckEachPieceInOnePlace();
}

TEST_F(BoardTest, EmptyLayoutCellsOnlyShiftWhichPieceLandsWhere) {
    Load(Layout({"A.B..C", "DEF.GH", "......", "IJKLMN", "OPQRST"}).Make());
    // The queue is a plain sequence: A B C D E F G H I J K L M N O P Q R S T.
    EXPECT_EQ(Board(), (std::vector<std::string>{"......", "......", "......", "ABCDEF", "GHIJKL", "MNOPQR"}));
    Run(grid->CRPushGridUpAndSpawnBottomRow());
    // Two pieces are left for the new bottom row; the rest of it stays empty.
    EXPECT_EQ(Board(), (std::vector<std::string>{"......", "......", "ABCDEF", "GHIJKL", "MNOPQR", "ST...."}));
    EXPECT_TRUE(grid->foodQueue.empty());
    // Once the queue is empty a rise moves nothing and adds nothing.
    EXPECT_EQ(Run(grid->CRPushGridUpAndSpawnBottomRow()), 0);
    EXPECT_EQ(Board(), (std::vector<std::string>{"......", "......", "ABCDEF", "GHIJKL", "MNOPQR", "ST...."}));
}

TEST_F(BoardTest, CellsBordersAndTheWorldToGridMapping) {
    Load(Layout(EightRows()).Make());
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) {
            CellController* cell = grid->GetCell(x, y);
            ASSERT_NE(cell, nullptr);
            const Velm::Vector3 c = cell->transform().Position();
            EXPECT_FLOAT_EQ(c.x, -2.5f + static_cast<float>(x));
            EXPECT_FLOAT_EQ(c.y, -1.0f - static_cast<float>(y));
            EXPECT_EQ(grid->WorldToGrid(c), (GridPosition{x, y}));
            // The top-left cell is dark, and the colours alternate.
            EXPECT_EQ(cell->spriteRenderer->GetColor(), (x + y) % 2 == 0 ? session->DarkCell() : session->LightCell());
        }
    EXPECT_EQ(grid->GetCell(6, 0), nullptr);
    EXPECT_EQ(grid->GetCell(0, 6), nullptr);
    EXPECT_EQ(grid->GetCell(-1, 2), nullptr);
    // Halfway between columns 2 and 3 goes to the even column.
    EXPECT_EQ(grid->WorldToGrid({0.0f, -1.0f, 0}), (GridPosition{2, 0}));

    const auto& corners = PoolManager::Instance->listGridCornerControlller.Items();
    const auto& straights = PoolManager::Instance->listGridStraightControlller.Items();
    ASSERT_EQ(corners.size(), 4u);
    ASSERT_EQ(straights.size(), 16u);
    auto turnAt = [&](const auto& pieces, int x, int y) {
        for (auto* p : pieces)
            if (grid->WorldToGrid(p->transform().Position()) == GridPosition{x, y}) return p->sprite->LocalEulerAngles().z;
        ADD_FAILURE() << "no border piece at " << x << "," << y;
        return -1.0f;
    };
    EXPECT_EQ(turnAt(corners, 0, 0), 0);
    EXPECT_EQ(turnAt(corners, 0, 5), 90);
    EXPECT_EQ(turnAt(corners, 5, 5), 180);
    EXPECT_EQ(turnAt(corners, 5, 0), 270);
    EXPECT_EQ(turnAt(straights, 2, 0), 0);
    EXPECT_EQ(turnAt(straights, 3, 5), 180);
    EXPECT_EQ(turnAt(straights, 0, 2), 90);
    EXPECT_EQ(turnAt(straights, 5, 3), 270);
}

TEST_F(BoardTest, AOneColumnBoardTurnsItsBorderByTheFirstMatchingRule) {
    Load(Layout({"A", "B", "C"}).Make());
    const auto& corners = PoolManager::Instance->listGridCornerControlller.Items();
    const auto& straights = PoolManager::Instance->listGridStraightControlller.Items();
    ASSERT_EQ(corners.size(), 2u);
    ASSERT_EQ(straights.size(), 4u);
    EXPECT_EQ(corners[0]->sprite->LocalEulerAngles().z, 0);
    EXPECT_EQ(corners[1]->sprite->LocalEulerAngles().z, 90);
    for (auto* s : straights) EXPECT_EQ(s->sprite->LocalEulerAngles().z, 90);
}

// A block above a gap drops one cell per pass, and a gap of k cells takes k passes.
TEST_F(BoardTest, PiecesFallOnePassPerCellOfFall) {
    Load(Layout(EightRows()).Make());
    Run(grid->CRPushGridUpAndSpawnBottomRow());
    Run(grid->CRPushGridUpAndSpawnBottomRow());
    // Column 0 now holds A..E in rows 1..5.
    ASSERT_EQ(Board()[1], "AAAAAA");

    // Take the bottom piece of column 0: the four above drop together in one pass.
    At(0, 5)->gameObject().SetActive(false);
    grid->GetCell(0, 5)->currentFood = nullptr;
    const int onePass = Run(grid->CRApplyGravityToColumn(0));
    EXPECT_EQ(Board(), (std::vector<std::string>{"......", ".AAAAA", "ABBBBB", "BCCCCC", "CDDDDD", "DEEEEE"}));

    // Take rows 4 and 5 of column 1: a gap of two cells takes two passes.
    for (int y : {4, 5}) {
        At(1, y)->gameObject().SetActive(false);
        grid->GetCell(1, y)->currentFood = nullptr;
    }
    const int twoPasses = Run(grid->CRApplyGravityToColumn(1));
    EXPECT_EQ(Board(), (std::vector<std::string>{"......", "..AAAA", "A.BBBB", "BACCCC", "CBDDDD", "DCEEEE"}));
    // About 0.15 s per pass at 60 frames per second.
    EXPECT_GE(onePass, 9);
    EXPECT_LE(onePass, 11);
    EXPECT_GE(twoPasses, 2 * onePass - 1);
    EXPECT_LE(twoPasses, 2 * onePass + 1);
    // A column with nothing to fall ends at once.
    EXPECT_EQ(Run(grid->CRApplyGravityToColumn(2)), 0);
    CheckEachPieceInOnePlace();
}

// The pool regards hidden pieces as free, and a waiting piece is hidden: asking for a piece of a
// food that is still waiting in the queue (the basket, the swap) must give another piece.
TEST_F(BoardTest, APieceWaitingInTheQueueIsNeverHandedOutAgain) {
    Load(Layout(EightRows()).Make());
    const std::vector<FoodController*> waiting(grid->foodQueue.begin(), grid->foodQueue.end());
    ASSERT_EQ(waiting.front()->foodType, Food('D'));

    FoodController* fromPool = PoolManager::Instance->GetFoodControlller(Food('D'));
    EXPECT_EQ(std::find(waiting.begin(), waiting.end(), fromPool), waiting.end());

    // The basket puts new D pieces on free cells; every queued piece then still enters the board
    // once, as itself, and no piece stands in two places.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(grid->SpawnNewFood(Food('D')));
    EXPECT_EQ(CheckEachPieceInOnePlace(), 21);
    for (int rise = 0; rise < 3; ++rise) {
        // Make room above every stack, then rise.
        for (int x = 0; x < 6; ++x)
            for (int y = 0; y < 2; ++y)
                if (FoodController* f = At(x, y)) {
                    f->gameObject().SetActive(false);
                    grid->GetCell(x, y)->currentFood = nullptr;
                }
        Run(grid->CRPushGridUpAndSpawnBottomRow());
        CheckEachPieceInOnePlace();
    }
    for (FoodController* f : waiting.size() > 18 ? std::vector<FoodController*>(waiting.begin(), waiting.begin() + 18) : waiting)
        EXPECT_FALSE(f->IsWaitingInQueue());
}

TEST_F(BoardTest, TheBasketPutsANormalPieceOnARandomFreeCellAndRefusesAFullBoard) {
    Load(Layout({"AB", "CD", "EF", "GH", "IJ", "KL"}).Make());
    ASSERT_TRUE(grid->SpawnNewFood(Food('Z')));
    int found = 0;
    for (int x = 0; x < 2; ++x)
        for (int y = 0; y < 6; ++y)
            if (At(x, y) && At(x, y)->foodType == Food('Z')) {
                ++found;
                EXPECT_EQ(At(x, y)->foodState, FoodState::Normal);
                EXPECT_LT(y, 3);  // one of the free cells, nothing makes it fall
            }
    EXPECT_EQ(found, 1);
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(grid->SpawnNewFood(Food('Y')));
    EXPECT_FALSE(grid->SpawnNewFood(Food('Y')));
    EXPECT_TRUE(grid->HasFoodOnVeryTop());
}

}  // namespace
}  // namespace QuillmoorTest
