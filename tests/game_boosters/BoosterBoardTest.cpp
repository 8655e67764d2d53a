#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game_turn/TurnFixture.h"
#include "game/customers/CustomerManager.h"
#include "game/effects/EffectManager.h"
#include "game/pools/PoolManager.h"
#include "game/rules/BombStateController.h"
#include "game/rules/FrozenStateController.h"
#include "game/rules/boosters/CoolerController.h"
#include "game/rules/boosters/DisruptorController.h"
#include "game/rules/boosters/HammerController.h"

using namespace TurnTest;

namespace {

using Rows = std::vector<std::vector<std::string>>;
using Handle = void (GridManager::*)(Velm::Vector2, std::function<void(bool)>);

// What a booster's callback was told.
struct Outcome {
    int calls = 0;
    bool completed = false;
    std::function<void(bool)> Callback() {
        return [this](bool done) {
            ++calls;
            completed = done;
        };
    }
};

int ShownTools() {
    int shown = 0;
    PoolManager& pools = *PoolManager::Instance;
    for (auto* t : pools.listHammerController.Items()) shown += t->gameObject().ActiveSelf();
    for (auto* t : pools.listCoolerController.Items()) shown += t->gameObject().ActiveSelf();
    for (auto* t : pools.listDisruptorController.Items()) shown += t->gameObject().ActiveSelf();
    return shown;
}

std::vector<FoodController*> Pieces(TurnWorld& w) {
    std::vector<FoodController*> pieces;
    for (int y = 0; y < GridManager::VISIBLE_ROWS; ++y)
        for (int x = 0; x < w.Grid().gridWidth; ++x) pieces.push_back(w.At(x, y));
    return pieces;
}

}  // namespace

// A tap off the board, on an empty cell or on a piece the booster does not treat is refused at
// once: the callback hears false once, no tool shows and the board is as it was.
TEST(BoosterBoardTest, RefusalsCallBackFalseAndChangeNothing) {
    struct Case {
        const char* what;
        Handle handle;
        int x, y;  // a cell, or y < -1 for a point above the board
    };
    const Case cases[] = {
        {"hammer on a normal piece", &GridManager::HandleHammer, 0, 4},
        {"hammer on a decaying piece", &GridManager::HandleHammer, 1, 3},
        {"hammer on a bomb", &GridManager::HandleHammer, 2, 3},
        {"cooler on a normal piece", &GridManager::HandleCooler, 1, 4},
        {"cooler on a frozen piece", &GridManager::HandleCooler, 0, 3},
        {"disruptor on a normal piece", &GridManager::HandleDisruptor, 2, 4},
        {"disruptor on a decaying piece", &GridManager::HandleDisruptor, 1, 3},
        {"swap on a frozen piece", &GridManager::HandleSwap, 0, 3},
        {"swap on an empty cell", &GridManager::HandleSwap, 1, 1},
        {"hammer on an empty cell", &GridManager::HandleHammer, 0, 0},
        {"swap above the board", &GridManager::HandleSwap, 1, -3},
        {"disruptor above the board", &GridManager::HandleDisruptor, 1, -3},
    };
    TurnWorld w(MakeLevel(kHazardRow));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto board = w.Board();
        const auto pieces = Pieces(w);
        Outcome outcome;
        (w.Grid().*c.handle)(w.ScreenPointOf(c.x, c.y), outcome.Callback());
        EXPECT_EQ(outcome.calls, 1);
        EXPECT_FALSE(outcome.completed);
        EXPECT_EQ(ShownTools(), 0);
        w.StepSeconds(2);
        EXPECT_EQ(outcome.calls, 1);
        EXPECT_EQ(w.Board(), board);
        EXPECT_EQ(Pieces(w), pieces);
    }
}

