/*
 * Follows a play session from scene load to win or loss by stepping the engine frame by frame, so
 * times are game time and not wall time. The first group hands the session a level in memory and
 * watches its state, its signals and the requested views. The second group puts level files under
 * a temporary resource root, so that the session has to find, read and check level 1 itself, and a
 * bad level must end in an error text instead of play.
 */
#include "IngameFixture.h"

#include <filesystem>
#include <fstream>

#include "engine/render/TextMesh.h"
#include "game/rules/LevelLoader.h"

namespace QuillmoorTest {
namespace {

using SessionTest = IngameFixture;

// The 18 pieces all have different letters, so no three of a kind can form, and there are no
// customers. A level handed over in memory plays like this; one read from a file is refused
// without customers.
std::shared_ptr<LevelData> Small(float totalTime = 180) {
    auto level = Layout({"ABCDEF", "GHIJKL", "MNOPQR"}).Make();
    level->totalLevelTime = totalTime;
    return level;
}

TEST_F(SessionTest, PlayStartsAFifteenthOfASecondAfterTheSceneWithTapsBlockedUntilThen) {
    settings_.testLevelData = Small();
    RegisterIngameScene(engine.Scenes(), settings_);
    engine.Scenes().LoadScene(INGAME_SCENE);
    engine.Step(kFrame);
    IngameManager* s = IngameManager::Instance;
    ASSERT_NE(s, nullptr);
    std::vector<ViewType> shown;
    int boosterSetUps = 0;
    // The signals are connected after the scene exists but before Start runs, so the first view
    // request and the booster set-up cannot be missed.
    s->viewRequested.Connect([&](ViewType v) { shown.push_back(v); });
    s->boostButtonsRequested.Connect([&](const LevelData&) { ++boosterSetUps; });
    engine.Step(kFrame);  // Start
    EXPECT_TRUE(s->stopControl);
    // Ingame_GameOver also serves as the state before play begins, so on its own it does not mean
    // that the level was lost.
    EXPECT_EQ(s->IngameState, IngameState::Ingame_GameOver);
    EXPECT_TRUE(shown.empty());
    engine.Step(kFrame);
    EXPECT_EQ(shown, (std::vector<ViewType>{ViewType::INGAME_VIEW}));
    // The clock is read one frame after Start, so one frame is taken off to measure the 0.15 s
    // delay from Start itself. The tolerance is one frame because the state can only change on a
    // step.
    const double started = engine.GetClock().Time();
    while (s->IngameState != IngameState::Ingame_Playing) engine.Step(kFrame);
    EXPECT_NEAR(engine.GetClock().Time() - (started - kFrame), 0.15, kFrame + 1e-6);
    EXPECT_FALSE(s->stopControl);
    EXPECT_EQ(boosterSetUps, 1);
    EXPECT_EQ(s->CurrentLevel, 1);  // from the test level's name
}

// With the level's 180 s and the default percentages the thresholds are 162, 108 and 54 s.
TEST_F(SessionTest, TheStarRatingFollowsTheTimeLeft) {
    // 170 s is above 162 and gives 3 stars, 120 s lies between 108 and 162 and gives 2, and 60 s
    // lies between 54 and 108 and gives 1. 10 s is below every threshold and still gives 1.
    for (auto [left, stars] : {std::pair{170.0f, 3}, {120.0f, 2}, {60.0f, 1}, {10.0f, 1}}) {
        SCOPED_TRACE(left);
        Load(Small());
        // The longest wait, down to 10 s left, takes 170 s of play or about 10200 frames at 60 a
        // second, well inside the limit.
        FramesUntil([&] { return session->TimeLeft() <= left; }, 20000);
        session->CompletedLevel();
        EXPECT_EQ(session->CurrentStar, stars);
        EXPECT_EQ(session->IngameState, IngameState::Ingame_CompleteLevel);
        EXPECT_TRUE(session->stopControl);
        // The end-of-level screen comes up one second after a win.
        EXPECT_TRUE(views.empty() || views.back() != ViewType::ENDGAME_VIEW);
        Seconds(1.05);
        ASSERT_FALSE(views.empty());
        EXPECT_EQ(views.back(), ViewType::ENDGAME_VIEW);
        EXPECT_TRUE(session->confettiEffectTrans->ActiveSelf());
        // The timer stopped with the win.
        const float frozen = session->TimeLeft();
        Seconds(1);
        EXPECT_EQ(session->TimeLeft(), frozen);
    }
}

// Both orders are tried, each on a newly loaded level: whichever end comes first fixes the state,
// and the later call changes neither the state nor, after a loss, the confetti.
TEST_F(SessionTest, TheFirstEndWins) {
    Load(Small());
    session->CompletedLevel();
    session->HandleGameOver();
    EXPECT_EQ(session->IngameState, IngameState::Ingame_CompleteLevel);

    Load(Small());
    session->HandleGameOver();
    session->CompletedLevel();
    EXPECT_EQ(session->IngameState, IngameState::Ingame_GameOver);
    EXPECT_EQ(views.back(), ViewType::ENDGAME_VIEW);  // at once after a loss
    EXPECT_FALSE(session->confettiEffectTrans->ActiveSelf());
}

TEST_F(SessionTest, RunningOutOfTimeLosesTheLevel) {
    Load(Small(2));
    int shownTimes = 0;
    float lastShown = 0;
    session->timeLeftChanged.Connect([&](float t) {
        ++shownTimes;
        lastShown = t;
    });
    // Two seconds at 60 frames a second are 120 frames. The limit of 400 only keeps a timer that
    // never runs out from hanging the test.
    const int frames = FramesUntil([&] { return session->IngameState != IngameState::Ingame_Playing; }, 400);
    EXPECT_NEAR(frames, 120, 2);
    EXPECT_EQ(session->IngameState, IngameState::Ingame_GameOver);
    EXPECT_TRUE(session->stopControl);
    EXPECT_EQ(views.back(), ViewType::ENDGAME_VIEW);
    // With about 120 frames played, more than 100 reports mean that the time left is sent nearly
    // every frame and not once a second.
    EXPECT_GT(shownTimes, 100);
    EXPECT_LT(lastShown, 0.05f);
    EXPECT_EQ(session->CurrentStar, 1);  // below the one-star threshold it stays at 1
}

TEST_F(SessionTest, TheNextLevelExistsWhenTheCollectionGoesOnFromTheCurrentOne) {
    auto two = Small();
    two->name = "Level_2";
    Load(two);
    EXPECT_EQ(session->CurrentLevel, 2);
    // The expected value is taken from the collection itself, so the test holds however many
    // levels are there.
    EXPECT_EQ(session->HasNextLevel(), LevelData::LastPlayableLevel() > 2);
    auto named = Small();
    // A name without a level number gives level 0.
    named->name = "Bonus_x";
    Load(named);
    EXPECT_EQ(session->CurrentLevel, 0);
}

// Points the engine's resources at an empty folder of its own, so that a test decides which level
// files exist. A file must be written before LoadLevelOne, which loads the scene and runs it past
// the start of play.
class LevelErrorTest : public IngameFixture {
protected:
    void SetUp() override {
        root = std::filesystem::temp_directory_path() /
               ("quillmoor-session-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(root / "Levels");
        engine.GetResources().SetRoot(root);
    }
    void TearDown() override { std::filesystem::remove_all(root); }

    // Loads the scene without a test level: the session plays level 1 of the resource root.
    void LoadLevelOne() {
        RegisterIngameScene(engine.Scenes(), {});
        engine.Scenes().LoadScene(INGAME_SCENE);
        // 30 frames are about half a second, longer than the 0.15 s start delay, so a level that
        // can be played is in play by now.
        engine.RunFrames(30);
        session = IngameManager::Instance;
    }
    std::filesystem::path root;
};

TEST_F(LevelErrorTest, AMalformedLevelShowsWhichFileAndMemberInsteadOfPlaying) {
    Velm::Json doc = LevelLoader::ToJson(*Small());
    // An unknown food name in the eighth grid entry: the file is still valid JSON, and only
    // reading the member can fail.
    doc["gridData"]["grid"][7] = "Brocoli";
    std::ofstream(root / "Levels" / "Level_1.json") << doc.dump();
    // The capture has to exist before the scene loads, because the error is logged during the
    // load.
    Velm::LogCapture log;
    LoadLevelOne();
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(session->IngameState, IngameState::Ingame_GameOver);
    EXPECT_TRUE(session->stopControl);
    EXPECT_EQ(session->currentLevelData, nullptr);
    ASSERT_TRUE(session->errorText->gameObject().ActiveSelf());
    const std::string& text = session->errorText->Text();
    EXPECT_NE(text.find("Level_1.json"), std::string::npos) << text;
    EXPECT_NE(text.find("gridData.grid[7]"), std::string::npos) << text;
    EXPECT_NE(text.find("Brocoli"), std::string::npos) << text;
    EXPECT_TRUE(log.Contains(Velm::LogLevel::Error, "gridData.grid[7]"));
    // No cell was made, so the load stopped before any of the board was built.
    EXPECT_TRUE(PoolManager::Instance->listCellControlller.Items().empty());
}

// A level that loads but cannot be played shows its problems, as a broken file does.
TEST_F(LevelErrorTest, AnUnplayableLevelShowsItsProblemsInsteadOfPlaying) {
    // Three problems at once: no customers, a negative time and a zero click count. The text has
    // to list them all, not just the first one found.
    auto level = Small(-5);
    level->clicksToSpawnRow = 0;
    std::ofstream(root / "Levels" / "Level_1.json") << LevelLoader::ToJson(*level).dump();
    LoadLevelOne();
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(session->IngameState, IngameState::Ingame_GameOver);
    EXPECT_EQ(session->currentLevelData, nullptr);
    const std::string& text = session->errorText->Text();
    for (const char* problem : {"no customers", "totalLevelTime", "clicksToSpawnRow"})
        EXPECT_NE(text.find(problem), std::string::npos) << text;
}

TEST_F(LevelErrorTest, AMissingLevelSaysSo) {
    LoadLevelOne();
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(session->IngameState, IngameState::Ingame_GameOver);
    // With no level at all (or a collection that starts later) the level shown is level 1.
    EXPECT_EQ(session->CurrentLevel, 1);
    EXPECT_NE(session->errorText->Text().find("Levels/Level_1"), std::string::npos) << session->errorText->Text();
    EXPECT_NE(session->errorText->Text().find("not found"), std::string::npos);
}

TEST_F(LevelErrorTest, WithoutATestLevelTheSessionPlaysLevelOneOfTheCollection) {
    auto level = Small();
    // A level from a file needs a customer with an order before it may be played, and Small has
    // none.
    level->customers.resize(1);
    level->customers[0].AddFoodRequirement(FoodType::Apple, 1);
    std::ofstream(root / "Levels" / "Level_1.json") << LevelLoader::ToJson(*level).dump();
    LoadLevelOne();
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(session->IngameState, IngameState::Ingame_Playing);
    EXPECT_EQ(session->CurrentLevel, 1);
    EXPECT_FALSE(session->errorText->gameObject().ActiveSelf());
    // Level 1 is the only file under this root, so the collection ends with it.
    EXPECT_FALSE(session->HasNextLevel());
}

}  // namespace
}  // namespace QuillmoorTest
