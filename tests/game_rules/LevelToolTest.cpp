/*
 * Runs the level tool in process on JSON level files and checks its exit code and the text it puts
 * on the two streams. The fixture tests begin with a level that passes, spoil copies of it, write
 * them to a temporary folder and look for fragments of the messages. Exit code 0 stands for
 * success, 1 for a level or collection that fails, and 2 for a command that cannot be carried out.
 * The last test needs no fixture and points the tool at the authored levels.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <limits>
#include <fstream>
#include <sstream>

#include "game/rules/LevelLoader.h"
#include "tools/levels/LevelTool.h"

using namespace Quillmoor;

namespace {

class LevelToolTest : public ::testing::Test {
protected:
    // The process id and the test name in the path keep tests that run in parallel from writing
    // into or deleting each other's folder.
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("quillmoor-tool-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // Supply and demand match exactly: one unit takes three pieces, so the order of 2 needs 6
    // apples, and row 0 holds 6. One more unit or one fewer apple is a shortage.
    static LevelData Good() {
        LevelData level;
        level.gridData.InitializeGrid(6, 8);
        for (int x = 0; x < 6; ++x) level.gridData.SetFood(x, 0, FoodType::Apple);
        level.availableFoods = {{FoodType::Apple, 100}};
        CustomerData c;
        c.AddFoodRequirement(FoodType::Apple, 2);
        level.customers = {c};
        return level;
    }
    void Write(const std::string& name, const LevelData& level) {
        // The stream is a temporary, so it is closed and flushed at the end of the statement,
        // before a test can call Run on the file. Writing the same name again replaces the old
        // contents.
        std::ofstream(dir / name) << LevelLoader::ToJson(level).dump(2);
    }
    int Run(std::vector<std::string> args) {
        // Both streams outlive a run. Without the reset, text from an earlier run could satisfy a
        // later search.
        out.str("");
        err.str("");
        return LevelTool::Run(args, out, err);
    }

    std::filesystem::path dir;
    std::ostringstream out, err;
};

TEST_F(LevelToolTest, ValidatePassesGoodLevelsAndFailsWithTheOperationsMessages) {
    Write("Level_1.json", Good());
    LevelData shortage = Good();
    // Three units need 9 pieces against the 6 in the grid, which gives the numbers in the expected
    // message.
    shortage.customers[0].foodRequirements[0].requiredAmount = 3;
    Write("Level_2.json", shortage);
    LevelData noFoods = Good();
    noFoods.availableFoods.clear();
    Write("Level_3.json", noFoods);

    EXPECT_EQ(Run({"validate", (dir / "Level_1.json").string()}), 0) << err.str();
    EXPECT_NE(out.str().find("ok "), std::string::npos);

    // Given the folder, one run covers all three files: a failing level does not stop the others
    // from being checked, and the summary counts both failures.
    EXPECT_EQ(Run({"validate", dir.string()}), 1);
    EXPECT_NE(err.str().find("Level_2.json: Apple: Ordered 9 but only 6 in grid!"), std::string::npos) << err.str();
    EXPECT_NE(err.str().find("Level_3.json: availableFoods"), std::string::npos) << err.str();
    EXPECT_NE(out.str().find("3 level(s), 2 failed"), std::string::npos) << out.str();
}

// Numbers far outside any real level fail, also where the arithmetic on them used to wrap and
// pass (three pieces per unit of 715827883 units is more than an int holds).
TEST_F(LevelToolTest, ValidateRefusesNumbersOutOfRange) {
    struct Case {
        const char* name;
        std::function<void(LevelData&)> change;
        const char* message;
    };
    // The first order needs 3 * 715827883 = 2147483649 pieces, 2 more than the largest 32-bit int;
    // wrapped, it would be negative and look like a small demand. The reward in the last case
    // still fits an int, so it has to be refused by a limit and not by overflow.
    const std::vector<Case> cases{
        {"wrapping order", [](LevelData& l) { l.customers[0].foodRequirements[0].requiredAmount = 715827883; }, "requiredAmount"},
        {"huge layout", [](LevelData& l) { l.gridData.InitializeGrid(32, 1000); l.gridData.SetFood(0, 0, FoodType::Apple); },
         "gridWidth"},
        {"endless orders",
         [](LevelData& l) { l.customers[0].foodRequirements.assign(20000, {FoodType::Apple, 1}); }, "order entries"},
        {"decay of INT_MIN", [](LevelData& l) { l.gridData.decayCount[3] = std::numeric_limits<int>::min(); }, "decayCount[3]"},
        {"negative time", [](LevelData& l) { l.totalLevelTime = -5; }, "totalLevelTime"},
        {"no customers", [](LevelData& l) { l.customers.clear(); }, "no customers"},
        {"reward too large", [](LevelData& l) { l.customers[0].questCompletionReward = 2147483000; }, "questCompletionReward"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh level for each case, so that the message found can only come from that case's
        // own change.
        LevelData level = Good();
        c.change(level);
        Write("Level_1.json", level);
        EXPECT_EQ(Run({"validate", (dir / "Level_1.json").string()}), 1) << out.str();
        EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
    }
}

// One run has to report all three kinds of problem: a file that parses but has the wrong shape,
// the gap left by levels 1, 3 and 4, and a file name without a level number.
TEST_F(LevelToolTest, ValidateReportsLoadErrorsAndGapsInACollection) {
    Write("Level_1.json", Good());
    Write("Level_3.json", Good());
    std::ofstream(dir / "Level_4.json") << "{\"gridData\": 3}";
    std::ofstream(dir / "notes.json") << "{}";
    EXPECT_EQ(Run({"validate", dir.string()}), 1);
    EXPECT_NE(err.str().find("Level_4.json: member \"gridData\" must be an object"), std::string::npos) << err.str();
    EXPECT_NE(err.str().find("Level_2 is missing"), std::string::npos) << err.str();
    EXPECT_NE(err.str().find("notes.json is not named Level_N.json"), std::string::npos) << err.str();
}

TEST_F(LevelToolTest, BadCommandLinesExitWithTwo) {
    EXPECT_EQ(Run({}), 2);
    EXPECT_EQ(Run({"check", dir.string()}), 2);
    EXPECT_EQ(Run({"validate", (dir / "absent.json").string()}), 2);
    EXPECT_EQ(Run({"validate", dir.string()}), 2);  // an empty folder holds no level
}

// Two units of three pieces use up the 6 apples, so the difference shown is 0. The star times are
// 30, 60 and 90 percent of 180 s.
TEST_F(LevelToolTest, StatsShowsCountsAgainstOrders) {
    Write("Level_1.json", Good());
    EXPECT_EQ(Run({"stats", dir.string(), "--seeds", "0"}), 0) << err.str();
    EXPECT_NE(out.str().find("grid 6 x 8, 6 pieces, 1 customer(s)"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("stars at 54.0 / 108.0 / 162.0"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("Apple           6\t6\t0\t100.0"), std::string::npos) << out.str();
}

}  // namespace

namespace {

// The folder is checked as a collection, so a gap in the numbering or a stray file name fails here
// too. The path is joined by literal concatenation, so the macro must expand to a string literal.
TEST(ShippedLevels, EveryAuthoredLevelPassesTheTool) {
    std::ostringstream out, err;
    EXPECT_EQ(Quillmoor::LevelTool::Run({"validate", QUILLMOOR_SOURCE_DIR "/assets/levels"}, out, err), 0) << err.str();
}

}  // namespace