// Hammer, cooler and disruptor show their tool over the piece and act only at the end of its
// animation; then the piece is normal, the tool is gone and the callback hears true once.
TEST(BoosterBoardTest, ToolBoostersActAtTheEndOfTheirAnimation) {
    struct Case {
        const char* what;
        Handle handle;
        int x;
        double duration;
        std::function<bool(FoodController&)> treated;
        const char* rowAfter;
    };
    const Case cases[] = {
        {"hammer thaws", &GridManager::HandleHammer, 0, 0.8, [](FoodController& f) { return f.FrozenState()->gameObject().ActiveSelf(); },
         "Apple Banana:Decay Cherry:Bomb"},
        {"cooler stops the decay", &GridManager::HandleCooler, 1, 1.65, [](FoodController& f) { return f.DecayState()->gameObject().ActiveSelf(); },
         "Apple:Frozen Banana Cherry:Bomb"},
        {"disruptor defuses", &GridManager::HandleDisruptor, 2, 1.0, [](FoodController& f) { return f.BombState()->gameObject().ActiveSelf(); },
         "Apple:Frozen Banana:Decay Cherry"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TurnWorld w(MakeLevel(kHazardRow));
        FoodController* piece = w.At(c.x, 3);
        const auto others = w.Board();
        Outcome outcome;
        (w.Grid().*c.handle)(w.ScreenPointOf(c.x, 3), outcome.Callback());
        EXPECT_EQ(outcome.calls, 0) << "the tool acts at the end of its animation";
        ASSERT_EQ(ShownTools(), 1);
        w.StepSeconds(c.duration - 0.15);
        EXPECT_EQ(outcome.calls, 0);
        EXPECT_TRUE(c.treated(*piece)) << "nothing happens before the end";
        ASSERT_TRUE(w.Engine().RunUntil([&] { return outcome.calls > 0; }, 30));
        EXPECT_TRUE(outcome.completed);
        EXPECT_FALSE(c.treated(*piece));
        EXPECT_EQ(piece->foodState, FoodState::Normal);
        EXPECT_EQ(w.At(c.x, 3), piece);
        EXPECT_EQ(ShownTools(), 0);
        w.StepSeconds(2);
        EXPECT_EQ(outcome.calls, 1);
        auto expected = others;
        expected[3] = c.rowAfter;
        EXPECT_EQ(w.Board(), expected);
    }
}

// A defused bomb's countdown is over for good: past its time nothing goes off.
TEST(BoosterBoardTest, DefusedBombNeverExplodes) {
    TurnWorld w(MakeLevel({{"Kiwi", "Cherry/B2", "Lemon"}, {"Lime", "Pear", "Peach"}, {"Mango", "Grapes", "Apple"}}));
    Outcome outcome;
    w.Grid().HandleDisruptor(w.ScreenPointOf(1, 3), outcome.Callback());
    ASSERT_TRUE(w.Engine().RunUntil([&] { return outcome.calls > 0; }, 90));
    w.StepSeconds(4);
    EXPECT_EQ(w.Board()[3], "Kiwi Cherry Lemon");
    EXPECT_EQ(w.Board()[4], "Lime Pear Peach");
}

// A bomb whose time runs out while the disruptor works on it goes off; the disruptor still
// reports success at its end, and does not defuse the piece that has already gone.
TEST(BoosterBoardTest, BombExplodingUnderTheDisruptorStillUsesItUp) {
    TurnWorld w(MakeLevel({{"Kiwi", "Cherry/B1", "Lemon"}, {"Lime", "Pear", "Peach"}, {"Mango", "Grapes", "Apple"}}));
    FoodController* bomb = w.At(1, 3);
    const std::size_t defuseEffects = EffectManager::Instance->listBombDisableEffect.copies.size();
    Outcome outcome;
    w.Grid().HandleDisruptor(w.ScreenPointOf(1, 3), outcome.Callback());
    ASSERT_TRUE(w.Engine().RunUntil([&] { return !bomb->IsShown(); }, 60)) << "the bomb goes off meanwhile";
    EXPECT_EQ(outcome.calls, 0);
    ASSERT_TRUE(w.Engine().RunUntil([&] { return outcome.calls > 0; }, 90));
    EXPECT_TRUE(outcome.completed);
    EXPECT_EQ(EffectManager::Instance->listBombDisableEffect.copies.size(), defuseEffects) << "nothing left to defuse";
    EXPECT_FALSE(bomb->IsShown());
    EXPECT_EQ(bomb->foodState, FoodState::Bomb);
    EXPECT_EQ(ShownTools(), 0);
    ASSERT_TRUE(w.Engine().RunUntil([&] { return !w.Grid().IsResolvingHazards(); }, 120));
    // Everything around the bomb is blown away; the row below the blast stays.
    EXPECT_EQ(w.Board()[3], "- - -");
    EXPECT_EQ(w.Board()[4], "- - -");
    EXPECT_EQ(w.Board()[5], "Mango Grapes Apple");
}

// The swap takes the tray's most numerous food (ties to the leftmost), else the most urgent
// customer's, else the board's most crowded food apart from the tapped piece.
TEST(BoosterBoardTest, SwapBringsTheFoodMostNeeded) {
    struct Case {
        const char* what;
        Rows rows;
        std::vector<std::pair<int, int>> taps;  // pieces sent to the tray first
        FoodType customer;                      // None: no customers
        std::pair<int, int> swapped;
        FoodType expected;
    };
    const Rows board{{"Apple", "Banana", "Kiwi"}, {"Apple", "Banana", "Lemon"}, {"Lime", "Pear", "Lime"}};
    const Case cases[] = {
        {"apples then bananas in the tray", board, {{0, 3}, {0, 4}, {1, 3}, {1, 4}}, FoodType::Grapes, {2, 5}, FoodType::Apple},
        {"bananas then apples in the tray", board, {{1, 3}, {1, 4}, {0, 3}, {0, 4}}, FoodType::None, {2, 5}, FoodType::Banana},
        {"one piece in the tray still counts", board, {{1, 3}}, FoodType::Grapes, {2, 5}, FoodType::Banana},
        {"empty tray: the customer's food", board, {}, FoodType::Grapes, {2, 5}, FoodType::Grapes},
        // Without the tapped lime, lime and apple tie at two and the apple is met first.
        {"empty tray, no customer: the board's", {{"Apple", "Lime", "Kiwi"}, {"Apple", "Banana", "Lemon"}, {"Lime", "Pear", "Lime"}},
         {}, FoodType::None, {2, 5}, FoodType::Apple},
        {"the same food again", {{"Lime", "Kiwi"}, {"Lime", "Pear"}, {"Lime", "Mango"}}, {}, FoodType::None, {0, 5}, FoodType::Lime},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto level = MakeLevel(c.rows);
        if (c.customer != FoodType::None) level = WithCustomer(level, c.customer);
        TurnWorld w(level);
        for (auto [x, y] : c.taps) w.Tap(x, y);
        FoodController* old = w.At(c.swapped.first, c.swapped.second);
        ASSERT_NE(old, nullptr);
        const Velm::Vector3 at = old->transform().Position();
        const std::size_t spawnEffects = EffectManager::Instance->listFoodSpawnEffect.copies.size();
        Outcome outcome;
        w.Grid().HandleSwap(w.ScreenPointOf(c.swapped.first, c.swapped.second), outcome.Callback());
        EXPECT_EQ(outcome.calls, 1) << "the swap acts at once";
        EXPECT_TRUE(outcome.completed);
        FoodController* fresh = w.At(c.swapped.first, c.swapped.second);
        ASSERT_NE(fresh, nullptr);
        EXPECT_NE(fresh, old);
        EXPECT_FALSE(old->IsShown());
        EXPECT_TRUE(fresh->IsShown());
        EXPECT_EQ(fresh->foodType, c.expected);
        EXPECT_EQ(fresh->foodState, FoodState::Normal);
        EXPECT_EQ(fresh->transform().Position(), at);
        EXPECT_EQ(EffectManager::Instance->listFoodSpawnEffect.copies.size() > spawnEffects, true);
    }
}

// A swap replaces a bomb or a decaying piece by a normal one; the bomb's countdown ends with it.
// With nothing to choose from the swap is refused and the piece stays.
TEST(BoosterBoardTest, SwapOnHazardsAndWithNothingToChoose) {
    {
        TurnWorld w(MakeLevel({{"Kiwi", "Cherry/B2", "Banana/D1"}, {"Lime", "Pear", "Peach"}, {"Kiwi", "Grapes", "Apple"}}));
        Outcome bomb, decay;
        w.Grid().HandleSwap(w.ScreenPointOf(1, 3), bomb.Callback());
        w.Grid().HandleSwap(w.ScreenPointOf(2, 3), decay.Callback());
        EXPECT_TRUE(bomb.completed);
        EXPECT_TRUE(decay.completed);
        EXPECT_EQ(w.Board()[3], "Kiwi Kiwi Kiwi");
        w.StepSeconds(4);
        EXPECT_EQ(w.Board()[3], "Kiwi Kiwi Kiwi") << "no countdown left behind";
        EXPECT_EQ(w.Board()[4], "Lime Pear Peach");
        EXPECT_FALSE(w.At(1, 3)->BombState()->gameObject().ActiveSelf());
    }
    {
        // One piece on the board, an empty tray and no customers.
        TurnWorld w(MakeLevel({{"Kiwi"}}));
        FoodController* only = w.At(0, 3);
        ASSERT_NE(only, nullptr);
        Outcome outcome;
        w.Grid().HandleSwap(w.ScreenPointOf(0, 3), outcome.Callback());
        EXPECT_EQ(outcome.calls, 1);
        EXPECT_FALSE(outcome.completed);
        EXPECT_EQ(w.At(0, 3), only);
        EXPECT_TRUE(only->IsShown());
    }
}

// Rows from the top, each from the left; the excluded cell, empty cells and rainbows do not
// count; frozen, decaying and bomb pieces count with their food.
TEST(BoosterBoardTest, MostCrowdedFoodOnTheBoard) {
    struct Case {
        const char* what;
        Rows rows;
        GridPosition exclude;
        FoodType expected;
    };
    const Case cases[] = {
        {"most pieces", {{"Kiwi", "Lime", "Kiwi"}, {"Lime", "Kiwi", "Pear"}, {"Pear", "Mango", "Grapes"}}, {0, 0}, FoodType::Kiwi},
        // Counted, the kiwi at (0, 3) would win the tie with the lime.
        {"the excluded cell does not count", {{"Kiwi", "Lime", "Kiwi"}, {"Lime", "Kiwi", "Pear"}, {"Pear", "Lime", "Grapes"}}, {0, 3},
         FoodType::Lime},
        {"ties go to the one met first", {{"Lime", "Kiwi", "Pear"}, {"Kiwi", "Lime", "Mango"}, {"Grapes", "Apple", "Banana"}}, {0, 0},
         FoodType::Lime},
        {"hazards count with their food", {{"Kiwi/F", "Lime", "Kiwi/B60"}, {"Lime", "Kiwi/D9", "Pear"}, {"Mango", "Grapes", "Apple"}},
         {0, 0}, FoodType::Kiwi},
        {"rainbows do not count", {{"Rainbow", "Rainbow", "Rainbow"}, {"Lime", "Pear", "Mango"}, {"Lime", "Grapes", "Apple"}}, {0, 0},
         FoodType::Lime},
        {"nothing to count", {{"Kiwi"}}, {0, 3}, FoodType::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TurnWorld w(MakeLevel(c.rows));
        EXPECT_EQ(w.Grid().GetMostCrowdedFoodTypeOnGrid(c.exclude), c.expected);
    }
}
