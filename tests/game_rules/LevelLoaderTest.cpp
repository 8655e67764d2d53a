/*
 * Turns a sample level into JSON, parses it back and checks that nothing is lost, then feeds the
 * loader documents that are wrong in one way each. The sample document is the common starting
 * point: the fault tests spoil a fresh copy or splice text into it, and the disk test saves it as
 * a level file. A parse or load gives a result that is true and holds the level, or false and
 * holds an error text. The tests check that text closely, since it has to lead a level author to
 * the file and the member.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Engine.h"
#include "game/rules/LevelLoader.h"

using namespace Quillmoor;
using Velm::Json;

namespace {

// A small level with every kind of member set away from its default.
LevelData SampleLevel() {
    LevelData level;
    level.levelNumber = 7;
    // Width and height differ so that mixing them up would show. The decaying soup at (1, 0) is
    // entry 1 and the bomb at (2, 1) is entry 2 + 1 * 3 = 5, the indices used in the tests below.
    level.gridData.InitializeGrid(3, 2);
    level.gridData.SetFood(0, 0, FoodType::Apple);
    level.gridData.SetFood(1, 0, FoodType::VegetableSoup);
    level.gridData.SetFood(2, 1, FoodType::Kiwi);
    level.gridData.SetState(1, 0, FoodState::Decay);
    level.gridData.SetDecayCount(1, 0, 4);
    level.gridData.SetState(2, 1, FoodState::Bomb);
    // Fractions such as 12.5 and 75.5 are exact in binary, so the bomb times can be compared for
    // equality after the trip through text.
    level.gridData.SetBombTime(2, 1, 12.5f);
    level.availableFoods = {{FoodType::Apple, 60}, {FoodType::Kiwi, 40}};
    level.availableFoodStates = {{FoodState::Frozen, 10}};
    CustomerData c;
    c.AddFoodRequirement(FoodType::Apple, 2);
    c.questCompletionReward = 35;
    c.timeLimit = 75.5f;
    level.customers = {c};
    level.InitializeDefaultPowerUps();
    level.clicksToSpawnRow = 4;
    level.coinReward = 12;
    level.totalLevelTime = 150;
    level.threeStarPercent = 80;
    level.maxBombTime = 44;
    return level;
}

// Builds a new document on every call, so a test may alter its copy freely.
Json SampleJson() { return LevelLoader::ToJson(SampleLevel()); }

TEST(LevelLoader, WritesNamesAndReadsBackTheSameRecord) {
    const Json doc = SampleJson();
    EXPECT_EQ(doc["gridData"]["grid"][1], "VegetableSoup");
    EXPECT_EQ(doc["gridData"]["state"][5], "Bomb");
    EXPECT_EQ(doc["powerUps"][1]["powerUpType"], "Hammer");
    // A whole number of seconds such as 150 must still be written as a floating-point value and a
    // coin count as an integer, so the kind of each member stays visible in the file.
    EXPECT_TRUE(doc["totalLevelTime"].is_number_float());
    EXPECT_TRUE(doc["coinReward"].is_number_integer());

    // No such file exists here; the path supplies the record's name and the prefix of error
    // messages. The folder and the extension are dropped, which gives "Level_7", a name the sample
    // itself never sets.
    auto result = LevelLoader::Parse(doc.dump(2), "Levels/Level_7.json");
    ASSERT_TRUE(result) << result.error;
    const LevelData& l = *result.level;
    const LevelData want = SampleLevel();
    EXPECT_EQ(l.name, "Level_7");
    EXPECT_EQ(l.levelNumber, 7);
    EXPECT_EQ(l.gridData.grid, want.gridData.grid);
    EXPECT_EQ(l.gridData.state, want.gridData.state);
    EXPECT_EQ(l.gridData.decayCount, want.gridData.decayCount);
    EXPECT_EQ(l.gridData.bombTime, want.gridData.bombTime);
    ASSERT_EQ(l.customers.size(), 1u);
    EXPECT_EQ(l.customers[0].foodRequirements[0].requiredAmount, 2);
    EXPECT_EQ(l.customers[0].questCompletionReward, 35);
    EXPECT_FLOAT_EQ(l.customers[0].timeLimit, 75.5f);
    ASSERT_EQ(l.powerUps.size(), 5u);
    EXPECT_EQ(l.powerUps[3].powerUpType, PowerUpType::Disruptor);
    EXPECT_EQ(l.availableFoodStates[0].foodState, FoodState::Frozen);
    EXPECT_EQ(l.clicksToSpawnRow, 4);
    EXPECT_EQ(l.coinReward, 12);
    EXPECT_FLOAT_EQ(l.totalLevelTime, 150);
    EXPECT_FLOAT_EQ(l.threeStarPercent, 80);
    EXPECT_FLOAT_EQ(l.maxBombTime, 44);
    // Writing the parsed level again covers the members not compared one by one above, such as the
    // costs of the boosters.
    EXPECT_EQ(LevelLoader::ToJson(l), doc);
}

TEST(LevelLoader, AbsentMembersKeepTheDefaultsOfANewRecord) {
    // Holds nothing but a grid of two cells. The values expected below differ from the sample's 4,
    // 12 and 150, so they can come from the defaults alone.
    const Json doc = {{"gridData", {{"gridWidth", 2}, {"gridHeight", 1}, {"grid", {"Apple", "None"}}}}};
    auto result = LevelLoader::Parse(doc.dump(), "Level_3.json");
    ASSERT_TRUE(result) << result.error;
    const LevelData& l = *result.level;
    EXPECT_EQ(l.clicksToSpawnRow, 6);
    EXPECT_EQ(l.coinReward, 10);
    EXPECT_FLOAT_EQ(l.totalLevelTime, 180);
    EXPECT_TRUE(l.customers.empty());
    // Cell arrays left out are Normal, 0 and 0 for every cell.
    EXPECT_EQ(l.gridData.state, (std::vector<FoodState>{FoodState::Normal, FoodState::Normal}));
    EXPECT_EQ(l.gridData.decayCount, (std::vector<int>{0, 0}));
    EXPECT_EQ(l.gridData.bombTime, (std::vector<float>{0, 0}));
}

// Every fault names the file and the member at fault.
TEST(LevelLoader, FaultsNameTheFileAndTheMember) {
    // A case changes one thing in a sound document through spoil; fragment is the part of the
    // error that must name the member and the fault.
    struct Case {
        const char* what;
        std::function<void(Json&)> spoil;
        std::string fragment;
    };
    // The sample has 3 x 2 = 6 cells, so erasing one state leaves 5. A misspelt member is refused
    // because skipping it would quietly leave the real one at its default. The two large coin
    // rewards fail differently: 1e12 is stored as a floating-point number and has the wrong kind,
    // while 5000000000 is an integer but exceeds the 2147483647 that a 32-bit int holds.
    const std::vector<Case> cases{
        {"unknown food", [](Json& d) { d["gridData"]["grid"][4] = "Appel"; },
         "member \"gridData.grid[4]\" names no food: \"Appel\""},
        {"food as number", [](Json& d) { d["gridData"]["grid"][0] = 0; },
         "member \"gridData.grid[0]\" must be a string, found an integer"},
        {"short state array", [](Json& d) { d["gridData"]["state"].erase(0); },
         "member \"gridData.state\" has 5 entries, expected 6"},
        {"missing grid", [](Json& d) { d["gridData"].erase("grid"); }, "member \"gridData.grid\" is missing"},
        {"missing gridData", [](Json& d) { d.erase("gridData"); }, "member \"gridData\" is missing"},
        {"zero width", [](Json& d) { d["gridData"]["gridWidth"] = 0; }, "member \"gridData.gridWidth\" must be at least 1"},
        {"fractional count", [](Json& d) { d["clicksToSpawnRow"] = 2.5; },
         "member \"clicksToSpawnRow\" must be an integer, found a number with a fraction"},
        {"time as text", [](Json& d) { d["totalLevelTime"] = "180"; },
         "member \"totalLevelTime\" must be a number, found a string"},
        {"unknown booster", [](Json& d) { d["powerUps"][2]["powerUpType"] = "Freezer"; },
         "member \"powerUps[2].powerUpType\" names no booster: \"Freezer\""},
        {"bad requirement", [](Json& d) { d["customers"][0]["foodRequirements"][0]["requiredAmount"] = nullptr; },
         "member \"customers[0].foodRequirements[0].requiredAmount\" must be an integer, found null"},
        {"misspelt member", [](Json& d) { d["clickToSpawnRow"] = 5; },
         "member \"clickToSpawnRow\" is not a member of this record"},
        {"huge number", [](Json& d) { d["coinReward"] = 1e12; }, "member \"coinReward\" must be an integer"},
        {"out of int range", [](Json& d) { d["coinReward"] = 5000000000LL; }, "member \"coinReward\" is out of range"},
        {"not an object", [](Json& d) { d = Json::array(); }, "must be an object, found an array"},
    };
    for (const auto& c : cases) {
        // Made anew for each case, so that faults don't pile up and the message can only be about
        // this one.
        Json doc = SampleJson();
        c.spoil(doc);
        auto result = LevelLoader::Parse(doc.dump(), "Levels/Level_7.json");
        EXPECT_FALSE(result) << c.what;
        EXPECT_NE(result.error.find("Levels/Level_7.json"), std::string::npos) << c.what << ": " << result.error;
        EXPECT_NE(result.error.find(c.fragment), std::string::npos) << c.what << ": " << result.error;
    }
}

TEST(LevelLoader, BrokenSyntaxSaysWhere) {
    // The doubled comma is the fault. The message must carry a position as well as the file name,
    // since there is no member to name when the text can't be read.
    auto result = LevelLoader::Parse("{\"gridData\": {\"gridWidth\": 6,,}", "Level_2.json");
    EXPECT_FALSE(result);
    EXPECT_NE(result.error.find("Level_2.json"), std::string::npos);
    EXPECT_NE(result.error.find("not valid JSON"), std::string::npos);
    EXPECT_NE(result.error.find("column"), std::string::npos) << result.error;
}

// Documents the JSON library itself cannot take (a number beyond a double, nesting deep enough
// to exhaust the stack) are load errors like any other, never a crash.
TEST(LevelLoader, HostileDocumentsAreLoadErrors) {
    const std::string sample = SampleJson().dump();
    // Inserts text right after the colon, giving "totalLevelTime":1e400,"x":150.0 with the old
    // value moved to a new member. The offset 17 is the length of the quoted name plus the colon,
    // and it fits because dump() without an indent writes no space there. The grammar stays
    // correct, so the number's size alone is at fault: a double ends near 1.8e308.
    const std::string huge = std::string(sample).replace(sample.find("\"totalLevelTime\":") + 17, 0, "1e400,\"x\":");
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"number beyond a double", R"({"totalLevelTime": 1e400})"},
        {"number beyond a double in a record", huge},
        {"deep nesting", std::string(100000, '[') + std::string(100000, ']')},
        {"deep nesting in a member", "{\"gridData\":" + std::string(100000, '{') + "}"},
    };
    // The 100000 matched brackets are well-formed too, so it is their depth that has to be
    // refused. All cases expect the syntax message, not one about a member, which shows that they
    // are stopped before any record is read.
    for (const auto& c : cases) {
        auto result = LevelLoader::Parse(c.text, "Levels/Level_8.json");
        EXPECT_FALSE(result) << c.what;
        EXPECT_NE(result.error.find("Levels/Level_8.json: is not valid JSON"), std::string::npos) << c.what << ": " << result.error;
    }
}

TEST(LevelLoader, LoadsLevelsByNumberFromTheResourceRoot) {
    const auto root = std::filesystem::temp_directory_path() / ("quillmoor-loader-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "Levels");
    std::ofstream(root / "Levels" / "Level_12.json") << SampleJson().dump();
    // Cut off in the middle of an array, so that loading finds the file but can't parse it. Number
    // 3, asked for below, has no file at all.
    std::ofstream(root / "Levels" / "Level_13.json") << "[1, 2";
    Velm::Engine engine;
    // Load takes just a number; the files are found through the root of the live engine, so this
    // must come before the first Load.
    engine.GetResources().SetRoot(root);

    // The resource name has neither the root nor the .json extension.
    EXPECT_EQ(LevelLoader::ResourceName(12), "Levels/Level_12");
    auto twelve = LevelLoader::Load(12);
    ASSERT_TRUE(twelve) << twelve.error;
    // The name follows the file, not the content: the saved sample carries level number 7.
    EXPECT_EQ(twelve.level->name, "Level_12");

    // A missing level is an ordinary failed result that says which resource was looked for,
    // distinct from the syntax error of level 13.
    auto missing = LevelLoader::Load(3);
    EXPECT_FALSE(missing);
    EXPECT_NE(missing.error.find("Levels/Level_3"), std::string::npos) << missing.error;
    EXPECT_NE(missing.error.find("not found"), std::string::npos) << missing.error;

    auto broken = LevelLoader::Load(13);
    EXPECT_FALSE(broken);
    EXPECT_NE(broken.error.find("Level_13.json"), std::string::npos) << broken.error;
    std::filesystem::remove_all(root);
}

}  // namespace
