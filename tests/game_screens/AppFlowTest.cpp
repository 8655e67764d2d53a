// The app's scenes in order: sign-in hands over to home, Play goes through the loading screen to
// the level map and on to the level, and the persistent objects are made once.
#include "tests/game_screens/AppFixture.h"

#include <set>

#include "app/scenes/ingame/IngameScene.h"
#include "engine/core/GameObject.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInput.h"
#include "engine/render/Camera.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/audio/SoundManager.h"
#include "game/effects/CoinEffectController.h"
#include "game/effects/CoinFlightManager.h"
#include "game/progress/CoinManager.h"
#include "game/progress/DailyRewardManager.h"
#include "game/progress/PlayerData.h"
#include "game/screens/HomeViewController.h"
#include "game/screens/IngameViewController.h"
#include "game/screens/StarPanelController.h"
#include "game/ui/toast/ToastOverlay.h"
#include "support/FileWriteFailures.h"
#include "game/screens/LevelViewController.h"
#include "game/screens/LoadingViewController.h"
#include "game/screens/map/LevelItemController.h"
#include "game/screens/map/MapManager.h"
#include "game/screens/ServicesManager.h"

namespace QuillmoorTest {
namespace {

using AppFlow = AppFixture;

// The fixture gives each test a new temporary folder and resets the handler's cache, so no record
// exists until the app makes one. Home's labels are read as well as the record, because a record
// made after the screen was built would leave them showing something else.
TEST_F(AppFlow, FirstRunMakesTheRecordBeforeTheHomeScreenShowsIt) {
    ASSERT_FALSE(PlayerDataHandler::HasData());
    Start();
    Frames(2);
    EXPECT_EQ(SceneName(), HOME_SCENE);
    EXPECT_EQ(Views().ActiveViewType(), ViewType::HOME_VIEW);
    ASSERT_TRUE(PlayerDataHandler::HasData());
    const PlayerData r = PlayerDataHandler::Load();
    EXPECT_EQ(r.CurrentLevel, 1);
    EXPECT_EQ(r.TargetLevel, 1);
    EXPECT_EQ(r.TotalCoins, 500);
    EXPECT_EQ(r.SoundValue, 1);
    EXPECT_EQ(r.MusicValue, 1);
    EXPECT_EQ(r.WatchedTutorial, 0);
    EXPECT_EQ(r.CurrentHammerCount, 1);
    EXPECT_EQ(r.CurrentCoolerCount, 2);
    EXPECT_EQ(r.CurrentDisruptorCount, 1);
    EXPECT_FALSE(r.HasProgress) << "an initial record is not progress";
    HomeViewController* home = Views().HomeViewController();
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(home->currentLevelText->GetText(), "Level: 1");
    EXPECT_EQ(home->totalCoinsText->GetText(), "500");
    EXPECT_TRUE(Logged("scene SignIn loaded"));
    EXPECT_TRUE(Logged("scene Home loaded"));
    EXPECT_TRUE(Logged("view HOME_VIEW shown"));
}

// The record is saved before the app starts, so it is already there when home is built. 77 coins
// and level 4 differ from the fresh values of 500 and 1, so a record made anew over this one would
// fail both checks.
TEST_F(AppFlow, AStoredRecordIsKept) {
    PlayerData mine;
    mine.CurrentLevel = 4;
    mine.TotalCoins = 77;
    PlayerDataHandler::SaveData(mine, true, false);
    Start(HOME_SCENE);
    Frames(2);
    EXPECT_EQ(PlayerDataHandler::GetTotalCoin(), 77);
    EXPECT_EQ(Views().HomeViewController()->currentLevelText->GetText(), "Level: 4");
}

TEST_F(AppFlow, PlayGoesThroughTheLoadingBarToTheLevel) {
    Start();
    Frames(70);  // the play button has popped in
    // TapOn works out the middle of the button from its bounds at this moment, so the button must
    // be in place before the tap.
    TapOn(*Views().HomeViewController()->playButtonTrans);
    ASSERT_TRUE(FramesUntil([&] { return SceneName() == LoadingManager::LOADING_SCENE; }, 60));
    Frames(1);
    EXPECT_EQ(Views().ActiveViewType(), ViewType::LOADING_VIEW);
    LoadingViewController* loading = Views().LoadingViewController();
    ASSERT_NE(loading, nullptr);

    // Holds each label text once per run of equal frames, in the order they were shown.
    std::vector<std::string> texts;
    float highest = 0;
    // The condition also does the sampling: it notes the label and the bar before it looks at the
    // scene name. The call that ends the wait therefore still reads the loading screen, which
    // works because that screen outlives its scene.
    ASSERT_TRUE(FramesUntil(
        [&] {
            const std::string& t = loading->loadingPercentText->GetText();
            if (texts.empty() || texts.back() != t) texts.push_back(t);
            highest = std::max(highest, loading->loadingSlider->Value());
            return SceneName() != LoadingManager::LOADING_SCENE;
        },
        200));
    // Every step of 2 from 2 % to 96 %, and the bar never full before the level replaces it.
    std::vector<std::string> expected{"0%"};
    // "0%" and the 48 steps from 2 to 96 make 49 texts. The lists are compared whole, so a skipped
    // step, a step backwards or a final "100%" fails, while a step that lasts several frames does
    // not.
    for (int p = 2; p <= 96; p += 2) expected.push_back(std::to_string(p) + "%");
    std::string seen;
    for (const auto& t : texts) seen += t + " ";
    EXPECT_EQ(texts, expected) << seen;
    // The last step is 0.96, so the limit leaves a little room for float rounding and still
    // catches a bar that moves on by another step.
    EXPECT_LT(highest, 0.97f);
    EXPECT_EQ(SceneName(), LEVEL_SCENE);
    EXPECT_TRUE(Logged("scene Loading loaded"));
    EXPECT_TRUE(Logged("scene Level loaded"));

    // On the map, the player's stop opens its panel, whose Start plays that level.
    ASSERT_TRUE(FramesUntil([&] { return Views().ActiveViewType() == ViewType::LEVEL_VIEW; }, 10));
    // The stop is an object in the world, not a user-interface element, so TapOn cannot find it.
    // The main camera turns its position into the screen point to tap.
    const Velm::Vector3 stop = Velm::Camera::Main()->WorldToScreenPoint(MapManager::Instance->currentItem->transform().Position());
    Velm::InputSystem::Get().Scripted().Tap({stop.x, stop.y});
    Frames(2);
    // The button is looked up by its path below the level view, so renaming or moving one of these
    // objects breaks the test here. Being active in the hierarchy shows that the tap on the stop
    // opened the panel.
    Velm::Transform* start = Views().LevelViewController()->transform().Find("ConfirmPanel/Panel/StartButton");
    ASSERT_NE(start, nullptr);
    ASSERT_TRUE(start->gameObject().ActiveInHierarchy());
    TapOn(*Velm::UI::RectTransform::Of(start->gameObject()));
    ASSERT_TRUE(FramesUntil([&] { return SceneName() == "Ingame"; }, 300));
    EXPECT_TRUE(Logged("scene Ingame loaded"));

    // The level's screen replaces the loading screen and counts the time down.
    ASSERT_TRUE(FramesUntil([&] { return Views().ActiveViewType() == ViewType::INGAME_VIEW; }, 10));
    EXPECT_TRUE(Logged("view INGAME_VIEW shown"));
    IngameViewController* hud = Views().IngameViewController();
    ASSERT_NE(hud, nullptr);
    // The pointer taken during loading is still valid: a screen that is replaced is switched off,
    // not destroyed.
    EXPECT_FALSE(loading->gameObject().ActiveSelf());
    EXPECT_EQ(hud->levelText->GetText(), "Level: 1");
    Seconds(2);
    const std::string time = hud->StarPanel()->timeText->GetText();
    // Only the form is checked, five characters such as "01:58", so a change to the level's time
    // limit does not break the test.
    EXPECT_EQ(time.size(), 5u) << time;
    EXPECT_NE(time, "00:00");
}

TEST_F(AppFlow, AFailedSaveDuringPlayIsToldOnce) {
    PlayerData record = PlayerData::CreateFresh(500);
    record.WatchedTutorial = 1;
    PlayerDataHandler::SaveData(record, true, false);
    Start("Ingame");
    ASSERT_TRUE(FramesUntil([&] { return Views().ActiveViewType() == ViewType::INGAME_VIEW; }, 30));
    // Counts the message among the toasts on show and those still waiting their turn, so a second
    // one queued behind the first is found too. With no overlay the count is 0.
    const auto told = [] {
        int n = 0;
        if (ToastOverlay* overlay = ToastOverlay::Instance()) {
            for (const auto& t : overlay->Visible()) n += t->Text == IngameViewController::SaveFailedText;
            for (const auto& t : overlay->Pending()) n += t->Text == IngameViewController::SaveFailedText;
        }
        return n;
    };
    {
        // Writes fail for as long as this object lives, and the inner braces end that before the
        // next frames run. Active() is asserted first, since without the simulated failure the
        // saves would succeed and the test would prove nothing.
        VelmTest::FullDisk full;
        ASSERT_TRUE(full.Active());
        PlayerDataHandler::AddTotalCoin(10);
        // A second failed save in a row, which must not add a second message.
        PlayerDataHandler::AddTotalCoin(10);
    }
    Frames(3);
    EXPECT_EQ(told(), 1);
    PlayerDataHandler::AddTotalCoin(10);  // saved again
    Frames(3);
    // The flag speaks of the latest save only, so one good save clears it after two failures.
    EXPECT_FALSE(PlayerDataHandler::LastSaveFailed());
}

// A payout on the level's screen flies into the coin icon; the coin text counts up coin by coin.
TEST_F(AppFlow, APayoutFliesIntoTheCoinDisplayAndIsCreditedAsItLands) {
    PlayerData record = PlayerData::CreateFresh(500);
    record.WatchedTutorial = 1;
    PlayerDataHandler::SaveData(record, true, false);
    Start(INGAME_SCENE);
    ASSERT_TRUE(FramesUntil([&] { return Views().ActiveViewType() == ViewType::INGAME_VIEW; }, 60));
    IngameViewController* hud = Views().IngameViewController();
    ASSERT_NE(hud, nullptr);
    ASSERT_NE(hud->coinFlights, nullptr);
    Seconds(1);  // the top bar has slid in
    // The starting point for the sums below: 500 + 12 = 512 after the first payout, then 512 + 20
    // = 532 after the second.
    ASSERT_EQ(hud->coinText->GetText(), "500");

    hud->CreateCoinEffect({0, -3, 0}, 12);
    std::set<std::string> shown;
    // Sixty frames are one second, time enough for all 12 coins to land. The set keeps the
    // different texts seen: a balance paid in one go would give at most "500" and "512", so more
    // than five means it rose in steps.
    for (int frame = 0; frame < 60; ++frame) {
        Frames(1);
        shown.insert(hud->coinText->GetText());
    }
    EXPECT_EQ(PlayerDataHandler::GetTotalCoin(), 512);
    EXPECT_EQ(hud->coinText->GetText(), "512");
    EXPECT_GT(shown.size(), 5u) << "the display follows the coins as they land";
    // Every coin ended on the middle of the coin icon.
    const Velm::Rect icon = hud->coinTargetTrans->GetScreenBounds();
    // Coins that have landed stay in the list at their last position, so they can still be
    // measured. Both rectangles are in screen points, and half a point is allowed for rounding.
    for (CoinEffectController* coin : hud->coinFlights->listCoinEffect.Items()) {
        const Velm::Rect at = coin->RectTransform()->GetScreenBounds();
        EXPECT_NEAR(at.Center().x, icon.Center().x, 0.5f);
        EXPECT_NEAR(at.Center().y, icon.Center().y, 0.5f);
    }

    // Leaving the level before the coins land credits them all the same.
    hud->CreateCoinEffect({0, -3, 0}, 20);
    // Ten frames are about 0.17 s, so the scene changes while coins are still in the air.
    Frames(10);
    LoadingManager::targetScene = HOME_SCENE;
    engine.Scenes().LoadScene(HOME_SCENE);
    Frames(3);
    EXPECT_EQ(PlayerDataHandler::GetTotalCoin(), 532);
}

TEST_F(AppFlow, PersistentObjectsAreMadeOnceAndSurviveEveryScene) {
    Start();
    Frames(2);
    // The pointers are kept to compare identity later: an object destroyed and made again would
    // have the same type but fail the comparison.
    ViewManager* views = ViewManager::Instance;
    ServicesManager* services = ServicesManager::Instance;
    ASSERT_NE(views, nullptr);
    ASSERT_NE(services, nullptr);
    ASSERT_NE(services->SoundManager(), nullptr);
    EXPECT_EQ(services->SoundManager(), SoundManager::Instance);
    ASSERT_NE(services->CoinManager(), nullptr);
    EXPECT_EQ(services->CoinManager(), CoinManager::Instance);
    EXPECT_EQ(services->DailyRewardManager(), DailyRewardManager::Instance);
    BaseViewController* home = Views().ScreenOf(ViewType::HOME_VIEW);
    for (const char* scene : {HOME_SCENE, LoadingManager::LOADING_SCENE, HOME_SCENE}) {
        // The loading scene reports an error when it has no target, so one is set before each
        // pass. Three frames are far too few for its bar to finish, so home comes back through the
        // loop's last pass and not through the loading screen.
        LoadingManager::targetScene = HOME_SCENE;
        engine.Scenes().LoadScene(scene);
        Frames(3);
        EXPECT_EQ(ViewManager::Instance, views);
        EXPECT_EQ(ServicesManager::Instance, services);
        EXPECT_EQ(Views().ScreenOf(ViewType::HOME_VIEW), home);
        // The objects are counted as well as compared, because a second copy could exist without
        // replacing Instance.
        EXPECT_EQ(engine.FindObjectsOfType<ViewManager>(true).size(), 1u);
        EXPECT_EQ(engine.FindObjectsOfType<SoundManager>(true).size(), 1u);
        EXPECT_EQ(engine.FindObjectsOfType<CoinManager>(true).size(), 1u);
    }
}

TEST_F(AppFlow, TheLoadingSceneWithoutATargetGoesHome) {
    // The fixture clears the static target before each test, so the loading scene starts with none
    // here.
    Start(LoadingManager::LOADING_SCENE);
    ASSERT_TRUE(FramesUntil([&] { return SceneName() == HOME_SCENE; }, 200));
    // Logged matches one level exactly and looks at Info by default, so the error level has to be
    // named.
    EXPECT_TRUE(Logged("no scene to load", Velm::LogLevel::Error));
}

}  // namespace
}  // namespace QuillmoorTest
