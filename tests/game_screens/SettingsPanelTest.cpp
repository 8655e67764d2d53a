// The home screen's settings panel in the running app: the volume sliders dragged as a finger
// would, what they store and when, their icons, and the buttons.
#include "tests/game_screens/AppFixture.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/input/KeyCode.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "game/audio/SoundManager.h"
#include "game/progress/PlayerDataHost.h"
#include "game/screens/HomeViewController.h"
#include "game/screens/SettingPanelController.h"

namespace QuillmoorTest {
namespace {

class SettingsPanel : public AppFixture {
protected:
    // Both volumes are stored before the backup handler is set, so the setup's own two writes are
    // not counted in `saves`. They differ, 0.4 for sound and 0.7 for music, so a slider wired to
    // the wrong value shows up in the tests.
    void SetUp() override {
        Start(HOME_SCENE);
        Frames(2);
        PlayerDataHandler::UpdateSoundValue(0.4f);
        PlayerDataHandler::UpdateMusicValue(0.7f);
        // Every stored change of the record ends by marking the cloud copy as changed.
        PlayerDataHost::SetBackupHandler([this](bool) { ++saves; });
        Views().OnShowView(ViewType::HOME_VIEW);
        Seconds(1.2);
    }
    void TearDown() override {
        // The handler captures `this` and is held outside the fixture, so it is taken off while
        // the fixture still exists.
        PlayerDataHost::SetBackupHandler(nullptr);
        AppFixture::TearDown();
    }
    HomeViewController& Home() { return *Views().HomeViewController(); }
    SettingPanelController& Panel() { return *Home().settingPanel; }
    // A failed ASSERT here returns from Open only. The calling test records the failure and runs
    // on.
    void Open() {
        TapOn(*Home().settingButtonTrans);
        Seconds(0.6);
        ASSERT_TRUE(Panel().gameObject().ActiveInHierarchy());
    }
    static bool Shown(Velm::UI::RectTransform* rect) { return rect->gameObject().ActiveInHierarchy(); }
    // The screen point at a share of the slider's width.
    static Velm::Vector2 AtShare(Velm::UI::Slider& slider, float share) {
        // Shares outside 0 to 1 are allowed and land beyond the slider's ends: -0.2 on a box 200
        // wide is a point 40 to the left of it.
        const Velm::Rect box = Velm::UI::RectTransform::Of(slider.gameObject())->GetScreenBounds();
        return {box.x + box.width * share, box.y + box.height / 2};
    }
    // Number of calls to the backup handler since SetUp, one for each stored change.
    int saves = 0;
};

TEST_F(SettingsPanel, OpeningWritesNothingAndShowsTheStoredVolumes) {
    Open();
    // Showing the stored volumes on the sliders must not count as a change by the player, or each
    // opening would mark the cloud copy as changed.
    EXPECT_EQ(saves, 0);
    EXPECT_FLOAT_EQ(Panel().soundSlider->Value(), 0.4f);
    EXPECT_FLOAT_EQ(Panel().musicSlider->Value(), 0.7f);
    EXPECT_TRUE(Shown(Panel().soundOnTrans));
    EXPECT_FALSE(Shown(Panel().soundOffTrans));
    EXPECT_TRUE(Shown(Panel().musicOnTrans));
    EXPECT_FALSE(Shown(Panel().musicOffTrans));
}

// A drag moves the volume on every frame but stores once, when the finger lets go.
TEST_F(SettingsPanel, MusicDraggedToZeroSilencesAtOnceAndIsStoredOnRelease) {
    Open();
    Velm::AudioSource* music = SoundManager::Instance->musicSource;
    ASSERT_NE(music, nullptr);
    auto& pointer = Velm::InputSystem::Get().Scripted();
    Velm::UI::Slider& slider = *Panel().musicSlider;
    pointer.Press(AtShare(slider, 0.7f));
    Frames(1);
    // The drag goes on past the left end, so the last points have a negative share while the
    // slider has to stop at 0.
    for (float share = 0.6f; share > -0.2f; share -= 0.1f) {
        pointer.Move(AtShare(slider, share));
        Frames(1);
        // Compared with the slider's own value and not with `share`, which runs below zero.
        EXPECT_NEAR(music->Volume(), slider.Value(), 1e-5) << share;
    }
    EXPECT_FLOAT_EQ(slider.Value(), 0);
    EXPECT_FLOAT_EQ(music->Volume(), 0);
    EXPECT_FALSE(Shown(Panel().musicOnTrans));
    EXPECT_TRUE(Shown(Panel().musicOffTrans));
    EXPECT_EQ(saves, 0);
    EXPECT_FLOAT_EQ(PlayerDataHandler::GetMusicValue(), 0.7f);

    pointer.Release(AtShare(slider, -0.2f));
    Frames(2);
    EXPECT_EQ(saves, 1);
    EXPECT_FLOAT_EQ(PlayerDataHandler::GetMusicValue(), 0);
    // Storing the music volume must leave the sound volume at the 0.4 from SetUp.
    EXPECT_FLOAT_EQ(PlayerDataHandler::GetSoundValue(), 0.4f);
    EXPECT_FLOAT_EQ(music->Volume(), 0);
}

// Closed in the middle of a drag (the panel goes with the home screen), the value is kept.
TEST_F(SettingsPanel, ClosingDuringADragStoresTheValue) {
    Open();
    auto& pointer = Velm::InputSystem::Get().Scripted();
    Velm::UI::Slider& slider = *Panel().soundSlider;
    pointer.Press(AtShare(slider, 0.4f));
    Frames(1);
    pointer.Move(AtShare(slider, 0.9f));
    Frames(1);
    const float dragged = slider.Value();
    // The drag started at 0.4, so a value above 0.6 proves that it moved. Without this check an
    // unmoved slider would also match the stored value further down.
    ASSERT_GT(dragged, 0.6f);
    EXPECT_EQ(saves, 0);
    Views().OnShowView(ViewType::DAILY_REWARD_VIEW);
    // ActiveSelf reads the panel's own flag, so the panel itself has been switched off and is not
    // just hidden along with its parent.
    EXPECT_FALSE(Panel().gameObject().ActiveSelf());
    EXPECT_EQ(saves, 1);
    EXPECT_FLOAT_EQ(PlayerDataHandler::GetSoundValue(), dragged);
    // The finger lifts only after the panel has closed. This late release must not store the value
    // a second time, so the count stays at 1.
    pointer.Release(AtShare(slider, 0.9f));
    Frames(2);
    EXPECT_EQ(saves, 1);
}

TEST_F(SettingsPanel, SignOutPlaysNoSoundWhereCloseDoes) {
    Open();
    Velm::AudioSource* sound = SoundManager::Instance->soundSource;
    ASSERT_NE(sound, nullptr);
    // Taken after Open, so clips started before this point do not matter; only the difference
    // counts.
    const int started = sound->ClipsStarted();
    TapOn(*Panel().logoutButtonTrans);
    Frames(2);
    EXPECT_EQ(sound->ClipsStarted(), started);
    TapOn(*Panel().closeButtonTrans);
    Frames(2);
    // Exactly one more clip also shows that this source is the one the buttons play on, which
    // gives the unchanged count after signing out its meaning.
    EXPECT_EQ(sound->ClipsStarted(), started + 1);
    EXPECT_FALSE(Panel().gameObject().ActiveSelf());
}

TEST_F(SettingsPanel, EscapeClosesThePanelAndLeavesHomeOnShow) {
    Open();
    Velm::InputSystem::Get().Scripted().KeyPress(Velm::KeyCode::Escape);
    Frames(3);
    EXPECT_FALSE(Panel().gameObject().ActiveSelf());
    // One key press may close only the panel; the home view behind it must not react to it as
    // well.
    EXPECT_EQ(Views().ActiveViewType(), ViewType::HOME_VIEW);
}

}  // namespace
}  // namespace QuillmoorTest
