// Every coin display of the app follows the balance while its screen shows: changes made by the
// coin manager, its counting steps, and a cloud copy that replaced the whole record.
#include "tests/game_screens/AppFixture.h"

#include <set>

#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"
#include "game/progress/CoinManager.h"
#include "game/screens/DailyRewardViewController.h"
#include "game/screens/EndGameViewController.h"
#include "game/screens/HomeViewController.h"
#include "game/screens/IngameViewController.h"
#include "game/screens/shop/IAPViewController.h"
#include "game/ui/toast/ToastOverlay.h"
#include "host/bridge/OrvexSdkVelm.h"
#include "host/profile/VeskProfile.h"
#include "host/profile/VeskSnapshot.h"

namespace QuillmoorTest {
namespace {

using CoinDisplay = AppFixture;

Velm::UI::Text* CoinTextOf(BaseViewController* screen) {
    if (auto* s = dynamic_cast<HomeViewController*>(screen)) return s->totalCoinsText;
    if (auto* s = dynamic_cast<EndGameViewController*>(screen)) return s->totalCoinsText;
    if (auto* s = dynamic_cast<DailyRewardViewController*>(screen)) return s->totalCoinsText;
    if (auto* s = dynamic_cast<IAPViewController*>(screen)) return s->totalCoinsText;
    if (auto* s = dynamic_cast<IngameViewController*>(screen)) return s->coinText;
    return nullptr;
}

int GainToasts() {
    int n = 0;
    if (ToastOverlay* overlay = ToastOverlay::Instance()) {
        for (const auto& t : overlay->Visible()) n += t->Text.rfind("coin +", 0) == 0;
        for (const auto& t : overlay->Pending()) n += t->Text.rfind("coin +", 0) == 0;
    }
    return n;
}

TEST_F(CoinDisplay, EveryScreensCoinTextFollowsTheBalanceWhileItShows) {
    PlayerData record = PlayerData::CreateFresh(100);
    record.WatchedTutorial = 1;
    PlayerDataHandler::SaveData(record, true, false);
    Start(HOME_SCENE);
    Frames(2);
    CoinManager& coins = *CoinManager::Instance;
    for (ViewType type : {ViewType::HOME_VIEW, ViewType::ENDGAME_VIEW, ViewType::DAILY_REWARD_VIEW, ViewType::IAP_VIEW,
                          ViewType::INGAME_VIEW}) {
        const std::string name(ViewManager::Name(type));
        Views().OnShowView(type);
        Frames(1);
        Velm::UI::Text* text = CoinTextOf(Views().CurrentViewController());
        ASSERT_NE(text, nullptr) << name;
        EXPECT_EQ(text->GetText(), std::to_string(coins.TotalCoins())) << name;

        coins.AddTotalCoins(25, 0);
        EXPECT_EQ(text->GetText(), std::to_string(coins.TotalCoins())) << name << ": a change at once";
        // A rolling removal is shown step by step down to its end.
        const int before = coins.TotalCoins();
        ASSERT_TRUE(coins.RemoveTotalCoins(20, 0.01f));
        std::set<std::string> shown;
        for (int i = 0; i < 30; ++i) {
            Frames(1);
            shown.insert(text->GetText());
        }
        EXPECT_EQ(text->GetText(), std::to_string(before - 20)) << name;
        EXPECT_GT(shown.size(), 2u) << name << ": the counting steps are shown";

        // Closed, the screen's text no longer moves.
        Views().OnShowView(type == ViewType::HOME_VIEW ? ViewType::DAILY_REWARD_VIEW : ViewType::HOME_VIEW);
        const std::string closed = text->GetText();
        coins.AddTotalCoins(5, 0);
        EXPECT_EQ(text->GetText(), closed) << name;
    }
}

// A cloud copy applied while a screen shows puts its balance on the display at once, without a
// count-up or a gain toast; once the coin manager is gone, a copy applied changes only the record.
TEST_F(CoinDisplay, ACloudCopyAppliedRefreshesTheDisplayedBalance) {
    Start();
    ASSERT_TRUE(FramesUntil([&] { return SceneName() == HOME_SCENE && OrvexSDK::VeskProfile::Owner().has_value(); }, 600))
        << "the desktop host signed nobody in";
    Frames(30);
    Velm::UI::Text& text = *Views().HomeViewController()->totalCoinsText;
    ASSERT_EQ(text.GetText(), "500");
    const int toasts = GainToasts();

    PlayerData cloud = PlayerData::CreateFresh(900);
    cloud.HasProgress = true;
    OrvexSDK::VeskSnapshot snapshot;
    snapshot.ApplySnapshot(cloud.ToJsonText());
    EXPECT_EQ(PlayerDataHandler::GetTotalCoin(), 900);
    EXPECT_EQ(text.GetText(), "900");
    Frames(2);
    EXPECT_EQ(text.GetText(), "900");
    EXPECT_EQ(GainToasts(), toasts) << "a copy taking over is not a gain";

    Velm::GameObject::DestroyImmediate(&CoinManager::Instance->gameObject());
    ASSERT_EQ(CoinManager::Instance, nullptr);
    cloud.TotalCoins = 40;
    snapshot.ApplySnapshot(cloud.ToJsonText());
    EXPECT_EQ(PlayerDataHandler::GetTotalCoin(), 40);
    EXPECT_EQ(text.GetText(), "900");
}

}  // namespace
}  // namespace QuillmoorTest
