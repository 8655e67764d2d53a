// The end-of-level screen over a real level: banners, the stars popping in with their sounds,
// and the way on.
#include "tests/game_screens/AppFixture.h"

#include "app/scenes/ingame/IngameScene.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"
#include "game/audio/SoundManager.h"
#include "game/rules/IngameManager.h"
#include "game/rules/LevelData.h"
#include "game/screens/EndGameViewController.h"
#include "game/screens/ResultPanelController.h"
#include "game/services/ShareManager.h"
#include "engine/core/Application.h"
#include "engine/input/KeyCode.h"
#include "engine/ui/SafeArea.h"

namespace QuillmoorTest {
namespace {

class EndGame : public AppFixture {
protected:
    // Plays the player's target level until play has started.
    IngameManager& Play(int level = 1) {
        // The record has to be saved before the scene loads, because the level to play comes from
        // it. Target and current level are set alike, so the level played is also the furthest one
        // reached.
        PlayerData record = PlayerData::CreateFresh(500);
        record.TargetLevel = record.CurrentLevel = level;
        record.WatchedTutorial = 1;
        PlayerDataHandler::SaveData(record, true, false);
        Start(INGAME_SCENE);
        // EXPECT is used because ASSERT needs a function that returns nothing, and this one
        // returns the session. The session is made while the frames run, so the condition checks
        // the pointer before reading its state.
        EXPECT_TRUE(FramesUntil([] { return IngameManager::Instance && IngameManager::Instance->IngameState == IngameState::Ingame_Playing; }, 60));
        return *IngameManager::Instance;
    }
    EndGameViewController& Screen() { return *Views().EndGameViewController(); }
    ResultPanelController& Result() { return *Screen().resultPanel; }
    // A missing object counts as not shown, and an active one under an inactive parent does too.
    bool On(Velm::GameObject* o) { return o && o->ActiveInHierarchy(); }
    // Counts every clip started on the shared effects source, not just those of the stars, so
    // tests take a value first and compare against it.
    int StarSounds() { return SoundManager::Instance->soundSource->ClipsStarted(); }
    // Wins with a star count; the screen opens a second later.
    void Win(IngameManager& session, int stars) {
        // The star count is set by hand just before the level is completed, so no play is needed
        // to earn it. The wait of 90 frames is 1.5 s, half a second more than the delay. A failed
        // ASSERT here leaves this helper only, not the test that called it.
        session.CurrentStar = stars;
        session.CompletedLevel();
        ASSERT_TRUE(FramesUntil([&] { return Views().ActiveViewType() == ViewType::ENDGAME_VIEW; }, 90));
    }
};

TEST_F(EndGame, ALossShowsTheFailedBannerNoStarsAndReplay) {
    IngameManager& session = Play();
    session.HandleGameOver();
    ASSERT_TRUE(FramesUntil([&] { return Views().ActiveViewType() == ViewType::ENDGAME_VIEW; }, 5)) << "at once after a loss";
    // Long enough for any star to have appeared, so the checks below do not pass merely by being
    // early.
    Seconds(2);
    EXPECT_TRUE(On(Result().levelFailed));
    EXPECT_FALSE(On(Result().levelCompleted));
    for (Velm::GameObject* star : {Result().leftStar, Result().centerStar, Result().rightStar}) EXPECT_FALSE(On(star));
    EXPECT_TRUE(On(&Screen().replayLevelButtonTrans->gameObject()));
    EXPECT_FALSE(On(&Screen().nextLevelButtonTrans->gameObject()));
    EXPECT_EQ(Screen().currentLevelText->GetText(), "Level: 1");
}

TEST_F(EndGame, TwoStarsPopInOneByOneEachWithItsSound) {
    IngameManager& session = Play();
    Win(session, 2);
    // Taken once the screen is open, so sounds from the level and the win are left out.
    const int before = StarSounds();
    // Banner, fade and the panel's pop (0.5 s), then 0.2 s per star.
    Seconds(0.55);
    EXPECT_TRUE(On(Result().levelCompleted));
    EXPECT_TRUE(On(Result().leftStar));
    EXPECT_FALSE(On(Result().leftCover));
    EXPECT_FALSE(On(Result().rightStar));
    // The checks fall at about 0.55, 0.75 and 1.0 s, and the stars are due at 0.7 and 0.9 s, so
    // each check sees exactly one more cover than the one before. Changing the timing of the panel
    // or the stars means moving these waits.
    Seconds(0.2);
    EXPECT_TRUE(On(Result().leftCover));
    EXPECT_FALSE(On(Result().centerCover));
    EXPECT_EQ(StarSounds(), before + 1);
    Seconds(0.25);
    EXPECT_TRUE(On(Result().centerCover));
    EXPECT_EQ(StarSounds(), before + 2);
    Seconds(1);
    EXPECT_FALSE(On(Result().rightStar));
    EXPECT_FALSE(On(Result().rightCover));
    EXPECT_EQ(StarSounds(), before + 2);
    // The pop has to end at exactly full size, hence the comparison without a tolerance.
    EXPECT_EQ(Result().centerStar->transform().LocalScale().x, 1.0f);
    EXPECT_TRUE(On(&Screen().nextLevelButtonTrans->gameObject()));
    EXPECT_FALSE(On(&Screen().replayLevelButtonTrans->gameObject()));
}

TEST_F(EndGame, AfterTheLastLevelNeitherPlayButtonShows) {
    // After a win the way on is Next, and after the last level there is nothing for it to load, so
    // neither button is left.
    IngameManager& session = Play(LevelData::LastPlayableLevel());
    Win(session, 3);
    Seconds(2);
    EXPECT_TRUE(On(Result().levelCompleted));
    EXPECT_TRUE(On(Result().rightCover));
    EXPECT_FALSE(On(&Screen().nextLevelButtonTrans->gameObject()));
    EXPECT_FALSE(On(&Screen().replayLevelButtonTrans->gameObject()));
}

TEST_F(EndGame, TheStarsFinishFromWhatTheScreenSawWhenTheSessionIsGone) {
    IngameManager& session = Play();
    Win(session, 3);
    // Home replaces the session's scene while the stars still come.
    engine.Scenes().LoadScene(HOME_SCENE);
    Frames(1);
    // The session went with its scene, but the screen lives on, so what it shows from here must
    // come from its own copy of the outcome.
    ASSERT_EQ(IngameManager::Instance, nullptr);
    Screen().gameObject().SetActive(true);  // the home scene's first frame has not shown its screen yet
    Seconds(0.1);
    EXPECT_TRUE(Screen().Result().completed);
    EXPECT_EQ(Screen().Result().stars, 3);
}

TEST_F(EndGame, NoStarRevealsNoStars) {
    // The count is held between 0 and 3: -1 gives 0, and 7 gives 3.
    EXPECT_EQ(ResultPanelController::StarsRevealed(0), 0);
    EXPECT_EQ(ResultPanelController::StarsRevealed(-1), 0);
    EXPECT_EQ(ResultPanelController::StarsRevealed(1), 1);
    EXPECT_EQ(ResultPanelController::StarsRevealed(7), 3);
    IngameManager& session = Play();
    Win(session, 0);
    const int before = StarSounds();
    Seconds(2);
    EXPECT_TRUE(On(Result().levelCompleted));
    for (Velm::GameObject* star : {Result().leftStar, Result().centerStar, Result().rightStar}) EXPECT_FALSE(On(star));
    // The banner of a won level starts no clip on this source, so an unchanged count means no star
    // was sounded.
    EXPECT_EQ(StarSounds(), before);
}

TEST_F(EndGame, NextLoadsTheFollowingLevelThroughLoading) {
    IngameManager& session = Play();
    Win(session, 3);
    Seconds(1.5);
    // Winning has already moved the target from 1 to 2 before Next is tapped; the button only has
    // to load it.
    EXPECT_EQ(PlayerDataHandler::GetTargetLevel(), 2);
    TapOn(*Screen().nextLevelButtonTrans);
    ASSERT_TRUE(FramesUntil([&] { return SceneName() == LoadingManager::LOADING_SCENE; }, 60));
    ASSERT_TRUE(FramesUntil([&] { return Views().ActiveViewType() == ViewType::INGAME_VIEW; }, 300));
    EXPECT_EQ(IngameManager::Instance->CurrentLevel, 2);
    EXPECT_FALSE(Screen().gameObject().ActiveSelf());
}


// Along the bottom, the shop and the store page to rate the game, as the settings panel opens it.
TEST_F(EndGame, TheBottomBarOpensTheStorePageAndTheShop) {
    std::vector<std::string> opened;
    // Stands in for the system's browser: it notes the address and reports success, so nothing is
    // opened outside the test.
    Velm::Application::SetUrlOpener([&](std::string_view url) {
        opened.emplace_back(url);
        return true;
    });
    IngameManager& session = Play();
    Win(session, 2);
    Seconds(1);
    ASSERT_NE(Screen().rateAppButtonTrans, nullptr);
    TapOn(*Screen().rateAppButtonTrans);
    Frames(2);
    // The opener is set for the whole process and refers to the local list, so it must be gone
    // before that list is.
    Velm::Application::SetUrlOpener(nullptr);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], ShareManager::Instance->AppUrl());
    // The store page leaves the screen as it was, which the tap on the shop button below relies
    // on.
    EXPECT_EQ(Views().ActiveViewType(), ViewType::ENDGAME_VIEW);

