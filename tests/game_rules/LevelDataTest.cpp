/*
 * Exercises the level record in memory: star times, the check of customer orders against the grid,
 * spawn shares, booster defaults and the cell arrays. Most tests build a level or a grid by hand,
 * call one or two methods and compare the result with numbers worked out beforehand, so they share
 * no state. The tests of the last playable level differ: they write small files below a temporary
 * directory and point a live engine's resource root at it before asking for the count.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Engine.h"
#include "game/rules/LevelData.h"

using namespace Quillmoor;

namespace {

// Fills the 6 x 8 grid row by row from (0, 0): apple 7 (i = 6) lands in (0, 1). At most 48 fit,
// since SetFood ignores cells outside the layout. With 0 apples the arrays still exist and hold
// None.
LevelData LevelWithApples(int apples) {
    LevelData level;
    level.gridData.InitializeGrid(6, 8);
    for (int i = 0; i < apples; ++i) level.gridData.SetFood(i % 6, i / 6, FoodType::Apple);
    return level;
}

// An empty list gives a customer without requirements, which the order check must reject.
CustomerData Orders(std::initializer_list<FoodRequirement> reqs) {
    CustomerData c;
    for (const auto& r : reqs) c.AddFoodRequirement(r.foodType, r.requiredAmount);
    return c;
}

// The thresholds are 30, 60 and 90 percent of the level time, so the numbers hold for 180 s alone;
// the ASSERT stops the test if that default changes. Star counts outside 1 to 3 take the nearest
// end: 0 reads as 1 star (54 s), 5 as 3 stars (162 s).
TEST(LevelData, StarThresholdsClampTheStarCount) {
    LevelData level;
    ASSERT_EQ(level.totalLevelTime, 180.0f);
    EXPECT_FLOAT_EQ(level.GetStarTimeThreshold(1), 54.0f);
    EXPECT_FLOAT_EQ(level.GetStarTimeThreshold(2), 108.0f);
    EXPECT_FLOAT_EQ(level.GetStarTimeThreshold(3), 162.0f);
    EXPECT_FLOAT_EQ(level.GetStarTimeThreshold(0), 54.0f);
    EXPECT_FLOAT_EQ(level.GetStarTimeThreshold(5), 162.0f);
}

TEST(LevelData, ValidateCustomerOrdersReportsTheFirstProblemOnly) {
    struct Case {
        const char* what;
        int apples;
        std::vector<CustomerData> customers;
        bool ok;
        std::string message;
    };
    // One ordered unit needs three pieces in the grid. An order of 2 therefore asks for 6 apples,
    // and 5 are one short; in the last case 1 + 2 units over two customers need exactly the 9 that
    // are there.
    const std::vector<Case> cases{
        {"no customers", 10, {}, false, "No customers defined"},
        {"shortage", 5, {Orders({{FoodType::Apple, 2}})}, false, "Apple: Ordered 6 but only 5 in grid!"},
        {"empty second order", 6, {Orders({{FoodType::Apple, 2}}), Orders({})}, false, "Customer 2 has no orders!"},
        // A shortage wins over an earlier customer without orders.
        {"shortage before empty order", 3, {Orders({}), Orders({{FoodType::Apple, 2}})}, false,
         "Apple: Ordered 6 but only 3 in grid!"},
        {"all fine", 9, {Orders({{FoodType::Apple, 1}}), Orders({{FoodType::Apple, 2}})}, true, ""},
    };
    for (const auto& c : cases) {
        LevelData level = LevelWithApples(c.apples);
        level.customers = c.customers;
        // The old text must be gone afterwards even when the check succeeds: the last case expects
        // an empty message.
        std::string message = "stale";
        EXPECT_EQ(level.ValidateCustomerOrders(message), c.ok) << c.what;
        EXPECT_EQ(message, c.message) << c.what;
    }
}

// Both foods are short by 3, and the customer asks for Pizza first. Banana is still the one named,
// because shortages are looked up in the order of the food values and not in the order of the
// requests.
TEST(LevelData, FoodShortageIsReportedInFoodOrder) {
    LevelData level = LevelWithApples(0);
    level.customers = {Orders({{FoodType::Pizza, 1}, {FoodType::Banana, 1}})};
    std::string message;
    EXPECT_FALSE(level.ValidateCustomerOrders(message));
    EXPECT_EQ(message, "Banana: Ordered 3 but only 0 in grid!");
}

TEST(LevelData, SpawnPercentagesUseTheFirstEntryAndTheWholeSum) {
    LevelData level;
    EXPECT_FALSE(level.IsValidFoodDistribution());
    EXPECT_EQ(level.GetActualSpawnPercentage(FoodType::Apple), 0);
    // Apple is listed twice on purpose. Its share comes from the first entry alone, 50 of the sum
    // 50 + 25 + 25, and not 75; the second entry still counts towards the sum.
    level.availableFoods = {{FoodType::Apple, 50}, {FoodType::Banana, 25}, {FoodType::Apple, 25}};
    EXPECT_TRUE(level.IsValidFoodDistribution());
    EXPECT_FLOAT_EQ(level.GetTotalFoodWeight(), 100);
    EXPECT_FLOAT_EQ(level.GetActualSpawnPercentage(FoodType::Apple), 50);
    EXPECT_FLOAT_EQ(level.GetActualSpawnPercentage(FoodType::Cherry), 0);
    // A list whose weights add up to 0 counts as no distribution, and the share is 0 instead of
    // the result of a division by zero.
    level.availableFoods = {{FoodType::Apple, 0}};
    EXPECT_FALSE(level.IsValidFoodDistribution());
    EXPECT_EQ(level.GetActualSpawnPercentage(FoodType::Apple), 0);
    // Weights need not add up to 100: the bomb's share is 100 of 400, so 25 percent.
    level.availableFoodStates = {{FoodState::Normal, 300}, {FoodState::Bomb, 100}};
    EXPECT_FLOAT_EQ(level.GetTotalFoodStateWeight(), 400);
    EXPECT_FLOAT_EQ(level.GetActualStateSpawnPercentage(FoodState::Bomb), 25);
}

TEST(LevelData, GridFilledAndCountsNeedAWholeGrid) {
    LevelData level;
    EXPECT_FALSE(level.IsGridFilled());  // no arrays yet
    EXPECT_EQ(level.GetFoodCountInGrid(FoodType::None), 0);
    level.gridData.InitializeGrid(6, 8);
    EXPECT_FALSE(level.IsGridFilled());  // all None
    // A single food among 48 cells is enough for IsGridFilled; it does not ask for every cell to
    // be taken.
    level.gridData.SetFood(5, 7, FoodType::Kiwi);
    EXPECT_TRUE(level.IsGridFilled());
    EXPECT_EQ(level.GetFoodCountInGrid(FoodType::Kiwi), 1);
    // The Kiwi sits in entry 5 + 7 * 6 = 47, the last one, so this removes it and leaves 47 None
    // entries for 48 cells. Counting None still gives 0, which shows that an array of the wrong
    // size is not counted at all.
    level.gridData.grid.pop_back();
    EXPECT_FALSE(level.IsGridFilled());
    EXPECT_EQ(level.GetFoodCountInGrid(FoodType::None), 0);
}

TEST(LevelData, DefaultPowerUpsOnlyFillAnEmptyList) {
    LevelData level;
    level.InitializeDefaultPowerUps();
    ASSERT_EQ(level.powerUps.size(), 5u);
    EXPECT_EQ(level.powerUps[0].powerUpType, PowerUpType::Swap);
    EXPECT_EQ(level.powerUps[0].cost, 15);
    EXPECT_EQ(level.powerUps[4].powerUpType, PowerUpType::Basket);
    EXPECT_EQ(level.powerUps[4].cost, 100);
    EXPECT_EQ(level.powerUps[4].unlockLevel, 60);
    // One entry is enough to keep the defaults out: they neither replace the list nor get appended
    // to it.
    level.powerUps = {{PowerUpType::Cooler, 1, 2}};
    level.InitializeDefaultPowerUps();
    ASSERT_EQ(level.powerUps.size(), 1u);
    EXPECT_EQ(level.powerUps[0].powerUpType, PowerUpType::Cooler);
}

// SetState zeroes the counters that do not belong to the new state and keeps the one that does, so
// a counter may be set before its state. The counter setters don't look at the state: a Decay cell
// accepts a bomb time, which then survives the change to Bomb.
TEST(GridData, StateChangesKeepOnlyTheirOwnCounter) {
    GridData g;
    g.InitializeGrid(3, 2);
    g.SetDecayCount(1, 1, 4);
    g.SetBombTime(1, 1, 9.5f);
    g.SetState(1, 1, FoodState::Decay);
    EXPECT_EQ(g.GetDecayCount(1, 1), 4);
    EXPECT_EQ(g.GetBombTime(1, 1), 0.0f);
    g.SetBombTime(1, 1, 9.5f);
    g.SetState(1, 1, FoodState::Bomb);
    EXPECT_EQ(g.GetDecayCount(1, 1), 0);
    EXPECT_EQ(g.GetBombTime(1, 1), 9.5f);
    g.SetDecayCount(1, 1, 4);
    g.SetState(1, 1, FoodState::Normal);
    EXPECT_EQ(g.GetDecayCount(1, 1), 0);
    EXPECT_EQ(g.GetBombTime(1, 1), 0.0f);
}

TEST(GridData, OutsideTheLayoutReadsDefaultsAndWritesNothing) {
    GridData g;
    g.InitializeGrid(3, 2);
    const GridData before = g;
    EXPECT_EQ(g.GetFood(-1, 0), FoodType::None);
    EXPECT_EQ(g.GetState(g.gridWidth, 0), FoodState::Normal);
    // Each pair leaves the 3 x 2 layout on a different side. (3, 0) is the treacherous one: its
    // index 3 + 0 * 3 is a valid entry, that of cell (0, 1), so checking the index alone would let
    // the write through.
    for (auto [x, y] : {std::pair{-1, 0}, {3, 0}, {0, 2}, {0, -1}}) {
        g.SetFood(x, y, FoodType::Apple);
        g.SetState(x, y, FoodState::Bomb);
        g.SetDecayCount(x, y, 3);
        g.SetBombTime(x, y, 3);
        EXPECT_EQ(g.GetDecayCount(x, y), 0);
        EXPECT_EQ(g.GetBombTime(x, y), 0.0f);
    }
    // Whole arrays are compared because a stray write would show up in some other cell, not in the
    // one that was addressed.
    EXPECT_EQ(g.grid, before.grid);
    EXPECT_EQ(g.state, before.state);
    EXPECT_EQ(g.decayCount, before.decayCount);
    EXPECT_EQ(g.bombTime, before.bombTime);
    // Cell (x, y) is entry x + y * width.
    g.SetFood(2, 1, FoodType::Taco);
    EXPECT_EQ(g.grid[5], FoodType::Taco);
}

TEST(GridData, CountsAndClear) {
    GridData g;
    EXPECT_FALSE(g.IsInitialized());
    EXPECT_EQ(g.GetTotalFoodCount(), 0);
    EXPECT_TRUE(g.GetFoodCounts().empty());
    g.InitializeGrid(2, 2);
    EXPECT_TRUE(g.IsInitialized());
    g.SetFood(0, 0, FoodType::Apple);
    g.SetFood(1, 0, FoodType::Apple);
    g.SetFood(0, 1, FoodType::Sushi);
    g.SetState(0, 1, FoodState::Decay);
    g.SetDecayCount(0, 1, 3);
    EXPECT_EQ(g.GetTotalFoodCount(), 3);
    // The map lists foods that are present; the fourth cell is empty and gets no None entry.
    EXPECT_EQ(g.GetFoodCounts(), (std::map<FoodType, int>{{FoodType::Apple, 2}, {FoodType::Sushi, 1}}));
    // Clearing resets food and state without the counter reset that SetState does. The 3 left
    // behind would count again if the cell were later set to Decay without a new count.
    g.ClearGrid();
    EXPECT_EQ(g.GetTotalFoodCount(), 0);
    EXPECT_EQ(g.GetState(0, 1), FoodState::Normal);
    EXPECT_EQ(g.GetDecayCount(0, 1), 3);  // counters are left as they are
}

TEST(CustomerData, RequirementsAreAddedAtTheEndAndRemovedByValidIndexOnly) {
    CustomerData c;
    c.AddFoodRequirement(FoodType::Apple, 1);
    c.AddFoodRequirement(FoodType::Pear, 2);
    // With two requirements, index 2 is one past the end and -1 lies before the start; both calls
    // must change nothing.
    c.RemoveFoodRequirement(2);
    c.RemoveFoodRequirement(-1);
    ASSERT_EQ(c.foodRequirements.size(), 2u);
    c.RemoveFoodRequirement(0);
    ASSERT_EQ(c.foodRequirements.size(), 1u);
    EXPECT_EQ(c.foodRequirements[0].foodType, FoodType::Pear);
    EXPECT_EQ(c.foodRequirements[0].requiredAmount, 2);
}

// Gives each test its own resource root with an empty Levels folder. The process id and the test
// name in the path keep parallel runs apart, and TearDown deletes the whole tree.
class LastPlayableLevelTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = std::filesystem::temp_directory_path() /
               ("quillmoor-levels-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(root / "Levels");
    }
    void TearDown() override { std::filesystem::remove_all(root); }
    // The stream is a temporary, so the file is closed and on disk when the statement ends. The
    // content "{}" is no loadable level, as it lacks gridData: the count goes by which files
    // exist, not by what they hold.
    void Touch(const std::string& name) { std::ofstream(root / "Levels" / name) << "{}"; }
    std::filesystem::path root;
};

TEST_F(LastPlayableLevelTest, AGapEndsTheCount) {
    Velm::Engine engine;
    engine.GetResources().SetRoot(root);
    // This first call has to come before Touch, as it is the one that fixes the count for this
    // root.
    EXPECT_EQ(LevelData::LastPlayableLevel(), 0);
    // Worked out once: a level added later in the run does not count.
    Touch("Level_1.json");
    EXPECT_EQ(LevelData::LastPlayableLevel(), 0);

    // It lies below root, so TearDown removes it as well.
    const auto other = root / "other";
    std::filesystem::create_directories(other / "Levels");
    for (const char* n : {"Level_1.json", "Level_2.json", "Level_4.json", "Level_10.json"})
        std::ofstream(other / "Levels" / n) << "{}";
    // A new root discards the remembered count. Level_3 is missing, so counting stops at 2
    // although 4 and 10 exist.
    engine.GetResources().SetRoot(other);
    EXPECT_EQ(LevelData::LastPlayableLevel(), 2);
}

}  // namespace
