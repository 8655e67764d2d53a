#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "game/progress/CoinManager.h"
#include "game/progress/PlayerDataHandler.h"
#include "game/ui/toast/ToastOverlay.h"
#include "support/FileWriteFailures.h"
#include "support/PlayerRecordFile.h"

using namespace Quillmoor;

namespace {

constexpr double kFrame = 1.0 / 60;

// The coin manager over a real player record of 100 coins; every announced total is kept.
class CoinManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        coins_ = &Velm::GameObject::Create("Services").AddComponent<CoinManager>();
        coins_->TotalCoinChanged.Connect([this](int total) { announced_.push_back(total); });
        engine_.Step(kFrame);
    }
    void Seconds(double s) { engine_.RunFrames(static_cast<int>(s / kFrame + 0.5), kFrame); }
    // The texts of the coin gain toasts, shown or waiting.
    static std::vector<std::string> CoinToasts() {
        std::vector<std::string> texts;
        if (ToastOverlay* overlay = ToastOverlay::Instance())
            for (const auto* list : {&overlay->Visible(), &overlay->Pending()})
                for (const auto& toast : *list)
                    if (toast->Options.MergeKey == CoinManager::COIN_TOAST_KEY) texts.push_back(toast->Text);
        return texts;
    }
    static int Stored() { return PlayerDataHandler::Load().TotalCoins; }

    VelmTest::PlayerRecordFile record_{100};
    std::vector<int> announced_;
    Velm::Engine engine_;
    CoinManager* coins_ = nullptr;
};

TEST_F(CoinManagerTest, AChangeWithoutDelayIsStoredAndAnnouncedAtOnce) {
    bool done = false;
    coins_->AddTotalCoins(10, 0, [&done] { done = true; });
    EXPECT_TRUE(done);
    EXPECT_EQ(Stored(), 110);
    EXPECT_EQ(announced_, std::vector<int>{110});
    EXPECT_EQ(CoinToasts(), std::vector<std::string>{"coin +10"});
    coins_->AddTotalCoins(5, 0);  // close behind: the same toast counts on
    EXPECT_EQ(CoinToasts(), std::vector<std::string>{"coin +15"});
    EXPECT_TRUE(coins_->RemoveTotalCoins(115, 0));
    EXPECT_EQ(Stored(), 0);
    EXPECT_EQ(CoinToasts(), std::vector<std::string>{"coin +15"}) << "a removal shows no toast";
}

TEST_F(CoinManagerTest, ARollingRemovalWaitsThenCountsDownToItsEnd) {
    bool done = false;
    ASSERT_TRUE(coins_->RemoveTotalCoins(50, 0.2f, [&done] { done = true; }));
    Seconds(0.18);
    EXPECT_EQ(Stored(), 100);
    EXPECT_TRUE(announced_.empty());
    Seconds(0.3);
    EXPECT_EQ(Stored(), 50);
    EXPECT_TRUE(done);
    ASSERT_GE(announced_.size(), 5u) << "the display counts through values between";
    for (std::size_t i = 1; i < announced_.size(); ++i) EXPECT_LT(announced_[i], announced_[i - 1]);
    EXPECT_EQ(announced_.back(), 50);
    EXPECT_FALSE(coins_->Rolling());
    EXPECT_TRUE(CoinToasts().empty());
}

// Each change adds only its own difference to whatever the balance is, so overlaps end at the sum.
TEST_F(CoinManagerTest, OverlappingChangesEndAtTheirSum) {
    ASSERT_TRUE(coins_->RemoveTotalCoins(50, 0.05f));
    Seconds(0.15);
    coins_->AddTotalCoins(30, 0.01f);  // a second roll in the middle of the first
    Seconds(0.05);
    coins_->AddTotalCoins(7, 0);  // and a direct change
    Seconds(0.5);
    EXPECT_EQ(Stored(), 87);
    EXPECT_EQ(coins_->TotalCoins(), 87);
}

// The stored balance moves only as the removal rolls; a second purchase must not count the coins
// the first is still taking.
TEST_F(CoinManagerTest, ASecondPurchaseInTheRollingWindowIsRefusedWhenBothDoNotFit) {
    ASSERT_TRUE(coins_->RemoveTotalCoins(60, 0.1f));
    Seconds(0.05);
    EXPECT_EQ(Stored(), 100);
    EXPECT_EQ(coins_->AvailableCoins(), 40);
    EXPECT_FALSE(coins_->CanAfford(41));
    bool called = false;
    EXPECT_FALSE(coins_->RemoveTotalCoins(60, 0.1f, [&called] { called = true; }));
    EXPECT_TRUE(coins_->RemoveTotalCoins(40, 0.1f));
    Seconds(0.5);
    EXPECT_EQ(Stored(), 0);
    EXPECT_FALSE(called);
}

// Steps that could not be saved are made good by the next ones: the change still ends at its sum.
TEST_F(CoinManagerTest, ARollingChangeOutlastsRefusedWrites) {
    coins_->AddTotalCoins(50, 0.01f);
    Seconds(0.05);
    {
        VelmTest::FullDisk full;
        ASSERT_TRUE(full.Active());
        Seconds(0.1);
        EXPECT_LT(Stored(), 150);
    }
    Seconds(0.3);
    EXPECT_EQ(Stored(), 150);
    EXPECT_EQ(coins_->TotalCoins(), 150);
    EXPECT_FALSE(coins_->Rolling());
}

TEST_F(CoinManagerTest, BalancesStayWithinZeroAndTheLargestInt) {
    PlayerDataHandler::UpdateTotalCoin(2147483600);
    coins_->AddTotalCoins(1000, 0);
    EXPECT_EQ(Stored(), 2147483647);
    coins_->AddTotalCoins(2147483647, 0.05f);
    Seconds(0.4);
    EXPECT_EQ(Stored(), 2147483647);
    coins_->AddTotalCoins(-2147483647 - 1, 0);
    EXPECT_EQ(Stored(), 0);
}

// What is still rolling is applied at once when the app is paused and when the manager goes away.
TEST_F(CoinManagerTest, PauseAndShutdownApplyWhatIsStillRolling) {
    enum class Event { Pause, Hide, Destroy };
    for (Event event : {Event::Pause, Event::Hide, Event::Destroy}) {
        const int before = Stored();
        int calls = 0;
        ASSERT_TRUE(coins_->RemoveTotalCoins(20, 0.2f, [&calls] { ++calls; }));
        coins_->AddTotalCoins(45, 0.05f, [&calls] { ++calls; });
        Seconds(0.1);
        switch (event) {
            case Event::Pause: engine_.SetPaused(true); break;
            case Event::Hide: coins_->gameObject().SetActive(false); break;
            case Event::Destroy: Velm::GameObject::DestroyImmediate(&coins_->gameObject()); break;
        }
        EXPECT_EQ(Stored(), before + 25) << static_cast<int>(event);
        EXPECT_EQ(calls, 2);
        Seconds(0.5);
        EXPECT_EQ(Stored(), before + 25) << static_cast<int>(event);
        if (event == Event::Pause) engine_.SetPaused(false);
        if (event == Event::Hide) coins_->gameObject().SetActive(true);
    }
    EXPECT_EQ(CoinManager::Instance, nullptr);
}

TEST_F(CoinManagerTest, GainsReadAsCoinPlusTheAmount) {
    EXPECT_EQ(CoinManager::FormatCoinGain(25), "coin +25");
    EXPECT_EQ(CoinManager::FormatCoinGain(4294967296), "coin +4294967296");
}

}  // namespace
