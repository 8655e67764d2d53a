#include "IngameFixture.h"

#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextMesh.h"
#include "game/effects/EffectManager.h"
#include "game/rules/BombStateController.h"
#include "game/rules/DecayStateController.h"

namespace QuillmoorTest {
namespace {

using HazardTest = IngameFixture;

// Three rows on the board: layout rows are written top first and the first of them ends up in
// board row 3.
TEST_F(HazardTest, ADecayingPieceRotsAtTheTapThatBringsItsCounterToZero) {
    Load(Layout({"ABCDEF", "GHIJKL", "MNOPQR"})
             .State(0, 0, FoodState::Decay, 1)   // board (0, 3)
             .State(5, 0, FoodState::Decay, 3)   // board (5, 3)
             .Make());
    FoodController* quick = At(0, 3);
    FoodController* slow = At(5, 3);
    EXPECT_EQ(quick->decayState->countdownText->Text(), "1");

    Play(2, 5);  // a tap elsewhere
    EXPECT_FALSE(quick->IsShown());  // rotted, and nothing was above it
    EXPECT_EQ(At(0, 3), nullptr);
    EXPECT_TRUE(slow->IsShown());
    EXPECT_EQ(slow->decayState->countdownText->Text(), "2");
    Play(3, 5);
    EXPECT_TRUE(slow->IsShown());
    Play(4, 5);
    EXPECT_FALSE(slow->IsShown());
    EXPECT_EQ(At(5, 3), nullptr);
    CheckEachPieceInOnePlace();
}

TEST_F(HazardTest, TakingADecayingPieceEndsItsDecay) {
    Load(Layout({"ABCDEF", "GHIJKL", "MNOPQR"}).State(1, 2, FoodState::Decay, 2).Make());
    FoodController* piece = At(1, 5);
    Play(1, 5);
    EXPECT_EQ(Tray(), "N......");
    EXPECT_EQ(piece->foodState, FoodState::Normal);
    EXPECT_FALSE(piece->decayState->gameObject().ActiveSelf());
    for (int x : {2, 3}) Play(x, 5);
    EXPECT_TRUE(piece->IsShown());
    EXPECT_EQ(piece->decayState->decayCount, 2);  // no longer counts
}

// Whatever is above a rotten piece falls into the gap before the tapped column falls.
TEST_F(HazardTest, ARottenPieceLeavesAGapThatItsColumnFillsBeforeTheTappedColumnFalls) {
    Load(Layout({"ABCDEF", "GHIJKL", "MNOPQR"}).State(1, 1, FoodState::Decay, 1).Make());
    FoodController* above = At(1, 3);
    Play(0, 5);
    EXPECT_EQ(Board(), (std::vector<std::string>{"......", "......", "......", "..CDEF", "ABIJKL", "GNOPQR"}));
    EXPECT_EQ(above->transform().Position(), grid->CellCenter(1, 4));
}

TEST_F(HazardTest, ABombCountsDownWholeSecondsAndGoesOffWhenItsTimeIsUp) {
    struct Case {
        float bombTime;
        double goesOffAfter;  // seconds after entering the board
    };
    for (const Case& c : {Case{3, 3.0}, Case{2.5f, 3.0}}) {
        SCOPED_TRACE(c.bombTime);
        Load(Layout({"ABCDEF", "GHIJKL", "MNOPQR"}).State(2, 0, FoodState::Bomb, 0, c.bombTime).Make());
        FoodController* bomb = At(2, 3);
        ASSERT_NE(bomb, nullptr);
        EXPECT_EQ(bomb->bombState->countdownText->Text(), "3");
        FramesUntil([&] { return Now() - boardBuiltAt >= 1.0 + 0.5 / 60; });
        EXPECT_EQ(bomb->bombState->countdownText->Text(), "2");
        FramesUntil([&] { return !bomb->IsShown(); });
        EXPECT_NEAR(Now() - boardBuiltAt, c.goesOffAfter, 1.0 / 60 + 1e-6);
        // The blast took the 3 x 3 square around (2, 3): rows 3 and 4 of columns 1 to 3.
        EXPECT_EQ(Board(), (std::vector<std::string>{"......", "......", "......", "A...EF", "G...KL", "MNOPQR"}));
        EXPECT_EQ(EffectManager::Instance->listBombExplodeEffect.copies.size(), 1u);
        CheckEachPieceInOnePlace();
    }
}

// A paused level (the shop opened from it) holds the fuse; it burns on when play goes on.
TEST_F(HazardTest, APausedLevelHoldsABombsFuse) {
    Load(Layout({"ABCDEF", "GHIJKL", "MNOPQR"}).State(2, 0, FoodState::Bomb, 0, 3).Make());
    FoodController* bomb = At(2, 3);
    ASSERT_NE(bomb, nullptr);
    session->SetPaused(true);
    Seconds(6);
    EXPECT_TRUE(bomb->IsShown());
    EXPECT_NE(bomb->bombState->countdownText->Text(), "0");
    session->SetPaused(false);
    const double resumed = Now();
    FramesUntil([&] { return !bomb->IsShown(); });
    EXPECT_LE(Now() - resumed, 3.0 + 1.0 / 60);
    EXPECT_GE(Now() - resumed, 1.0);
}

// Reported at once, it must find itself on its cell: it goes off while the first row is filled.
TEST_F(HazardTest, ABombWithoutTimeGoesOffAsItEntersTheBoard) {
    Load(Layout({"ABCDEF", "GHIJKL", "MNOPQR"}).State(2, 0, FoodState::Bomb, 0, 0).Make());
    // It went off while the first row was being filled: only B beside it had entered.
    EXPECT_EQ(Board(), (std::vector<std::string>{"......", "......", "......", "A..DEF", "GHIJKL", "MNOPQR"}));
}

TEST_F(HazardTest, ABlastInACornerRemovesFourPiecesAndTheColumnsAboveFall) {
    Load(Layout({"ABCDEF", "GHIJKL", "MNOPQR"}).State(0, 2, FoodState::Bomb, 0, 1).Make());
    FramesUntil([&] { return !At(0, 5) || At(0, 5)->foodType != Food('M'); }, 120);
    FramesUntil([&] { return !grid->IsResolvingHazards(); }, 120);
    EXPECT_EQ(Board(), (std::vector<std::string>{"......", "......", "......", "..CDEF", "..IJKL", "ABOPQR"}));
}

// The blast of a bomb whose square covers a second bomb removes it: it never goes off.
TEST_F(HazardTest, ABlastCoveringAnotherBombRemovesItWithoutASecondExplosion) {
    Load(Layout({"ABCDEF", "GHIJKL", "MNOPQR"})
             .State(1, 1, FoodState::Bomb, 0, 1)   // (1, 4), goes off first
             .State(2, 0, FoodState::Bomb, 0, 2)   // (2, 3), inside the first blast
             .Make());
    Seconds(3);
    // Only the first square went: D (3, 3) beside the second bomb is still there.
    EXPECT_EQ(Board(), (std::vector<std::string>{"......", "......", "......", "...DEF", "...JKL", "...PQR"}));
    EXPECT_EQ(EffectManager::Instance->listBombExplodeEffect.copies.size(), 1u);
}

TEST_F(HazardTest, ABlastAcrossThreeColumnsLetsThemFallLeftToRightOneAfterAnother) {
    auto level = Layout({"ABCDEF", "GHIJKL", "MNOPQR", "STUVWX", "YZabcd"}).State(2, 3, FoodState::Bomb, 0, 1.5f).Make();
    level->clicksToSpawnRow = 1;
    Load(level);
    Run(grid->CRPushGridUpAndSpawnBottomRow());
    Run(grid->CRPushGridUpAndSpawnBottomRow());
    // Rows 1 to 5 are full; the bomb (U) sits at (2, 4).
    ASSERT_EQ(Board()[4], "STUVWX");
    FramesUntil([&] { return grid->IsResolvingHazards(); }, 200);
    ASSERT_TRUE(grid->IsResolvingHazards());
    // The frame on which each column's top piece starts to fall (leaves row 1).
    int started[3] = {-1, -1, -1};
    for (int frame = 0; frame < 200 && grid->IsResolvingHazards(); ++frame) {
        for (int i = 0; i < 3; ++i)
            if (started[i] < 0 && !At(1 + i, 1)) started[i] = frame;
        engine.Step(kFrame);
    }
    EXPECT_EQ(started[0], 0);
    // Each column falls three cells, about 0.45 s, before the next begins.
    EXPECT_GE(started[1] - started[0], 27);
    EXPECT_GE(started[2] - started[1], 27);
    EXPECT_EQ(Board(), (std::vector<std::string>{"......", "A...EF", "G...KL", "M...QR", "SBCDWX", "YHIJcd"}));
    CheckEachPieceInOnePlace();
}

TEST_F(HazardTest, TakingABombDefusesItAndItsFoodGoesToTheTray) {
    Load(Layout({"ABCDEF", "GHIJKL", "MNOPQR"}).State(4, 2, FoodState::Bomb, 0, 2).Make());
    FoodController* bomb = At(4, 5);
    EXPECT_FALSE(bomb->spriteRenderer->gameObject().ActiveSelf());  // the bomb hides its food
    Play(4, 5);
    EXPECT_EQ(Tray(), "Q......");
    EXPECT_TRUE(bomb->spriteRenderer->gameObject().ActiveSelf());
    EXPECT_FALSE(bomb->bombState->gameObject().ActiveSelf());
    Seconds(3);
    EXPECT_TRUE(bomb->IsShown());  // its countdown ended with the overlay
    EXPECT_EQ(EffectManager::Instance->listBombExplodeEffect.copies.size(), 0u);
}

}  // namespace
}  // namespace QuillmoorTest
