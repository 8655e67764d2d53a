// The daily reward screen of the running app under a clock the test sets: the cards, the claim
// with its coin flights, the countdown and the calendar's restart, tapped as a player would.
#include "tests/game_screens/AppFixture.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/input/KeyCode.h"
#include "engine/platform/DateTime.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/audio/SoundManager.h"
#include "game/progress/DailyRewardManager.h"
#include "game/screens/DailyRewardItemController.h"
#include "game/screens/DailyRewardViewController.h"
#include "game/screens/HomeViewController.h"
#include "game/screens/IngameViewController.h"

namespace QuillmoorTest {
namespace {

class DailyRewardScreen : public AppFixture {
protected:
    void SetUp() override {
        now_ = *Velm::DateTime::FromLocal(2024, 3, 7, 9, 5, 2);
        Velm::DateTime::SetNowOverride(now_);
        Start(HOME_SCENE);
        Frames(2);
    }
    void TearDown() override {
        Velm::DateTime::SetNowOverride(std::nullopt);
        AppFixture::TearDown();
    }
    void Advance(double hours) {
        now_ = now_.AddHours(hours);
        Velm::DateTime::SetNowOverride(now_);
    }
    DailyRewardViewController& Screen() {
        return *dynamic_cast<DailyRewardViewController*>(Views().ScreenOf(ViewType::DAILY_REWARD_VIEW));
    }
    // Opens the screen with Home's button, as a player does.
    void OpenFromHome() {
        Views().OnShowView(ViewType::HOME_VIEW);
        Frames(60);
        ASSERT_NE(Views().HomeViewController()->dailyRewardButtonTrans, nullptr);
        TapOn(*Views().HomeViewController()->dailyRewardButtonTrans);
        Frames(3);
        ASSERT_EQ(Views().ActiveViewType(), ViewType::DAILY_REWARD_VIEW);
        Seconds(0.8);  // the fade in
    }
    DailyRewardItemController& Card(int i) { return *Screen().listDailyRewardItemController.at(static_cast<std::size_t>(i)); }
    int Days() { return static_cast<int>(Screen().listDailyRewardItemController.size()); }
    void Claim(int i) {
        Velm::UI::RectTransform* button = Velm::UI::RectTransform::Of(*Card(i).claimButton);
        ASSERT_NE(button, nullptr);
        TapOn(*button);
        Frames(2);
    }
    std::string Countdown(int i) { return Card(i).CountdownShown() ? Card(i).countdownText->GetText() : ""; }
    // Which cards carry the claimed mark, the claim button or a countdown: "c", "B", "t", "-".
    std::string States() {
        std::string out;
        for (int i = 0; i < Days(); ++i)
            out += Card(i).Claimed() ? 'c' : Card(i).ClaimButtonShown() ? 'B' : Card(i).CountdownShown() ? 't' : '-';
        return out;
    }
    Velm::DateTime now_;
};

TEST_F(DailyRewardScreen, AClaimPaysItsCoinsInFlightsAndTheNextDayCountsDown) {
    OpenFromHome();
    // The screen's flights are its own: the level screen, which has flights of its own, is still there.
    ASSERT_NE(Screen().coinFlights, nullptr);
    const auto levelScreens = engine.FindObjectsOfType<IngameViewController>(true);
    ASSERT_EQ(levelScreens.size(), 1u);
    ASSERT_NE(levelScreens[0]->coinFlights, nullptr);
    EXPECT_NE(levelScreens[0]->coinFlights, Screen().coinFlights);
    const int days = Days();
    ASSERT_EQ(days, static_cast<int>(DailyRewardManager::Instance->DailyRewardConfigurations().size()));
    ASSERT_GE(days, 2);
    EXPECT_EQ(Card(0).rewardDayTxt->GetText(), "DAY 1");
    EXPECT_EQ(Card(days - 1).rewardDayTxt->GetText(), "DAY " + std::to_string(days));
    EXPECT_EQ(States(), "B" + std::string(static_cast<std::size_t>(days - 1), '-'));

    ASSERT_EQ(DailyRewardManager::Instance->GetCoinAmountOfCurrentDailyReward(), 50);
    const int before = PlayerDataHandler::GetTotalCoin();
    const Velm::AudioSource& effects = *SoundManager::Instance->soundSource;
    const int soundsBefore = effects.ClipsStarted();
    Claim(0);
    EXPECT_EQ(Screen().FlightsUnderWay(), 30);
    EXPECT_EQ(States().substr(0, 3), "ct-");
    EXPECT_FALSE(Card(0).ClaimButtonShown());
    Advance(1.0 / 3600);
    Frames(1);
    EXPECT_EQ(Countdown(1), "23:59:59");
    EXPECT_LT(PlayerDataHandler::GetTotalCoin(), before + 50);
    ASSERT_TRUE(FramesUntil([&] { return Screen().FlightsUnderWay() == 0; }, 300));
    EXPECT_EQ(PlayerDataHandler::GetTotalCoin(), before + 50);
    EXPECT_EQ(Screen().totalCoinsText->GetText(), std::to_string(before + 50));
    // Every landing is heard, the last one still sounding, and no effect channel ran out.
    EXPECT_GE(effects.ClipsStarted() - soundsBefore, 30);
    EXPECT_GT(effects.OneShotsPlaying(), 0);
    EXPECT_FALSE(Logged("every effect channel is taken", Velm::LogLevel::Warning));

    // Ten hours later, reopened: 14 hours to go, and no extra cards.
    Screen().OnClickCloseButton();
    Frames(2);
    Advance(10);
    OpenFromHome();
    EXPECT_EQ(Days(), days);
    const std::string left = Countdown(1);
    EXPECT_TRUE(left == "14:0:0" || left.rfind("13:59:", 0) == 0) << left;
    // Tapping where DAY 2's button would be claims nothing before its time.
    Screen().ClaimFrom(Card(1));
    EXPECT_EQ(PlayerDataHandler::GetCurrentRewardIndex(), 1);
}

TEST_F(DailyRewardScreen, AStaleButtonClaimsNothingAndTheCalendarRestartsADayAfterItsLastDay) {
    OpenFromHome();
    const int days = Days();
    for (int i = 0; i < days; ++i) {
        ASSERT_EQ(Card(i).ClaimButtonShown(), true) << i;
        Claim(i);
        // The claimed card's own handler, called again, pays nothing more.
        EXPECT_FALSE(Screen().ClaimFrom(Card(i)));
        EXPECT_EQ(PlayerDataHandler::GetCurrentRewardIndex(), i + 1);
        ASSERT_TRUE(FramesUntil([&] { return Screen().FlightsUnderWay() == 0; }, 300));
        if (i + 1 == days) break;
        Advance(24);
        Frames(1);
    }
    // Every day claimed, the last a moment ago: nothing to claim and no countdown.
    Frames(2);
    EXPECT_EQ(States(), std::string(static_cast<std::size_t>(days), 'c'));
    Advance(24);
    Frames(2);
    EXPECT_EQ(PlayerDataHandler::GetCurrentRewardIndex(), 0);
    EXPECT_EQ(States(), "B" + std::string(static_cast<std::size_t>(days - 1), '-'));
}

TEST_F(DailyRewardScreen, CoinsInTheAirWhenTheScreenClosesAreCredited) {
    OpenFromHome();
    const int before = PlayerDataHandler::GetTotalCoin();
    Claim(0);
    ASSERT_GT(Screen().FlightsUnderWay(), 0);
    // Escape goes back home, as the close button does.
    Velm::InputSystem::Get().Scripted().KeyPress(Velm::KeyCode::Escape);
    Frames(3);
    EXPECT_EQ(Views().ActiveViewType(), ViewType::HOME_VIEW);
    EXPECT_EQ(PlayerDataHandler::GetTotalCoin(), before + 50);
}

TEST_F(DailyRewardScreen, ADamagedClaimTimeMakesTheDayClaimableOnceWithOneWarning) {
    PlayerDataHandler::UpdateTimeOfLastReward("2024:3:x:9:5:2");
    PlayerDataHandler::UpdateCurrentRewardIndex(2);
    OpenFromHome();
    Frames(30);
    EXPECT_EQ(CountLogged("cannot be read"), 1);
    EXPECT_EQ(States().substr(0, 4), "ccB-");
    Claim(2);
    EXPECT_EQ(PlayerDataHandler::GetCurrentRewardIndex(), 3);
    EXPECT_FALSE(Screen().ClaimFrom(Card(3)));
    EXPECT_EQ(States().substr(0, 4), "ccct");
}

}  // namespace
}  // namespace QuillmoorTest
