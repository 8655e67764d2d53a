#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "LevelGenerator.h"
#include "LevelMeasure.h"
#include "LevelPlan.h"
#include "game/rules/LevelLoader.h"
#include "game/rules/LevelValidator.h"

using namespace Quillmoor;
using namespace Quillmoor::LevelTool;
namespace fs = std::filesystem;

namespace {

const fs::path kLevels = QUILLMOOR_SOURCE_DIR "/assets/levels";
const fs::path kPlan = QUILLMOOR_SOURCE_DIR "/tools/levels/levels.plan";
constexpr int kLevelCount = 100;
constexpr int kSeeds = 20;
constexpr int kMinWins = 18;
// Mean times left within a block may rise by this much between two levels that are not
// breathers: the bot's pauses differ from seed to seed.
constexpr double kCurveSlack = 2.0;

std::vector<LevelPlan::Entry> Plan() {
    std::vector<LevelPlan::Entry> entries;
    std::string error;
    EXPECT_TRUE(LevelPlan::Read(kPlan, entries, error)) << error;
    return entries;
}

fs::path Shipped(int n) { return kLevels / ("Level_" + std::to_string(n) + ".json"); }

std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The shipped levels are the plan's: each file is what its line generates, so any level can be
// regenerated, and nothing ships that is not planned.
TEST(ShippedLevels, EachIsWhatThePlanGenerates) {
    const auto plan = Plan();
    ASSERT_EQ(plan.size(), static_cast<std::size_t>(kLevelCount));
    std::set<std::string> planned;
    for (const LevelPlan::Entry& e : plan) {
        SCOPED_TRACE("level " + std::to_string(e.level));
        EXPECT_EQ(e.level, static_cast<int>(planned.size()) + 1);
        planned.insert(Shipped(e.level).filename().string());
        std::string error;
        const std::optional<LevelData> level = LevelGenerator::Generate(e.knobs, error);
        ASSERT_TRUE(level) << error;
        EXPECT_EQ(Read(Shipped(e.level)), LevelGenerator::ToText(*level));
    }
    for (const auto& entry : fs::directory_iterator(kLevels)) EXPECT_TRUE(planned.count(entry.path().filename().string())) << entry.path();
}

// Every food picture is used, the board widths span 5 to 8, and each hazard first comes alone
// on a level near the one where its booster unlocks.
TEST(ShippedLevels, CoverTheFoodsWidthsAndIntroduceEachHazardAlone) {
    std::set<FoodType> foods;
    std::set<int> widths;
    std::map<FoodState, int> firstLevel;
    for (int n = 1; n <= kLevelCount; ++n) {
        const auto loaded = LevelLoader::LoadFile(Shipped(n));
        ASSERT_TRUE(loaded) << loaded.error;
        const GridData& g = loaded.level->gridData;
        widths.insert(g.gridWidth);
        std::set<FoodState> hazards;
        for (std::size_t i = 0; i < g.grid.size(); ++i) {
            if (g.grid[i] == FoodType::None) continue;
            if (g.state[i] != FoodState::Rainbow) foods.insert(g.grid[i]);
            if (g.state[i] != FoodState::Normal && g.state[i] != FoodState::Rainbow) hazards.insert(g.state[i]);
        }
        for (FoodState s : hazards) {
            if (firstLevel.try_emplace(s, n).second) {
                EXPECT_EQ(hazards.size(), 1u) << "level " << n << " brings in " << FoodStateName(s) << " with another hazard";
            }
        }
    }
    EXPECT_EQ(foods.size(), static_cast<std::size_t>(FoodTypeCount));
    EXPECT_EQ(widths, (std::set<int>{5, 6, 7, 8}));
    const std::vector<std::pair<FoodState, int>> unlocks{{FoodState::Frozen, 15}, {FoodState::Decay, 30}, {FoodState::Bomb, 45}};
    for (const auto& [state, unlock] : unlocks) {
        ASSERT_TRUE(firstLevel.count(state)) << FoodStateName(state);
        EXPECT_LE(std::abs(firstLevel[state] - unlock), 2) << FoodStateName(state) << " first on level " << firstLevel[state];
    }
}

// One block of ten levels: each validates, the bot wins it for at least 18 of 20 seeds (without
// boosters before the first unlock after the starter booster, with a new player's stock after),
// and its mean time left falls from level to level, breathers apart.
class ShippedLevelBlock : public ::testing::TestWithParam<int> {};

TEST_P(ShippedLevelBlock, TheBotWinsEachLevelAndTheCurveFalls) {
    const int first = GetParam() * 10 + 1;
    std::vector<fs::path> files;
    for (int n = first; n < first + 10; ++n) {
        files.push_back(Shipped(n));
        const auto loaded = LevelLoader::LoadFile(files.back());
        ASSERT_TRUE(loaded) << loaded.error;
        EXPECT_EQ(LevelValidator::Join(LevelValidator::AuthoringProblems(*loaded.level)), "") << files.back();
    }
    std::set<int> breathers;
    for (const LevelPlan::Entry& e : Plan())
        if (e.breather) breathers.insert(e.level);

    LevelMeasure::Options options;
    options.seeds = kSeeds;
    options.jobs = 2;
    const std::vector<LevelSummary> measured = LevelMeasure::Measure(files, options);
    const LevelSummary* previous = nullptr;
    for (const LevelSummary& s : measured) {
        SCOPED_TRACE("level " + std::to_string(s.level));
        EXPECT_EQ(s.error, "");
        EXPECT_EQ(s.plays, kSeeds);
        EXPECT_GE(s.wins, kMinWins) << (s.losses.empty() ? "" : s.losses.front());
        EXPECT_EQ(s.withBoosters, s.level >= 15);
        if (breathers.count(s.level)) continue;
        if (previous) {
            EXPECT_LE(s.meanTimeLeft, previous->meanTimeLeft + kCurveSlack)
                << "level " << previous->level << " leaves " << previous->meanTimeLeft << " s";
        }
        previous = &s;
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, ShippedLevelBlock, ::testing::Range(0, kLevelCount / 10),
                         [](const ::testing::TestParamInfo<int>& block) {
                             return "From" + std::to_string(block.param * 10 + 1) + "To" + std::to_string(block.param * 10 + 10);
                         });

}  // namespace
