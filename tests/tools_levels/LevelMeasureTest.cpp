/*
 * Runs the level tool's generate, stats and plan commands in process and checks their exit codes,
 * printed text and the files they leave behind. A bot plays the levels over numbered seeds, so win
 * counts are repeatable and can be compared exactly. Each test works in its own temporary folder
 * through the fixture, whose Run keeps the output of the latest command only. The exit codes
 * expected are 0 for success, 1 when the work could not be done and 2 for wrong arguments.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "LevelGenerator.h"
#include "LevelMeasure.h"
#include "LevelTool.h"
#include "game/rules/LevelLoader.h"
#include "support/TempFolder.h"

using namespace Quillmoor;
using namespace Quillmoor::LevelTool;
namespace fs = std::filesystem;

namespace {

// gtest builds a new fixture for each test, so the folder and both streams start empty and the
// files go when the test ends.
class LevelMeasureTest : public ::testing::Test {
protected:
    // Both streams are emptied first, so a text found afterwards was printed by this call. The
    // qualified name is needed because a plain Run would call this method again.
    int Run(std::vector<std::string> args) {
        out.str("");
        err.str("");
        return LevelTool::Run(args, out, err);
    }
    // Reads the bytes unchanged, so files can be compared exactly. A file that cannot be opened
    // reads as an empty string.
    static std::string Read(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::string Path(const std::string& name) const { return (folder.Path() / name).string(); }

    VelmTest::TempFolder folder;
    std::ostringstream out, err;
};

// Few foods and two orders of one unit keep the levels quick to play and easy for the bot.
const std::vector<std::string> kSmall{"--width", "5", "--foods", "Apple,Kiwi,Lemon", "--customers", "2", "--units", "1"};

// Takes the first list by value, so extending it leaves the caller's list as it was.
std::vector<std::string> With(std::vector<std::string> args, const std::vector<std::string>& more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

TEST_F(LevelMeasureTest, GenerateWritesALevelTheBotWinsAndTheSameFileEachTime) {
    ASSERT_EQ(Run(With({"generate", "--seed", "8", "--out", Path("Level_2.json"), "--check-seeds", "2"}, kSmall)), 0) << err.str();
    EXPECT_NE(out.str().find("the bot won 2 of 2 (without boosters)"), std::string::npos) << out.str();
    const std::string first = Read(Path("Level_2.json"));
    const auto loaded = LevelLoader::LoadFile(Path("Level_2.json"));
    ASSERT_TRUE(loaded) << loaded.error;
    EXPECT_EQ(loaded.level->levelNumber, 2);  // from the file name
    std::string message;
    EXPECT_TRUE(loaded.level->ValidateCustomerOrders(message)) << message;
    // The name again.json holds no level number, so --level 2 supplies what the first run took
    // from Level_2.json. Without it the two files could differ in their number.
    ASSERT_EQ(Run(With({"generate", "--seed", "8", "--out", Path("again.json"), "--level", "2", "--check-seeds", "2"}, kSmall)), 0);
    EXPECT_EQ(Read(Path("again.json")), first);
}

// A level nobody can finish in time is never written: each seed tried is reported.
TEST_F(LevelMeasureTest, GenerateGivesUpWhenTheBotLosesEveryAttempt) {
    // With --attempts 2 the seeds 3 and 4 are tried in turn. The orders are raised to six
    // customers of two units, to be served within ten seconds.
    const auto args = With(With({"generate", "--seed", "3", "--out", Path("Level_1.json"), "--check-seeds", "1", "--attempts", "2"}, kSmall),
                           {"--time", "10", "--customers", "6", "--units", "2"});
    EXPECT_EQ(Run(args), 1);
    EXPECT_NE(out.str().find("seed 3: the bot won 0 of 1"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("seed 4: the bot won 0 of 1"), std::string::npos) << out.str();
    EXPECT_NE(err.str().find("the bot lost every layout from seed 3 to 4"), std::string::npos) << err.str();
    EXPECT_FALSE(fs::exists(Path("Level_1.json")));

    // Wrong arguments give 2, which sets them apart from a search that ran and found nothing.
    EXPECT_EQ(Run({"generate", "--out", Path("Level_1.json")}), 2);  // no seed
    EXPECT_EQ(Run({"generate", "--seed", "1", "--out", Path("Level_1.json"), "--bogus"}), 2);
}

// Levels before the first unlock after the starter booster play with none in stock, later ones
// with a new player's stock; the plays are spread over worker processes and every one counted.
TEST_F(LevelMeasureTest, StatsMeasuresEachLevelOverItsSeeds) {
    GeneratorKnobs knobs;
    std::vector<std::string> rest;
    std::string error;
    ASSERT_TRUE(LevelGenerator::ParseKnobs(With({"--seed", "8"}, kSmall), knobs, rest, error)) << error;
    const std::optional<LevelData> level = LevelGenerator::Generate(knobs, error);
    ASSERT_TRUE(level) << error;
    fs::create_directories(folder.Path() / "levels");
    std::ofstream(folder.Path() / "levels" / "Level_1.json") << LevelGenerator::ToText(*level);
    // Levels 1 and 15 hold identical text, so their different numbers and booster settings in the
    // results can only come from the file names. Each temporary stream closes at the end of its
    // statement, so the files are complete before the tool reads them.
    std::ofstream(folder.Path() / "levels" / "Level_15.json") << LevelGenerator::ToText(*level);
    LevelData late = *level;
    // Three seconds are too few to finish in, which gives the report a level with no wins.
    late.totalLevelTime = 3;
    std::ofstream(folder.Path() / "levels" / "Level_2.json") << LevelGenerator::ToText(late);

    // Three levels over three seeds make nine plays for two workers, and none may be lost or
    // counted twice.
    ASSERT_EQ(Run({"stats", Path("levels"), "--seeds", "3", "--jobs", "2", "--csv", Path("curve.csv"), "--plot", Path("curve.png")}), 0)
        << err.str();
    const std::string text = out.str();
    EXPECT_NE(text.find("bot over seeds 1-3"), std::string::npos) << text;
    EXPECT_NE(text.find("    1  none      3/3"), std::string::npos) << text;
    EXPECT_NE(text.find("    2  none      0/3"), std::string::npos) << text;
    EXPECT_NE(text.find("   15  stock     3/3"), std::string::npos) << text;
    // A lost play is also listed with its seed, so that it can be played again.
    EXPECT_NE(text.find("level 2 seed 3: loss after"), std::string::npos) << text;

    std::istringstream csv(Read(Path("curve.csv")));
    std::string header, line;
    std::getline(csv, header);
    // Finding the text at position 0 is a test for a prefix; columns after these are left open.
    EXPECT_EQ(header.rfind("level,file,boosters,plays,wins,win_rate,mean_stars,mean_time_left,mean_boosters_used,mean_taps,", 0), 0u);
    std::vector<std::string> rows;
    while (std::getline(csv, line)) rows.push_back(line);
    ASSERT_EQ(rows.size(), 3u);
    // Rows follow the level number and not the file name, by which Level_15 would come before
    // Level_2.
    EXPECT_EQ(rows[0].rfind("1,Level_1.json,none,3,3,1.000,", 0), 0u) << rows[0];
    // With no wins the means of stars and time left are written as zero, not as the result of a
    // division by zero.
    EXPECT_EQ(rows[1].rfind("2,Level_2.json,none,3,0,0.000,0.00,0.00,", 0), 0u) << rows[1];
    EXPECT_EQ(rows[2].rfind("15,Level_15.json,stock,3,3,1.000,", 0), 0u) << rows[2];

    // Only the eight bytes that open every PNG file are compared, not the picture. The length is
    // given so that the whole signature is taken.
    EXPECT_EQ(Read(Path("curve.png")).substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
}

// The fitted limit is the bot's time plus the wanted time left, so the measure afterwards shows
// that time left; the table keeps its comments and gets the new limits.
TEST_F(LevelMeasureTest, PlanFitsTimesToTheWantedTimeLeft) {
    const std::string table = Path("levels.plan");
    // The first line has a time to be replaced and the second has none, so both ways of writing a
    // fitted time are used.
    std::ofstream(table) << "# two small levels\n"
                            "1 --seed 8 --width 5 --foods Apple,Kiwi,Lemon --customers 2 --units 1 --time 300 --left 30  # first\n"
                            "2 --seed 9 --width 5 --foods Apple,Kiwi,Lemon --customers 2 --units 1 --left 12.5\n";
    fs::create_directories(folder.Path() / "levels");
    ASSERT_EQ(Run({"plan", table, "--out", Path("levels"), "--fit-time", "--seeds", "3", "--jobs", "2"}), 0) << err.str();
    const std::string fitted = Read(table);
    EXPECT_EQ(fitted.rfind("# two small levels\n1 --seed 8 ", 0), 0u) << fitted;
    EXPECT_NE(fitted.find("--left 30  # first\n"), std::string::npos) << fitted;
    EXPECT_EQ(fitted.find("--time 300"), std::string::npos) << fitted;

    const std::vector<fs::path> files{folder.Path() / "levels" / "Level_1.json", folder.Path() / "levels" / "Level_2.json"};
    LevelMeasure::Options options;
    // The same number of seeds as in the fit, so the bot plays the games the limits were made
    // from.
    options.seeds = 3;
    const std::vector<LevelSummary> measured = LevelMeasure::Measure(files, options);
    ASSERT_EQ(measured.size(), 2u);
    const double wanted[] = {30, 12.5};
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(measured[i].wins, 3) << files[i];
        // The window leaves room for printing precision and for a limit rounded up to a whole
        // second: a wanted 12.5 accepts means from 12.45 to just under 13.55.
        EXPECT_GE(measured[i].meanTimeLeft, wanted[i] - 0.05) << files[i];
        EXPECT_LT(measured[i].meanTimeLeft, wanted[i] + 1.05) << files[i];
    }

    // Fitting again gives the same table.
    ASSERT_EQ(Run({"plan", table, "--out", Path("levels"), "--fit-time", "--seeds", "3", "--jobs", "2"}), 0) << err.str();
    // The second run starts from times already fitted, so this fails if the old limit influences
    // the new one.
    EXPECT_EQ(Read(table), fitted);
}

// A level without a target, or one the bot loses with all the time there is, leaves the table as
// it was.
TEST_F(LevelMeasureTest, PlanFitRefusesLevelsItCannotFit) {
    const std::string table = Path("levels.plan");
    // The second level is lost through its customers' short patience, which no longer level time
    // can mend.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"1 --seed 8 --width 5 --foods Apple,Kiwi,Lemon --customers 2 --units 1 --time 300\n", "level 1 has no --left"},
        {"1 --seed 3 --width 5 --foods Apple,Kiwi,Lemon --customers 6 --units 2 --patience 5,0 --left 10\n",
         "level 1: the bot won 0 of 2 plays even with an hour"},
    };
    for (const auto& [text, message] : cases) {
        std::ofstream(table, std::ios::trunc) << text;
        EXPECT_EQ(Run({"plan", table, "--out", folder.Path().string(), "--fit-time", "--seeds", "2"}), 1) << text;
        EXPECT_NE(err.str().find(message), std::string::npos) << err.str();
        EXPECT_EQ(Read(table), text);
        // The output folder here is the test folder itself, so this is where a level written too
        // early would appear.
        EXPECT_FALSE(fs::exists(Path("Level_1.json")));
    }
}

// The level number is passed separately, so one level object serves both sides of the boundary: 14
// still plays without boosters and 15 is the first with them.
TEST(LevelMeasureRules, BoostersStartAtTheFirstUnlockAfterTheStarter) {
    LevelData level;
    EXPECT_FALSE(LevelMeasure::PlaysWithBoosters(level, 50));  // a level without boosters
    level.InitializeDefaultPowerUps();
    EXPECT_FALSE(LevelMeasure::PlaysWithBoosters(level, 1));
    EXPECT_FALSE(LevelMeasure::PlaysWithBoosters(level, 14));
    EXPECT_TRUE(LevelMeasure::PlaysWithBoosters(level, 15));
    EXPECT_TRUE(LevelMeasure::PlaysWithBoosters(level, 100));
}

}  // namespace
