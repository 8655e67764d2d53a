/*
 * Checks level generation and the reading of level plans through their results and their error
 * texts. Argument lists go through Knobs into a GeneratorKnobs and through Make into a LevelData,
 * which the tests then write as text, read back or count cell by cell. The expected numbers come
 * from the parsed knobs where possible, so one set of checks serves differently shaped levels.
 * Refusals are matched on a part of the message, which ties each bad input to its own reason. The
 * tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <map>

#include "LevelGenerator.h"
#include "LevelPlan.h"
#include "game/rules/LevelLoader.h"

using namespace Quillmoor;
using namespace Quillmoor::LevelTool;

namespace {

// A leftover argument counts as a failure here, so a misspelt knob in a test cannot pass
// unnoticed. The checks are EXPECT because gtest's ASSERT macros cannot be used in a function that
// returns a value.
GeneratorKnobs Knobs(const std::vector<std::string>& args) {
    GeneratorKnobs k;
    std::vector<std::string> rest;
    std::string error;
    EXPECT_TRUE(LevelGenerator::ParseKnobs(args, k, rest, error)) << error;
    EXPECT_TRUE(rest.empty());
    return k;
}

// On failure the test is marked failed but gets an empty level, so callers go on without reading
// an empty optional.
LevelData Make(const GeneratorKnobs& k) {
    std::string error;
    const std::optional<LevelData> level = LevelGenerator::Generate(k, error);
    EXPECT_TRUE(level.has_value()) << error;
    return level.value_or(LevelData{});
}

TEST(LevelGeneratorTest, TheSameSeedAndKnobsGiveTheSameFile) {
    const std::vector<std::string> args{"--seed", "41", "--food-count", "5", "--customers", "4", "--frozen", "3", "--bombs", "1"};
    const std::string first = LevelGenerator::ToText(Make(Knobs(args)));
    EXPECT_EQ(LevelGenerator::ToText(Make(Knobs(args))), first);
    auto other = Knobs(args);
    // Only the seed differs, changed after parsing, so a different text can come from nothing
    // else.
    other.seed = 42;
    EXPECT_NE(LevelGenerator::ToText(Make(other)), first);
    // The file reads back as the same record.
    const auto reread = LevelLoader::Parse(first, "Level_1");
    ASSERT_TRUE(reread) << reread.error;
    EXPECT_EQ(LevelGenerator::ToText(*reread.level), first);
}

// Every ordered food is in the layout in whole triples, hazards are placed as asked, and the
// orders keep to their knobs.
TEST(LevelGeneratorTest, LayoutsHoldEveryOrderInWholeTriples) {
    // The cases cover the smallest order, all four hazards together with ranges, a fixed depth,
    // and a level without spares. Each must begin with --seed and its value, since the loop uses
    // args[1] as the label of the case.
    const std::vector<std::vector<std::string>> cases{
        {"--seed", "1", "--width", "5", "--foods", "Apple,Banana", "--customers", "1", "--units", "1"},
        {"--seed", "2", "--width", "7", "--food-count", "6", "--customers", "6", "--units", "1-3", "--order-foods", "3", "--frozen",
         "4", "--decay", "3", "--bombs", "2", "--rainbows", "2", "--spare", "6", "--decay-count", "4-5", "--bomb-time", "35-40"},
        {"--seed", "3", "--width", "6", "--depth", "14", "--food-count", "4", "--customers", "3", "--frozen", "2"},
        {"--seed", "4", "--width", "6", "--foods", "Sushi,Taco,Pizza", "--customers", "5", "--units", "2", "--spare", "0"},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(args[1]);
        const GeneratorKnobs k = Knobs(args);
        const LevelData level = Make(k);
        std::string message;
        EXPECT_TRUE(level.ValidateCustomerOrders(message)) << message;
        EXPECT_TRUE(level.IsGridFilled());
        EXPECT_GE(level.gridData.GetTotalFoodCount(), 3 * k.width);  // the board's first three rows
        EXPECT_EQ(level.gridData.gridWidth, k.width);
        // The height is compared only when the knobs hold a depth, as with --depth 14; otherwise
        // the generator chooses it.
        if (k.depth > 0) {
            EXPECT_EQ(level.gridData.gridHeight, k.depth);
        }
        // Each customer of the plan must be there, whatever the size of the orders.
        ASSERT_EQ(static_cast<int>(level.customers.size()), k.customers);

        std::map<FoodType, int> pieces;  // rainbows stand for no food of their own
        std::map<FoodState, int> states;
        std::map<FoodType, int> frozen;
        const GridData& g = level.gridData;
        for (int y = 0; y < g.gridHeight; ++y)
            for (int x = 0; x < g.gridWidth; ++x) {
                if (g.GetFood(x, y) == FoodType::None) continue;
                const FoodState s = g.GetState(x, y);
                // Counts by state include rainbows, while the counts by food below leave them out.
                // A rainbow in the food count would upset the check for whole triples.
                ++states[s];
                if (s != FoodState::Rainbow) ++pieces[g.GetFood(x, y)];
                if (s == FoodState::Frozen) ++frozen[g.GetFood(x, y)];
                if (s == FoodState::Decay) {
                    // Both ends of a range are allowed: --decay-count 4-5 accepts a count of 4 or
                    // of 5.
                    EXPECT_GE(g.GetDecayCount(x, y), k.minDecayCount);
                    EXPECT_LE(g.GetDecayCount(x, y), k.maxDecayCount);
                }
                if (s == FoodState::Bomb) {
                    EXPECT_GE(g.GetBombTime(x, y), k.minBombTime);
                    EXPECT_LE(g.GetBombTime(x, y), k.maxBombTime);
                }
            }
        for (const auto& [food, n] : pieces) {
            EXPECT_EQ(n % 3, 0) << FoodTypeName(food);
            EXPECT_GE(n, level.GetFoodOrderedByCustomers(food)) << FoodTypeName(food);
            // At most one piece in three of a food may be frozen: with 6 pieces, 2 frozen ones
            // pass (3 * 2 <= 6) and 3 fail. A food with no frozen piece gets a zero entry from the
            // map and passes.
            EXPECT_LE(3 * frozen[food], n) << FoodTypeName(food);
        }
        // Reading a state that never occurred gives zero, so cases without a hazard are also held
        // to the exact number in their knobs.
        EXPECT_EQ(states[FoodState::Frozen], k.frozen);
        EXPECT_EQ(states[FoodState::Decay], k.decay);
        EXPECT_EQ(states[FoodState::Bomb], k.bombs);
        EXPECT_EQ(states[FoodState::Rainbow], k.rainbows);
        for (const CustomerData& c : level.customers) {
            int units = 0;
            for (const FoodRequirement& r : c.foodRequirements) {
                units += r.requiredAmount;
                // A customer may only order what the level lists as available.
                EXPECT_TRUE(std::any_of(level.availableFoods.begin(), level.availableFoods.end(),
                                        [&r](const FoodSpawnData& f) { return f.foodType == r.foodType; }));
            }
            EXPECT_GE(units, k.minUnits);
            EXPECT_LE(units, k.maxUnits);
            EXPECT_LE(static_cast<int>(c.foodRequirements.size()), k.maxOrderFoods);
            // The first unit is covered by the base patience and each further one adds
            // patiencePerUnit, so an order of three units waits for patience plus twice that
            // amount.
            EXPECT_FLOAT_EQ(c.timeLimit, k.patience + k.patiencePerUnit * static_cast<float>(units - 1));
        }
        if (k.spareTriples == 0) {
            EXPECT_EQ(g.GetTotalFoodCount(), 30);  // five customers, two triples each
        }
    }
}

TEST(LevelGeneratorTest, KnobsThatCannotBeMetAreRefused) {
    std::string error;
    // Four customers with three units each need 4 * 3 * 3 = 36 pieces, far more than the 12 cells
    // of two rows at the default width of 6.
    EXPECT_FALSE(LevelGenerator::Generate(Knobs({"--seed", "1", "--customers", "4", "--units", "3", "--depth", "2"}), error));
    EXPECT_NE(error.find("a layout of 6 x 2 holds 12"), std::string::npos) << error;
    // The single order needs only 3 pieces, but the layout is still filled to 3 x 3 = 9, one fewer
    // than the bombs asked for.
    EXPECT_FALSE(LevelGenerator::Generate(
        Knobs({"--seed", "1", "--width", "3", "--customers", "1", "--units", "1", "--spare", "0", "--bombs", "10"}), error));
    EXPECT_NE(error.find("10 hazards asked for on 9 pieces"), std::string::npos) << error;  // spares fill three rows

    // Each list has one fault: a value just outside its range, a reversed range, an unknown or
    // repeated food, percentages out of order, a negative seed, or a knob without its value.
    const std::vector<std::pair<std::vector<std::string>, std::string>> bad{
        {{"--width", "2"}, "--width takes a whole number from 3 to 8"},
        {{"--units", "3-1"}, "--units takes A or A-B"},
        {{"--foods", "Apple,Nope"}, "found \"Nope\""},
        {{"--foods", "Apple,Apple"}, "each food once"},
        {{"--stars", "60,30,90"}, "three rising percentages"},
        {{"--seed", "-1"}, "--seed takes a whole number"},
        {{"--time"}, "--time takes"},
    };
    for (const auto& [args, message] : bad) {
        GeneratorKnobs k;
        std::vector<std::string> rest;
        EXPECT_FALSE(LevelGenerator::ParseKnobs(args, k, rest, error)) << args[0];
        EXPECT_NE(error.find(message), std::string::npos) << error;
    }
}

TEST(LevelPlanTest, ReadsEntriesAndRefusesBadLines) {
    std::vector<LevelPlan::Entry> entries;
    std::string error;
    // The plan lists level 2 before level 1 and has a comment line, a trailing comment and an
    // empty line, to show that none of these becomes an entry and that entries come back ordered
    // by level.
    ASSERT_TRUE(LevelPlan::Parse("# levels\n2 --seed 9 --width 5  # narrow\n\n1 breather --seed 4 --time 120 --left 42.5\n", "plan", entries,
                                 error))
        << error;
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].level, 1);
    EXPECT_TRUE(entries[0].breather);
    EXPECT_FLOAT_EQ(entries[0].knobs.time, 120);
    EXPECT_DOUBLE_EQ(entries[0].left, 42.5);
    EXPECT_EQ(entries[0].arguments, (std::vector<std::string>{"--seed", "4", "--time", "120"}));  // --left is no knob
    EXPECT_EQ(entries[1].knobs.width, 5);
    EXPECT_EQ(entries[1].knobs.levelNumber, 2);
    // A negative value marks an entry without --left, which is why a negative --left is refused in
    // the cases below.
    EXPECT_LT(entries[1].left, 0);
    // Lines are counted from 1 in the source text with comments included, so the number still
    // points at the right line after sorting.
    EXPECT_EQ(entries[1].line, 2);

    // Messages about a line begin with the plan's name and the line number. A level planned twice
    // is reported at its second line, and a number with trailing letters, such as 5s, is refused
    // rather than cut short.
    const std::vector<std::pair<std::string, std::string>> bad{
        {"1 --width 5\n", "plan:1: every level needs its --seed"},
        {"1 --seed 1\n1 --seed 2\n", "plan:2: level 1 is planned twice"},
        {"x --seed 1\n", "starts with its level number"},
        {"1 --seed 1 --colour red\n", "unknown knob \"--colour\""},
        {"1 --seed 1 --width 99\n", "--width takes"},
        {"1 --seed 1 --left\n", "--left takes the seconds left on a win"},
        {"1 --seed 1 --left -3\n", "--left takes the seconds left on a win"},
        {"1 --seed 1 --left 5s\n", "--left takes the seconds left on a win"},
    };
    for (const auto& [text, message] : bad) {
        entries.clear();
        EXPECT_FALSE(LevelPlan::Parse(text, "plan", entries, error)) << text;
        EXPECT_NE(error.find(message), std::string::npos) << error;
    }
}

// A fitted time replaces the line's own or joins it before its comment; nothing else moves.
TEST(LevelPlanTest, WithTimeRewritesOnlyTheFittedLine) {
    const std::string table = "# head --time 5\n3 --seed 1 --time 80 --left 20  # keep\n4 --seed 2 --left 9 # new\n5 --seed 3 --left 1";
    EXPECT_EQ(LevelPlan::WithTime(table, 2, 123), "# head --time 5\n3 --seed 1 --time 123 --left 20  # keep\n4 --seed 2 --left 9 # new\n5 --seed 3 --left 1");
    // This line has no time, so the new one goes after its last knob and before the comment;
    // behind the # it would be ignored.
    EXPECT_EQ(LevelPlan::WithTime(table, 3, 77), "# head --time 5\n3 --seed 1 --time 80 --left 20  # keep\n4 --seed 2 --left 9 --time 77  # new\n5 --seed 3 --left 1");
    // The last line has no newline, and none may be added.
    EXPECT_EQ(LevelPlan::WithTime(table, 4, 60), "# head --time 5\n3 --seed 1 --time 80 --left 20  # keep\n4 --seed 2 --left 9 # new\n5 --seed 3 --left 1 --time 60");
    // A line number past the end changes nothing, and the final newline survives.
    EXPECT_EQ(LevelPlan::WithTime(table + "\n", 9, 60), table + "\n");
}

}  // namespace
