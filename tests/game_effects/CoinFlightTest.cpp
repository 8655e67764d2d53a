/*
 * Plays the coin effects frame by frame at 60 steps a second and checks where the coins go and
 * what they credit. The first two tests get a coin through Take and run one effect on it directly.
 * The other two start whole payouts with CreateCoinEffectAt and follow the shares into the balance
 * of the coin manager. The fixture collects each share announced by flightLanded, so the landings
 * can be compared with that balance. Nothing moves until the engine is stepped.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/effects/CoinEffectController.h"
#include "game/effects/CoinFlightManager.h"
#include "game/progress/CoinManager.h"
#include "support/CoinFlightLayer.h"
#include "support/PlayerRecordFile.h"

using namespace Quillmoor;
using Velm::Vector2;

namespace {

constexpr double kFrame = 1.0 / 60;
constexpr float kNear = 1e-3f;

bool Near(Vector2 a, Vector2 b) { return std::abs(a.x - b.x) < kNear && std::abs(a.y - b.y) < kNear; }

// A screen-space layer over a 540 x 960 screen (1080 x 1920 layout units) with the coin flights of
// the real template flying to a point at the top right, and the coin manager on a record of 100.
class CoinFlightTest : public ::testing::Test {
protected:
    void SetUp() override {
        Velm::Log::SetStderrLevel(Velm::LogLevel::Error);
        auto& services = Velm::GameObject::Create("Services");
        coins_ = &services.AddComponent<CoinManager>();
        flights_ = &VelmTest::MakeCoinFlightLayer();
        flights_->flightLanded.Connect([this](int share) { landed_.push_back(share); });
        engine_.Step(kFrame);
    }
    void TearDown() override { Velm::Log::SetStderrLevel(Velm::LogLevel::Info); }

    // Switches the coin on itself, because the tests that use it start the effect directly instead
    // of going through CreateCoinEffectAt.
    CoinEffectController& Take(Vector2 at) {
        CoinEffectController* coin = flights_->GetCoinEffectController();
        coin->gameObject().SetActive(true);
        coin->RectTransform()->SetAnchoredPosition(at);
        return *coin;
    }
    static Vector2 At(CoinEffectController& c) { return c.RectTransform()->AnchoredPosition(); }
    // Sums coins, not landings: a flight that carries 2 adds one entry to landed_ but 2 to this
    // total.
    int Landed() const { return std::accumulate(landed_.begin(), landed_.end(), 0); }

    // Declared before engine_, so it is made first and destroyed after it: coins landed during the
    // engine's teardown still find the record in place.
    VelmTest::PlayerRecordFile record_{100};
    std::vector<int> landed_;  // outlives the engine, whose teardown may still land coins
    Velm::Engine engine_{3};
    CoinManager* coins_ = nullptr;
    CoinFlightManager* flights_ = nullptr;
    // Half the layout size less 150 and 230 units, which gives (390, 730), the same point the
    // single-coin test flies to.
    const Vector2 target_{540 - 150, 960 - 230};  // from the layer's centre
};

// Burst, a wait of index × 0.01 s, then the flight; the callback runs once, on arrival.
TEST_F(CoinFlightTest, ACoinBurstsWaitsItsTurnAndFliesHome) {
    for (int index : {0, 29}) {
        CoinEffectController& coin = Take({0, 0});
        int calls = 0;
        const Vector2 first{100, 0}, final{390, 730};
        coin.OnInitCoinRewardEffect(index, first, final, [&calls] { ++calls; });
        EXPECT_TRUE(coin.rewardCashPanel->ActiveSelf());
        EXPECT_FALSE(coin.updateCashPanel->ActiveSelf());
        int frame = 0, framesAtFirst = 0, hidden = -1;
        while (frame < 120 && hidden < 0) {
            // Both checks look at the state before this pass's step, so `frame` is the number of
            // steps since the start. At index 29 the coin should rest for 0.29 s, about 17 frames,
            // and be hidden after 0.79 s, about 47, well inside the limit of 120.
            if (Near(At(coin), first)) ++framesAtFirst;
            if (!coin.gameObject().ActiveSelf()) {
                hidden = frame;
            } else {
                EXPECT_EQ(calls, 0) << "frame " << frame;
            }
            engine_.Step(kFrame);
            ++frame;
        }
        // A coin that was not hidden in time leaves -1 here, which would make the timing check
        // below meaningless.
        ASSERT_GE(hidden, 0);
        // The coin rests at its burst point for its turn, and lands after 0.5 s and its turn.
        EXPECT_NEAR(framesAtFirst * kFrame, 0.01 * index, 1.5 * kFrame) << index;
        EXPECT_NEAR(hidden * kFrame, 0.5 + 0.01 * index, 2.5 * kFrame) << index;
        EXPECT_TRUE(Near(At(coin), final));
        EXPECT_EQ(calls, 1);
        EXPECT_FLOAT_EQ(coin.canvasGroup->Alpha(), 1);
    }
}

TEST_F(CoinFlightTest, AnAmountLabelShowsItsSignOnceAndFadesAsItRises) {
    // Zero goes with the negative amounts and gets a minus. The last case is the smallest int,
    // written as a difference because 2147483648 does not fit in an int; for the same reason its
    // text cannot come from negating the amount as an int.
    const struct {
        int amount;
        const char* text;
    } cases[] = {{50, "+50"}, {0, "-0"}, {-5, "-5"}, {-2147483647 - 1, "-2147483648"}};
    for (const auto& c : cases) {
        CoinEffectController& label = Take({0, 0});
        bool done = false;
        label.OnInitCoinUpdateEffect({0, 200}, c.amount, [&done] { done = true; });
        EXPECT_EQ(label.cashText->GetText(), c.text);
        EXPECT_TRUE(label.updateCashPanel->ActiveSelf());
        EXPECT_FALSE(label.rewardCashPanel->ActiveSelf());
        engine_.RunFrames(14);  // 15 of 30 steps
        EXPECT_NEAR(At(label).y, 100, 1);
        EXPECT_NEAR(label.canvasGroup->Alpha(), 0.5f, 0.02f);
        EXPECT_FALSE(done);
        // 14 and 16 frames make 30, half a second, after which the label has hidden itself and its
        // alpha is back at 1.
        engine_.RunFrames(16);
        EXPECT_TRUE(done);
        EXPECT_FALSE(label.gameObject().ActiveSelf());
        EXPECT_FLOAT_EQ(label.canvasGroup->Alpha(), 1);
    }
}

// 47 coins: 30 flights, the first 17 carrying 2 and the rest 1, credited one by one as they land
// at the target.
TEST_F(CoinFlightTest, APayoutIsSplitOverThirtyFlightsCreditedAsTheyLand) {
    flights_->CreateCoinEffectAt({270, 300}, 47);
    EXPECT_EQ(flights_->FlightsUnderWay(), 30);
    EXPECT_EQ(flights_->listCoinEffect.Size(), 30u);
    // Starts with the 100 of the record. Turns 0.01 s apart are shorter than a frame of about
    // 0.017 s, so two landings can share a frame and show up as one entry. Hence the loose bound
    // of 10 below, while landed_ must hold exactly 30.
    std::vector<int> totals{coins_->TotalCoins()};
    for (int frame = 0; frame < 90; ++frame) {
        engine_.Step(kFrame);
        if (coins_->TotalCoins() != totals.back()) totals.push_back(coins_->TotalCoins());
    }
    EXPECT_EQ(coins_->TotalCoins(), 147);
    EXPECT_GT(totals.size(), 10u) << "the balance rises flight by flight";
    EXPECT_TRUE(std::is_sorted(totals.begin(), totals.end()));
    ASSERT_EQ(landed_.size(), 30u);
    EXPECT_EQ(std::count(landed_.begin(), landed_.end(), 2), 17);
    EXPECT_EQ(flights_->FlightsUnderWay(), 0);
    for (CoinEffectController* coin : flights_->listCoinEffect.Items()) {
        EXPECT_FALSE(coin->gameObject().ActiveSelf());
        EXPECT_TRUE(Near(At(*coin), target_)) << At(*coin).x << "," << At(*coin).y;
    }
    // The next payout reuses the same copies.
    flights_->CreateCoinEffectAt({270, 300}, 3);
    EXPECT_EQ(flights_->listCoinEffect.Size(), 30u);
    flights_->CreateCoinEffectAt({270, 300}, 0);
    flights_->CreateCoinEffectAt({270, 300}, -4);
    // Three coins make three flights of 1. Payouts of 0 and -4 start no flight and leave the
    // balance alone, which ends at 147 + 3.
    EXPECT_EQ(flights_->FlightsUnderWay(), 3);
    engine_.RunFrames(60);
    EXPECT_EQ(coins_->TotalCoins(), 150);
}

// However the flights are cut short, every coin is credited, once.
TEST_F(CoinFlightTest, FlightsSwitchedOffBeforeLandingStillCreditTheirShare) {
    enum class Cut { FinishAll, HideLayer, DestroyLayer };
    // DestroyLayer has to come last, since flights_ points at a destroyed component afterwards.
    // The balance carries over from round to round: 100, 140, 180.
    for (Cut cut : {Cut::FinishAll, Cut::HideLayer, Cut::DestroyLayer}) {
        const int before = coins_->TotalCoins();
        landed_.clear();
        flights_->CreateCoinEffectAt({270, 300}, 40);
        // 33 frames are 0.55 s, and flights arrive from 0.5 s on, so this cuts in while some coins
        // are credited and others are still in the air.
        engine_.RunFrames(33);  // the first few have landed
        ASSERT_GT(Landed(), 0);
        ASSERT_LT(Landed(), 40);
        Velm::GameObject& layer = flights_->gameObject();
        switch (cut) {
            case Cut::FinishAll: flights_->FinishAll(); break;
            case Cut::HideLayer: layer.SetActive(false); break;
            case Cut::DestroyLayer: Velm::GameObject::DestroyImmediate(&layer); break;
        }
        EXPECT_EQ(coins_->TotalCoins(), before + 40) << static_cast<int>(cut);
        EXPECT_EQ(Landed(), 40);
        // Gives a cut flight a further second in which a second credit would show.
        engine_.RunFrames(60);
        EXPECT_EQ(coins_->TotalCoins(), before + 40) << static_cast<int>(cut);
        if (cut == Cut::HideLayer) layer.SetActive(true);
    }
}

}  // namespace
