/*
 * Runs the customer side of a level headless and checks who gets a served food, what is reserved
 * for the queue, when customers pay and leave, and how the countdown ends a level. The fixture
 * builds a fresh scene from a list of orders, steps the engine until the session is playing, and
 * then drives the customer manager directly in place of a tray. Payouts are collected from the
 * session's coin signal, so tests can check their order, place and amount. Time moves only when a
 * test steps the engine, which makes frame counts stand for exact durations. Two further tests use
 * a bare customer object to check its idle animation and its looks.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/templates/customers/CustomerLayout.h"
#include "app/templates/customers/Customers.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextMesh.h"
#include "engine/render/Texture.h"
#include "game/customers/CustomerController.h"
#include "game/customers/CustomerManager.h"
#include "game/customers/FoodItemController.h"
#include "game/pools/PoolManager.h"
#include "game/rules/IngameManager.h"
#include "game/rules/LevelData.h"

using namespace Quillmoor;
using Velm::GameObject;
using Velm::Vector3;

namespace {

constexpr double kFrame = 1.0 / 60;

// One customer's order in short form. Foods stay in the order given, which matters when the same
// food is named twice.
struct Order {
    std::vector<std::pair<FoodType, int>> foods;
    float timeLimit = 60;
    int reward = 20;
};

// The level's own 600 seconds far exceed the customers' limits of about 60, so in these tests a
// level lost to time is lost through a customer's countdown.
std::shared_ptr<LevelData> Level(const std::vector<Order>& orders) {
    auto level = std::make_shared<LevelData>();
    level->name = "Level_1";
    level->gridData.InitializeGrid(6, 8);
    level->totalLevelTime = 600;
    for (const Order& order : orders) {
        CustomerData customer;
        for (const auto& [food, amount] : order.foods) customer.AddFoodRequirement(food, amount);
        customer.timeLimit = order.timeLimit;
        customer.questCompletionReward = order.reward;
        level->customers.push_back(customer);
    }
    return level;
}

// The customers' part of the game scene, built headless with the app's own builder: the pools, the
// customer manager with its points and templates, and the session playing a test level.
class CustomersTest : public ::testing::Test {
protected:
    struct Options {
        double frameSeconds = kFrame;
        bool onePosition = false;
    };

    // Can be called several times in one test: the previous scene is destroyed first and its
    // payouts are forgotten. The positions, the manager link and the level must all be set before
    // the first step, because the session starts in it. The ASSERT at the end leaves only this
    // function, so a calling test goes on after it fails.
    void Play(const std::vector<Order>& orders, Options options) {
        if (root_) GameObject::DestroyImmediate(root_);
        payouts_.clear();
        frame_ = options.frameSeconds;
        root_ = &GameObject::Create("Ingame");
        pools_ = &GameObject::Create("PoolManager", &root_->transform()).AddComponent<PoolManager>();
        customers_ = &BuildCustomers(*pools_, &root_->transform());
        // Cleared before the session starts, so that customers are placed at the first position
        // alone and all others queue.
        if (options.onePosition) customers_->customerSecondPos = nullptr;
        session_ = &GameObject::Create("IngameManager", &root_->transform()).AddComponent<IngameManager>();
        session_->customerManager = customers_;
        session_->testLevelData = Level(orders);
        session_->coinEffectRequested.Connect([this](Vector3 at, int amount) { payouts_.push_back({at, amount}); });
        engine_.Step(frame_);  // the session's start
        // The session hands its level to the customers; a scene without that link gets it here.
        if (customers_->PresentCustomers().empty() && customers_->PendingCustomerCount() == 0)
            customers_->OnInit(*session_->currentLevelData);
        ASSERT_TRUE(Until([&] { return Playing(); }));
    }
    // A separate overload instead of a default argument: GCC and Clang reject Options{} there,
    // because its member initializers are not usable until the enclosing class is complete.
    void Play(const std::vector<Order>& orders) { Play(orders, Options{}); }

    bool Playing() const { return session_->IngameState == IngameState::Ingame_Playing; }
    // The default limit of 3000 frames is 50 seconds at 60 frames per second, so a wait that fails
    // gives up before a 60-second customer runs out of time.
    bool Until(const std::function<bool()>& predicate, int maxFrames = 3000) {
        return engine_.RunUntil(predicate, maxFrames, frame_);
    }
    void Frames(int count) { engine_.RunFrames(count, frame_); }

    // The occupant changes as customers leave and the next ones step in, and may be null, so a
    // test that follows one customer keeps the pointer from before.
    CustomerController* First() const { return customers_->CustomerAt(customers_->customerFirstPos); }
    CustomerController* Second() const { return customers_->CustomerAt(customers_->customerSecondPos); }
    // Writes the entries in order as current/required, for example "1/1 0/2", so that one string
    // comparison covers the whole order.
    static std::string Progress(const CustomerController& c) {
        std::string text;
        for (const FoodItemController* item : c.ListFoodItem())
            text += (text.empty() ? "" : " ") + std::to_string(item->CurrentAmount()) + "/" +
                    std::to_string(item->RequiredFoodAmount());
        return text;
    }
    // Feeds triples of a food the way the tray does.
    void Serve(FoodType food, int n = 1) {
        // The result is ignored here; tests that care whether a triple was accepted call
        // TryServeOrReserveFood themselves.
        for (int i = 0; i < n; ++i) customers_->TryServeOrReserveFood(food);
    }
    static bool Arrived(const CustomerController* c) { return c && !c->IsEntering(); }

    Velm::Engine engine_{7};
    double frame_ = kFrame;
    GameObject* root_ = nullptr;
    PoolManager* pools_ = nullptr;
    CustomerManager* customers_ = nullptr;
    IngameManager* session_ = nullptr;
    // Position and amount of each coin effect the session asked for, in the order of the requests.
    std::vector<std::pair<Vector3, int>> payouts_;
};

TEST_F(CustomersTest, TripleGoesToTheCustomerClosestToCompletionAndTiesToTheFirstPosition) {
    struct Case {
        const char* name;
        Order first, second;
        std::vector<FoodType> before;  // served first, to set the progress
        bool toFirst;
    };
    using F = FoodType;
    // Progress is counted in units over the whole order. In the first case the cherry gives the
    // first customer 1 of 4 and the bananas give the second 3 of 4, so the apple goes to the
    // second. The foods served beforehand are each wanted by one customer only, which makes the
    // starting progress certain.
    const Case cases[] = {
        {"1/4 against 3/4", {{{F::Cherry, 1}, {F::Apple, 3}}}, {{{F::Banana, 3}, {F::Apple, 1}}},
         {F::Cherry, F::Banana, F::Banana, F::Banana}, false},
        {"3/4 against 1/4", {{{F::Banana, 3}, {F::Apple, 1}}}, {{{F::Cherry, 1}, {F::Apple, 3}}},
         {F::Cherry, F::Banana, F::Banana, F::Banana}, true},
        {"0/2 against 0/2", {{{F::Apple, 2}}}, {{{F::Apple, 2}}}, {}, true},
        {"1/2 against 1/2", {{{F::Cherry, 1}, {F::Apple, 1}}}, {{{F::Banana, 1}, {F::Apple, 1}}},
         {F::Cherry, F::Banana}, true},
    };
    for (const Case& c : cases) {
        Play({c.first, c.second});
        for (FoodType food : c.before) Serve(food);
        CustomerController* expected = c.toFirst ? First() : Second();
        ASSERT_NE(expected, nullptr) << c.name;
        // The queries come before the serve, since serving changes the progress on which the
        // choice rests.
        EXPECT_EQ(customers_->GetCustomerForFood(F::Apple), expected) << c.name;
        // After the preparation, apples are the only food either customer still lacks.
        EXPECT_EQ(customers_->GetMostUrgentNeededFoodType(), F::Apple) << c.name;
        EXPECT_EQ(customers_->GetCustomerPositionForFood(F::Apple), expected->GetFoodItemPosition(F::Apple)) << c.name;
        const std::string before = Progress(*expected);
        EXPECT_TRUE(customers_->TryServeOrReserveFood(F::Apple));
        EXPECT_NE(Progress(*expected), before) << c.name;

        // Nobody present or queued needs grapes: no flight, no reservation.
        EXPECT_EQ(customers_->GetCustomerPositionForFood(F::Grapes), Vector3(0, 0, 0));
        EXPECT_FALSE(customers_->TryServeOrReserveFood(F::Grapes));
        EXPECT_EQ(customers_->ReservedFoodCount(F::Grapes), 0);
    }
}

TEST_F(CustomersTest, OrderNamingAFoodTwiceFillsItsFirstEntryFirst) {
    Play({{{{FoodType::Apple, 1}, {FoodType::Apple, 2}}}});
    CustomerController* c = First();
    ASSERT_NE(c, nullptr);
    const Vector3 firstEntry = c->ListFoodItem()[0]->GetWorldPosition();
    const Vector3 secondEntry = c->ListFoodItem()[1]->GetWorldPosition();
    EXPECT_NE(firstEntry, secondEntry);
    // The target position follows the entry that will take the next unit: it is the first entry
    // until that is full at 1/1, then the second.
    EXPECT_EQ(customers_->GetCustomerPositionForFood(FoodType::Apple), firstEntry);
    Serve(FoodType::Apple);
    EXPECT_EQ(Progress(*c), "1/1 0/2");
    EXPECT_EQ(customers_->GetCustomerPositionForFood(FoodType::Apple), secondEntry);
    Serve(FoodType::Apple);
    EXPECT_EQ(Progress(*c), "1/1 1/2");
    EXPECT_EQ(c->ListFoodItem()[1]->amountText->Text(), "1/2");
    // Units are counted, not entries: 2 of 3 units give 2/3, whereas averaging the entries 1/1 and
    // 1/2 would give 3/4.
    EXPECT_FLOAT_EQ(c->CheckQuestProgress(), 2.0f / 3.0f);
}

TEST_F(CustomersTest, TriplesForQueuedCustomersAreReservedAndHandedOverOnArrival) {
    // The first two orders take the two positions and the last two wait in the queue.
    Play({{{{FoodType::Apple, 1}}}, {{{FoodType::Apple, 1}}},
          {{{FoodType::Banana, 2}, {FoodType::Cherry, 1}}}, {{{FoodType::Banana, 1}, {FoodType::Cherry, 1}}}});
    ASSERT_TRUE(Until([&] { return Arrived(First()) && Arrived(Second()); }));
    // The customers present want only apples. A food needed only by the queue has no place to fly
    // to, which the zero vector stands for, yet it can still be reserved.
    EXPECT_EQ(customers_->GetCustomerPositionForFood(FoodType::Banana), Vector3(0, 0, 0));
    std::vector<bool> taken;
    // The queued orders need 2 + 1 = 3 bananas, so three triples are reserved and the fourth is
    // refused.
    for (int i = 0; i < 4; ++i) taken.push_back(customers_->TryServeOrReserveFood(FoodType::Banana));
    EXPECT_EQ(taken, (std::vector<bool>{true, true, true, false}));
    EXPECT_EQ(customers_->ReservedFoodCount(FoodType::Banana), 3);

    // The first customer is served and walks off; the next one steps in and gets its two units at
    // once, one entry bounce each, while the third reserved unit waits for the customer after it.
    CustomerController* leaving = First();
    // Both customers present stand at 0/1 apples, so the tie rule sends this one to the first
    // position.
    Serve(FoodType::Apple);
    EXPECT_TRUE(leaving->IsQuestCompleted());
    ASSERT_TRUE(Until([&] { return First() != leaving && First() != nullptr; }));
    CustomerController* next = First();
    EXPECT_EQ(Progress(*next), "2/2 0/1");
    EXPECT_TRUE(next->IsEntering());
    EXPECT_EQ(customers_->ReservedFoodCount(FoodType::Banana), 1);
    EXPECT_EQ(customers_->PendingCustomerCount(), 1u);
    // The served customer walks off while the next one walks in.
    EXPECT_TRUE(leaving->gameObject().ActiveSelf());
    // One second is enough for both walks: the served customer is then hidden and the next one
    // stands at its position.
    Frames(60);
    EXPECT_FALSE(leaving->gameObject().ActiveSelf());
    EXPECT_EQ(next->transform().Position(), customers_->customerFirstPos->Position());
    const FoodItemController* bananas = next->ListFoodItem()[0];
    EXPECT_EQ(bananas->transform().LocalScale(), Vector3(1, 1, 1)) << "two bounces must not leave it enlarged";
    // A filled entry shows its mark instead of the amount, while the unfilled cherry entry still
    // shows 0/1.
    EXPECT_FALSE(bananas->amountText->gameObject().ActiveSelf());
    ASSERT_NE(bananas->markedImage, nullptr);
    EXPECT_TRUE(bananas->markedImage->gameObject().ActiveSelf());
    EXPECT_EQ(next->ListFoodItem()[1]->amountText->Text(), "0/1");
}

// One serving position: a completed customer pays, waves and walks off, the next one steps in,
// and the level is won when the last one starts to walk off, not when it is served.
TEST_F(CustomersTest, ServedCustomersPayAndLeaveAndTheLastOneLeavingWinsTheLevel) {
    Play({{{{FoodType::Apple, 1}}, 60, 30}, {{{FoodType::Banana, 1}}, 60, 40}}, {.onePosition = true});
    ASSERT_EQ(customers_->SpawnPositions().size(), 1u);
    CustomerController* first = First();
    EXPECT_EQ(customers_->PendingCustomerCount(), 1u);
    EXPECT_TRUE(customers_->TryServeOrReserveFood(FoodType::Banana));  // reserved for the queued one
    // Serving waits for the arrival because a customer completed on its way in does not pay until
    // it gets there. Here the payout has to follow the serve without another frame.
    ASSERT_TRUE(Until([&] { return Arrived(first); }));
    Serve(FoodType::Apple);
    ASSERT_EQ(payouts_.size(), 1u);
    EXPECT_EQ(payouts_[0].second, 30);
    EXPECT_EQ(payouts_[0].first, customers_->customerFirstPos->Position());

    // The second customer is placed at the entry point when the first starts to walk off, and
    // completes on its way in from the reserved unit; it pays only once it has arrived.
    ASSERT_TRUE(Until([&] { return First() && First() != first; }));
    CustomerController* second = First();
    EXPECT_TRUE(second->IsQuestCompleted());
    EXPECT_TRUE(second->IsEntering());
    EXPECT_EQ(payouts_.size(), 1u);
    ASSERT_TRUE(Until([&] { return payouts_.size() == 2; }));
    EXPECT_FALSE(second->IsEntering());
    EXPECT_EQ(payouts_[1].second, 40);
    EXPECT_EQ(payouts_[1].first, customers_->customerFirstPos->Position());
    EXPECT_TRUE(Playing()) << "served, but still waving";

    ASSERT_TRUE(Until([&] { return !Playing(); }));
    EXPECT_EQ(session_->IngameState, IngameState::Ingame_CompleteLevel);
    EXPECT_TRUE(second->gameObject().ActiveSelf()) << "the win comes as it starts to walk off";
    // The level is already won while the customer is still short of the exit; its object is hidden
    // only after the walk.
    EXPECT_NE(second->transform().Position(), customers_->customerExitPos->Position());
    ASSERT_TRUE(Until([&] { return !second->gameObject().ActiveSelf(); }));
    // Once the last customer is gone, no pooled food item may be left showing.
    for (const FoodItemController* item : pools_->listFoodItemController.Items())
        EXPECT_FALSE(item->gameObject().ActiveSelf());
}

// Quarter-second frames make the halves visible: the countdown rounds halves to the even number.
TEST_F(CustomersTest, CountdownShowsRoundedSecondsAndLosesTheLevelWhenItRunsOut) {
    // Steps of 0.25 and a start of 60.25 are exact in binary, so the float keys below are hit
    // exactly. Of the halves, 59.5 shows 60 and 58.5 shows 58, both the even neighbour.
    Play({{{{FoodType::Apple, 1}}, 60.25f}}, {.frameSeconds = 0.25});
    CustomerController* c = First();
    ASSERT_NE(c, nullptr);
    std::map<float, std::string> shown;
    // The text is recorded before the state is tested, so the frame that ends the level is
    // included and 0 can be looked up. The 400 frames allow 100 seconds, more than the 60.25
    // needed.
    ASSERT_TRUE(Until([&] {
        shown[c->RemainingTime()] = c->timeText->Text();
        return !Playing();
    }, 400));
    EXPECT_EQ(shown.at(59.75f), "60");
    EXPECT_EQ(shown.at(59.5f), "60");
    EXPECT_EQ(shown.at(59.25f), "59");
    EXPECT_EQ(shown.at(58.5f), "58");
    EXPECT_EQ(shown.at(0.0f), "0");
    EXPECT_EQ(session_->IngameState, IngameState::Ingame_GameOver);
    // The customer stays at the counter, frozen.
    const Vector3 at = c->transform().Position();
    const auto frame = c->customerSpriteRenderer->GetSprite();
    // At a quarter of a second each, these 40 frames are ten seconds in which position, sprite and
    // text must not change.
    Frames(40);
    EXPECT_EQ(c->transform().Position(), at);
    EXPECT_EQ(c->customerSpriteRenderer->GetSprite(), frame);
    EXPECT_EQ(c->timeText->Text(), "0");

    // The first end wins: serving the order now pays and the customer leaves, but the level stays lost.
    Serve(FoodType::Apple);
    ASSERT_TRUE(Until([&] { return !c->gameObject().ActiveSelf(); }));
    EXPECT_EQ(session_->IngameState, IngameState::Ingame_GameOver);
}

TEST_F(CustomersTest, CountdownOfSixtySecondsShowsSixtyAtOnceAndStandsStillOnceTheLevelEnds) {
    Play({{{{FoodType::Apple, 1}}, 60}, {{{FoodType::Banana, 1}}, 60}});
    EXPECT_EQ(First()->timeText->Text(), "60");
    // After 90 frames, or 1.5 seconds, about 58.5 seconds are left, which rounds to 58.
    Frames(90);
    EXPECT_EQ(First()->timeText->Text(), "58");
    session_->HandleGameOver();
    // Compared exactly afterwards: two more seconds of frames must not take anything off the
    // remaining time.
    const float left = Second()->RemainingTime();
    Frames(120);
    EXPECT_EQ(Second()->RemainingTime(), left);
}

// A customer object on its own, with four distinct idle frames in every look.
TEST(CustomerAnimation, IdleLookPlaysForwardAndBackThenPausesFiveToElevenSeconds) {
    Velm::Engine engine(11);
    auto& object = GameObject::Create("Customer");
    auto& customer = object.AddComponent<CustomerController>();
    customer.customerSpriteRenderer = &GameObject::Create("Body", &object.transform()).AddComponent<Velm::SpriteRenderer>();
    CustomerController::SpriteSet frames;
    const std::uint8_t pixel[4] = {255, 255, 255, 255};
    // The pictures are identical; the frames are told apart because each is a Sprite of its own.
    // All six looks share them, so the expected cycle does not depend on which look is drawn.
    for (int i = 0; i < 4; ++i) frames.push_back(Velm::Sprite::Create(Velm::Texture::FromPixels(1, 1, pixel)));
    for (auto* set : {&customer.idleSet1, &customer.idleSet2, &customer.idleSet3, &customer.idleSet4,
                      &customer.idleSet5, &customer.idleSet6})
        *set = frames;
    customer.SelectRandomAnimationSet();
    customer.StartSequence(customer.CRPlayIdleAnimation());

    // Runs of the frame shown, with how many frames each lasted.
    std::vector<std::pair<int, int>> runs;
    // Thirty seconds hold two full rounds even when each pause takes the longest 11 seconds.
    for (int f = 0; f < 60 * 30; ++f) {
        // Stays -1 if the renderer shows none of the four frames, which would then appear in the
        // cycle and fail the comparison.
        int shown = -1;
        for (int i = 0; i < 4; ++i)
            if (customer.customerSpriteRenderer->GetSprite() == frames[static_cast<std::size_t>(i)]) shown = i;
        if (runs.empty() || runs.back().first != shown)
            runs.push_back({shown, 1});
        else
            ++runs.back().second;
        engine.Step(kFrame);
    }
    // Two rounds make twelve runs. A thirteenth is needed because only then has the twelfth ended,
    // so that its length can be compared with the sixth.
    ASSERT_GE(runs.size(), 13u);
    std::vector<int> cycle;
    for (std::size_t i = 0; i < 12; ++i) cycle.push_back(runs[i].first);
    EXPECT_EQ(cycle, (std::vector<int>{0, 1, 2, 3, 2, 1, 0, 1, 2, 3, 2, 1}));
    // The pause keeps frame 1 and lasts the same for every round of one sequence.
    const double pause = runs[5].second * kFrame;
    EXPECT_GE(pause, 5.0);
    // The run is the returning frame 1 together with the pause, measured in whole frames, so the
    // bound leaves a little room above 11 seconds.
    EXPECT_LE(pause, 11.1);
    EXPECT_NEAR(runs[5].second, runs[11].second, 1);
}

TEST(CustomerAnimation, EachLookSetsItsFramesAndSex) {
    Velm::Engine engine(3);
    auto& customer = GameObject::Create("Customer").AddComponent<CustomerController>();
    // The three tables are indexed by LookIndex, so their order must match the numbering of the
    // looks.
    const CustomerController::SpriteSet* idle[6] = {&customer.idleSet1, &customer.idleSet2, &customer.idleSet3,
                                                    &customer.idleSet4, &customer.idleSet5, &customer.idleSet6};
    const CustomerController::SpriteSet* waving[6] = {&customer.wavingSet1, &customer.wavingSet2,
                                                      &customer.wavingSet3, &customer.wavingSet4,
                                                      &customer.wavingSet5, &customer.wavingSet6};
    const CustomerSex sex[6] = {CustomerSex::Female, CustomerSex::Male, CustomerSex::Female,
                                CustomerSex::Male,   CustomerSex::Male, CustomerSex::Female};
    std::set<int> seen;
    // If the six looks are equally likely, 200 draws miss one of them with a chance far below one
    // in a billion.
    for (int i = 0; i < 200; ++i) {
        customer.SelectRandomAnimationSet();
        const int look = customer.LookIndex();
        ASSERT_GE(look, 0);
        ASSERT_LT(look, 6);
        seen.insert(look);
        // Addresses are compared, not contents: no frames are assigned in this test, so the
        // contents could not tell the sets apart.
        EXPECT_EQ(customer.IdleSprites(), idle[look]);
        EXPECT_EQ(customer.WavingSprites(), waving[look]);
        EXPECT_EQ(customer.GetCustomerSex(), sex[look]);
    }
    EXPECT_EQ(seen.size(), 6u);
}

}  // namespace
