#include "IngameFixture.h"

#include "game/customers/CustomerManager.h"
#include "game/rules/FrozenStateController.h"

namespace QuillmoorTest {
namespace {

using TrayTest = IngameFixture;

// A board whose bottom row starts with the piece to tap; '*' there makes it a rainbow piece.
std::shared_ptr<LevelData> BoardWith(char tapped) {
    std::string bottom = std::string(1, tapped == '*' ? 'A' : tapped) + "YYYYY";
    Layout layout({"ZZZZZZ", "ZZZZZZ", bottom});
    if (tapped == '*') layout.State(0, 2, FoodState::Rainbow);
    return layout.Make();
}

// Every slot's piece stands on its slot once the moves are over.
void ExpectOnSlots(const SlotManager& tray) {
    for (const FoodSlotController* slot : tray.slots)
        if (slot->currentFood) {
            EXPECT_EQ(slot->currentFood->transform().Position(), slot->transform().Position());
        }
}

TEST_F(TrayTest, APieceGoesRightAfterItsKindAndTriplesClear) {
    struct Case {
        const char* before;
        char tapped;
        const char* after;
        int coins;
    };
    for (const Case& c : {
             Case{"AAB", 'A', "B......", 10},  // A goes to 2, B to 3; A A A clear; B closes up to 0
             Case{"AB", 'A', "AAB....", 0},
             Case{"ABC", 'D', "ABCD...", 0},
             Case{"BBC", '*', "C......", 10},  // the rainbow joins the pair, becomes B and clears
             Case{"AB", '*', "ABA....", 0},    // single pieces: the end of the row, as the leftmost food
             Case{"", '*', "*......", 0},      // nothing to join: it stays a rainbow
         }) {
        SCOPED_TRACE(std::string(c.before) + " + " + c.tapped);
        Load(BoardWith(c.tapped));
        FillTray(c.before);
        Play(0, 5);
        EXPECT_EQ(Tray(), c.after);
        EXPECT_EQ(coinsPaid, c.coins);
        ExpectOnSlots(*tray);
        CheckEachPieceInOnePlace();
    }
}

TEST_F(TrayTest, ARainbowLeftAloneJoinsTheNextPieceThatLands) {
    Load(Layout({"ZZZZZZ", "ZZZZZZ", "ADYYYY"}).State(0, 2, FoodState::Rainbow).Make());
    Play(0, 5);
    ASSERT_EQ(Tray(), "*......");
    Play(1, 5);
    EXPECT_EQ(Tray(), "DD.....");
    EXPECT_EQ(tray->slots[1]->currentFood->foodState, FoodState::Normal);
    ExpectOnSlots(*tray);
}

TEST_F(TrayTest, OnlyTheLeftmostTripleClearsAndOneFormedByClosingUpWaits) {
    Load(BoardWith('Q'));
    FillTray("BBBAAA");
    Run(tray->CRTryClearMatch3());
    EXPECT_EQ(Tray(), "AAA....");
    Run(tray->CRTryClearMatch3());
    EXPECT_EQ(Tray(), ".......");

    FillTray("ABBBAA");
    Run(tray->CRTryClearMatch3());
    EXPECT_EQ(Tray(), "AAA....");  // came together by closing up: not cleared by the same check
    Run(tray->CRCheckAndMoveRainbow());
    EXPECT_EQ(Tray(), "AAA....");  // no rainbow, no check
    Run(tray->CRTryClearMatch3());
    EXPECT_EQ(Tray(), ".......");
    EXPECT_EQ(coinsPaid, 40);
}

TEST_F(TrayTest, ThreeRainbowsSideBySideAreATriple) {
    Load(BoardWith('Q'));
    FillTray("C***");
    Run(tray->CRTryClearMatch3());
    EXPECT_EQ(Tray(), "C......");
    EXPECT_EQ(coinsPaid, 10);
}

// A clear that no customer takes vanishes where it merged, pays the level's coin reward and thaws
// one frozen piece of its food: the leftmost column first, the higher one within a column.
TEST_F(TrayTest, AClearPaysTheCoinRewardAndThawsOneFrozenPieceOfItsFood) {
    auto level = Layout({"ZZZAZZ", "ZAZZZZ", "AAZZZZ"})
                     .State(3, 0, FoodState::Frozen)  // (3, 3)
                     .State(1, 1, FoodState::Frozen)  // (1, 4)
                     .State(1, 2, FoodState::Frozen)  // (1, 5)
                     .Make();
    level->coinReward = 25;
    Load(level);
    FoodController* higher = At(1, 4);
    FoodController* lower = At(1, 5);
    FoodController* right = At(3, 3);
    EXPECT_FALSE(lower->CanBeClicked());
    EXPECT_TRUE(lower->frozenState->gameObject().ActiveSelf());

    FillTray("AA");
    const Velm::Vector3 middle = tray->slots[1]->transform().Position();
    FoodController* flown = At(0, 5);
    Play(0, 5);
    EXPECT_EQ(Tray(), ".......");
    EXPECT_EQ(coinsPaid, 25);
    EXPECT_EQ(flown->transform().Position(), middle) << "it did not fly anywhere";
    EXPECT_TRUE(higher->CanBeClicked());
    EXPECT_EQ(higher->foodState, FoodState::Normal);
    EXPECT_FALSE(lower->CanBeClicked());
    EXPECT_FALSE(right->CanBeClicked());
}

// The middle piece of a triple that a customer needs flies to that customer and the level's
// reward is not paid; serving the last order wins the level.
TEST_F(TrayTest, AClearThatACustomerNeedsFliesToTheCustomer) {
    auto level = BoardWith('A');
    CustomerData customer;
    customer.AddFoodRequirement(Food('A'), 1);
    level->customers = {customer};
    Load(level);
    Seconds(1);  // the customer walks in
    const Velm::Vector3 target = session->customerManager->GetCustomerPositionForFood(Food('A'));
    ASSERT_FALSE(target == (Velm::Vector3{0, 0, 0}));
    FillTray("AA");
    FoodController* middle = tray->slots[1]->currentFood;
    Play(0, 5);
    EXPECT_EQ(Tray(), ".......");
    EXPECT_EQ(middle->transform().Position(), target);
    EXPECT_FALSE(middle->IsShown());
    EXPECT_EQ(coinsPaid, customer.questCompletionReward);  // the customer's payout, not the level's reward
    // It waves, then walks off: that wins the level.
    FramesUntil([&] { return session->IngameState != IngameState::Ingame_Playing; }, 600);
    EXPECT_EQ(session->IngameState, IngameState::Ingame_CompleteLevel);
}

TEST_F(TrayTest, WithThreeSlotsATripleFillsTheTrayAndClears) {
    IngameSceneSettings three;
    three.slotCount = 3;
    Load(BoardWith('A'), three);
    FillTray("AA");
    Play(0, 5);
    EXPECT_EQ(Tray(), "...");
    FillTray("BC");
    Play(1, 5);  // a Y
    EXPECT_EQ(Tray(), "BCY");
    EXPECT_TRUE(tray->IsFull());
    EXPECT_EQ(tray->GetInsertIndex(Food('D')), -1);
}

// A rainbow piece in a full tray must make room with the gap it leaves: pushing right from the
// insert index would push the last piece out, or, with the target's last piece in the last slot,
// put the rainbow on an occupied slot. No piece may be lost or doubled.
TEST_F(TrayTest, ARainbowMoveInAFullTrayNeitherLosesNorDoublesAPiece) {
    struct Case {
        const char* before;
        const char* after;
        int clears;
    };
    for (const Case& c : {
             Case{"A*BCDEA", "ABCDEAA", 0},  // the target's last piece in the last slot, gap to its left
             Case{"*ABCDEA", "ABCDEAA", 0},
             Case{"AAB*CDE", "BCDE...", 1},  // gap right of the target: B moves into it, A A A clear
             Case{"ABCDEF*", "AABCDEF", 0},  // the rainbow in the last slot leaves the last slot free
             Case{"BCDEFA*", "BBCDEFA", 0},
         }) {
        SCOPED_TRACE(c.before);
        Load(BoardWith('Q'));
        FillTray(c.before);
        ASSERT_TRUE(tray->IsFull());
        std::vector<FoodController*> pieces;
        for (auto* s : tray->slots) pieces.push_back(s->currentFood);
        Run(tray->CRCheckAndMoveRainbow());
        EXPECT_EQ(Tray(), c.after);
        EXPECT_EQ(coinsPaid, 10 * c.clears);
        ExpectOnSlots(*tray);
        // Every piece is in exactly one slot, or was cleared (hidden) in a triple.
        CheckEachPieceInOnePlace();
        int inTray = 0;
        for (auto* slot : tray->slots) inTray += slot->IsEmpty() ? 0 : 1;
        int hidden = 0;
        for (FoodController* p : pieces) hidden += p->IsShown() ? 0 : 1;
        EXPECT_EQ(inTray + hidden, 7);
        EXPECT_EQ(hidden, 3 * c.clears);
    }
}

}  // namespace
}  // namespace QuillmoorTest