    TapOn(*Screen().shopButtonTrans);
    Frames(2);
    EXPECT_EQ(Views().ActiveViewType(), ViewType::IAP_VIEW);
    EXPECT_FALSE(Screen().gameObject().ActiveSelf());
}

// On a notched phone the bars move in by the insets; the result panel stays where it was.
TEST_F(EndGame, TheBarsKeepInsideTheSafeArea) {
    IngameManager& session = Play();
    Win(session, 2);
    Seconds(1);
    // Measured before the notch is simulated, so the later positions can be compared with these.
    const Velm::Rect top = Screen().topPanelTrans->GetScreenBounds();
    const Velm::Rect bottom = Screen().bottonPanelTrans->GetScreenBounds();
    const Velm::Rect result = Result().panelTrans->GetScreenBounds();
    ASSERT_TRUE(Velm::UI::SafeArea::Configure("phone"));
    // Worked out for the same 540 × 960 screen that the fixture sets; another size would not match
    // the bars.
    const auto insets = Velm::UI::SafeArea::NotchedPhone({540, 960});
    Frames(1);
    // Screen points count up from the bottom edge.
    EXPECT_NEAR(Screen().topPanelTrans->GetScreenBounds().YMax(), top.YMax() - insets.top, 1);
    EXPECT_NEAR(Screen().bottonPanelTrans->GetScreenBounds().y, bottom.y + insets.bottom, 1);
    // The tolerance is far tighter than for the bars, because the panel should not move at all.
    EXPECT_NEAR(Result().panelTrans->GetScreenBounds().y, result.y, 0.01f);

    // Escape goes home, as the home button does.
    Velm::InputSystem::Get().Scripted().KeyPress(Velm::KeyCode::Escape);
    ASSERT_TRUE(FramesUntil([&] { return SceneName() == LoadingManager::LOADING_SCENE; }, 60));
    // Checked while the loading screen is still up, when the target names the scene that comes
    // next.
    EXPECT_EQ(LoadingManager::targetScene, HOME_SCENE);
}

}  // namespace
}  // namespace QuillmoorTest
