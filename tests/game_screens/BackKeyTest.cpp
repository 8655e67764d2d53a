// Escape, as the desktop's back key, on the screens that have somewhere to go back to: the
// map's panel and the map, the shop and the leaderboard.
#include "tests/game_screens/AppFixture.h"

#include "engine/core/GameObject.h"
#include "engine/input/InputSystem.h"
#include "engine/input/KeyCode.h"
#include "engine/input/ScriptedInput.h"
#include "game/screens/LevelViewController.h"

namespace QuillmoorTest {
namespace {

class BackKey : public AppFixture {
protected:
    // Runs three frames after the press, so that the key is read and the change of view it causes
    // is done before the caller checks.
    void Escape() {
        Velm::InputSystem::Get().Scripted().KeyPress(Velm::KeyCode::Escape);
        Frames(3);
    }
};

TEST_F(BackKey, TheShopAndTheLeaderboardGoBackHome) {
    Start(HOME_SCENE);
    Frames(2);
    // Home is showing again at the end of each pass, so the second screen is also opened from
    // there.
    for (ViewType type : {ViewType::IAP_VIEW, ViewType::LEADERBOARD_VIEW}) {
        Views().OnShowView(type);
        Frames(2);
        ASSERT_EQ(Views().ActiveViewType(), type);
        Escape();
        EXPECT_EQ(Views().ActiveViewType(), ViewType::HOME_VIEW) << ViewManager::Name(type);
        EXPECT_FALSE(Views().ScreenOf(type)->gameObject().ActiveSelf()) << ViewManager::Name(type);
    }
}

TEST_F(BackKey, OnTheMapEscapeClosesTheLevelsPanelThenGoesHome) {
    Start(LEVEL_SCENE);
    ASSERT_TRUE(FramesUntil([&] { return Views().ActiveViewType() == ViewType::LEVEL_VIEW; }, 60));
    LevelViewController& map = *Views().LevelViewController();
    // Opened directly rather than by a tap, since only the way back is tested here.
    map.ShowConfirmPanel(1);
    ASSERT_TRUE(map.confirmPanel->ActiveSelf());
    Escape();
    EXPECT_FALSE(map.confirmPanel->ActiveSelf());
    EXPECT_EQ(SceneName(), LEVEL_SCENE);
    // A scene change could be under way while the old name still shows, so this proves that the
    // first press closed the panel and did nothing more.
    EXPECT_FALSE(BaseViewController::SceneChangePending());
    Escape();
    // Five seconds at most, which leaves time for the loading bar to run through.
    ASSERT_TRUE(FramesUntil([&] { return Views().ActiveViewType() == ViewType::HOME_VIEW; }, 300));
    EXPECT_EQ(SceneName(), HOME_SCENE);
    EXPECT_TRUE(Logged("scene Loading loaded")) << "through the loading screen";
}

}  // namespace
}  // namespace QuillmoorTest
