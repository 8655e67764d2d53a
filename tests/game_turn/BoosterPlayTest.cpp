#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "TurnFixture.h"
#include "engine/input/KeyCode.h"
#include "engine/render/TextMesh.h"
#include "game/customers/CustomerController.h"
#include "game/customers/CustomerManager.h"
#include "game/rules/turn/BoosterManager.h"
#include "game/ui/status/BoosterKeysController.h"

using namespace TurnTest;

namespace {

using Rows = std::vector<std::vector<std::string>>;

constexpr std::array<PowerUpType, 5> kAll{PowerUpType::Swap, PowerUpType::Hammer, PowerUpType::Cooler, PowerUpType::Disruptor,
                                          PowerUpType::Basket};

BoosterManager& Boosters() { return *BoosterManager::Instance; }

std::array<int, 5> Stocks() {
    std::array<int, 5> stocks{};
    for (std::size_t i = 0; i < kAll.size(); ++i) stocks[i] = BoosterManager::Stock(kAll[i]);
    return stocks;
}

// The stocks with one taken from `used`.
std::array<int, 5> LessOne(std::array<int, 5> stocks, PowerUpType used) {
    --stocks[static_cast<std::size_t>(used)];
    return stocks;
}

// Taps cell (x, y) while a prompt is shown and steps until the booster has acted or was refused.
void AimAt(TurnWorld& w, int x, int y) {
    const auto finished = Boosters().AimsFinished();
    Velm::InputSystem::Get().Scripted().Tap(w.ScreenPointOf(x, y));
    ASSERT_TRUE(w.Engine().RunUntil([&] { return Boosters().AimsFinished() > finished; }, 300));
}

void PressKey(TurnWorld& w, int key) {
    Velm::InputSystem::Get().Scripted().KeyPress(key);
    w.Engine().RunFrames(3);
}

}  // namespace

// With a booster chosen, the next release on the board aims it and takes no piece. It is paid
// for once it has acted; a refusal (off the board, an empty cell, a piece it does not treat)
// costs nothing. Either way the prompt closes and taps come back.
TEST(BoosterPlayTest, TheNextTapAimsTheChosenBoosterWhichIsPaidOnlyWhenItActs) {
    struct Case {
        const char* what;
        PowerUpType type;
        int x, y;
        bool acts;
        const char* rowAfter;  // row 3 afterwards
    };
    const Case cases[] = {
        {"swap brings the customer's food", PowerUpType::Swap, 1, 3, true, "Apple:Frozen Grapes Cherry:Bomb"},
        {"hammer thaws", PowerUpType::Hammer, 0, 3, true, "Apple Banana:Decay Cherry:Bomb"},
        {"cooler stops the decay", PowerUpType::Cooler, 1, 3, true, "Apple:Frozen Banana Cherry:Bomb"},
        {"disruptor defuses", PowerUpType::Disruptor, 2, 3, true, "Apple:Frozen Banana:Decay Cherry"},
        {"swap above the board", PowerUpType::Swap, 1, -2, false, nullptr},
        {"swap on an empty cell", PowerUpType::Swap, 1, 1, false, nullptr},
        {"swap on a frozen piece", PowerUpType::Swap, 0, 3, false, nullptr},
        {"hammer on a normal piece", PowerUpType::Hammer, 0, 4, false, nullptr},
        {"disruptor on a decaying piece", PowerUpType::Disruptor, 1, 3, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TurnWorld w(WithCustomer(MakeLevel(kHazardRow), FoodType::Grapes));
        const auto stocks = Stocks();
        auto board = w.Board();
        ASSERT_TRUE(Boosters().ChooseBooster(c.type));
        EXPECT_TRUE(Boosters().PromptShown());
        EXPECT_EQ(Boosters().PromptType(), c.type);
        Velm::InputSystem::Get().Scripted().Tap(w.ScreenPointOf(c.x, c.y));
        ASSERT_TRUE(w.Engine().RunUntil([&] { return Boosters().AimsStarted() == 1; }, 10));
        if (Boosters().Aiming()) {
            EXPECT_FALSE(w.Accepting()) << "taps wait while the tool works";
            EXPECT_EQ(Stocks(), stocks) << "nothing is paid before the booster has acted";
        }
        ASSERT_TRUE(w.Engine().RunUntil([&] { return Boosters().AimsFinished() == 1; }, 300));
        w.Engine().RunFrames(1);
        EXPECT_EQ(Boosters().LastAimCompleted(), c.acts);
        EXPECT_FALSE(Boosters().PromptShown());
        EXPECT_EQ(Stocks(), c.acts ? LessOne(stocks, c.type) : stocks);
        EXPECT_TRUE(w.Accepting());
        EXPECT_EQ(w.Turn().TurnsStarted(), 0) << "the tap took no piece";
        EXPECT_TRUE(w.TrayFoods().empty());
        if (c.rowAfter) board[3] = c.rowAfter;
        EXPECT_EQ(w.Board(), board);
        // The prompt is gone: the next tap takes a piece again.
        w.Tap(1, 4);
        EXPECT_EQ(w.TrayFoods(), (std::vector<std::string>{"Lemon"}));
    }
}

// With none in stock a booster cannot be chosen, and a booster that acts when the stock is
// already empty (bought boosters spent elsewhere meanwhile) leaves it at 0.
TEST(BoosterPlayTest, TheStockNeverGoesBelowZero) {
    TurnWorld w(MakeLevel(kHazardRow));
    for (PowerUpType type : kAll) {
        SCOPED_TRACE(std::string(PowerUpTypeName(type)));
        EXPECT_EQ(BoosterManager::Stock(type), 1);
        EXPECT_TRUE(BoosterManager::TakeOne(type));
        EXPECT_FALSE(BoosterManager::TakeOne(type));
        EXPECT_EQ(BoosterManager::Stock(type), 0);
        EXPECT_FALSE(Boosters().ChooseBooster(type));
        EXPECT_FALSE(Boosters().PromptShown());
        EXPECT_FALSE(Boosters().BasketShown());
    }
    Boosters().ShowPrompt(PowerUpType::Hammer);
    AimAt(w, 0, 3);
    EXPECT_TRUE(Boosters().LastAimCompleted());
    EXPECT_EQ(BoosterManager::Stock(PowerUpType::Hammer), 0);
    EXPECT_EQ(w.Board()[3], "Apple Banana:Decay Cherry:Bomb");

    // A release after a refused choice is an ordinary tap.
    w.Tap(2, 5);
    EXPECT_EQ(w.TrayFoods(), (std::vector<std::string>{"Mango"}));
}

// While a tool works the level timer, the customers' patience and the bombs' countdowns go on;
// taps and other boosters wait.
TEST(BoosterPlayTest, TheClockAndPatienceRunWhileAToolWorks) {
    TurnWorld w(WithCustomer(MakeLevel({{"Banana/D5", "Kiwi", "Lemon", "Cherry/B1"},
                                        {"Apple", "Pear", "Peach", "Mango"},
                                        {"Lime", "Grapes", "Orange", "Coconut"}}),
                             FoodType::Grapes));
    CustomerController* customer = w.Session().customerManager->PresentCustomers().at(0);
    ASSERT_TRUE(Boosters().ChooseBooster(PowerUpType::Cooler));
    Velm::InputSystem::Get().Scripted().Tap(w.ScreenPointOf(0, 3));
    ASSERT_TRUE(w.Engine().RunUntil([&] { return Boosters().Aiming(); }, 10));
    const float time = w.Session().TimeLeft();
    const float patience = customer->RemainingTime();

    w.StepSeconds(0.5);
    Velm::InputSystem::Get().Scripted().Tap(w.ScreenPointOf(1, 4));
    EXPECT_FALSE(Boosters().ChooseBooster(PowerUpType::Swap)) << "one booster at a time";
    w.StepSeconds(0.5);
    EXPECT_NEAR(w.Session().TimeLeft(), time - 1.0f, 0.05f);
    EXPECT_NEAR(customer->RemainingTime(), patience - 1.0f, 0.05f);
    EXPECT_EQ(w.Turn().TurnsStarted(), 0);
    EXPECT_TRUE(Boosters().Aiming());

    ASSERT_TRUE(w.Engine().RunUntil([&] { return !Boosters().Aiming(); }, 120));
    EXPECT_EQ(w.Board()[3], "Banana Kiwi - -") << "the bomb went off while the cooler worked";
    EXPECT_EQ(w.Board()[4], "Apple Pear - -");
    EXPECT_EQ(BoosterManager::Stock(PowerUpType::Cooler), 0);
}

// A bomb that goes off under the disruptor still uses the disruptor up.
TEST(BoosterPlayTest, ABombExplodingUnderTheDisruptorIsStillPaidFor) {
    TurnWorld w(MakeLevel({{"Kiwi", "Cherry/B1", "Lemon"}, {"Lime", "Pear", "Peach"}, {"Mango", "Grapes", "Apple"}}));
    ASSERT_TRUE(Boosters().ChooseBooster(PowerUpType::Disruptor));
    AimAt(w, 1, 3);
    EXPECT_TRUE(Boosters().LastAimCompleted());
    EXPECT_EQ(BoosterManager::Stock(PowerUpType::Disruptor), 0);
    ASSERT_TRUE(w.Engine().RunUntil([&] { return w.Accepting(); }, 120));
    EXPECT_EQ(w.Board()[4], "- - -");
}

// With no turns to make the disruptor acts on the frame of the tap, and taps come back at once.
TEST(BoosterPlayTest, ADisruptorWithoutTurnsActsOnTheFrameOfTheTap) {
    TurnWorld w(MakeLevel(kHazardRow), 7, [](IngameSceneSettings& s) { s.disruptorLoopCount = 0; });
    ASSERT_TRUE(Boosters().ChooseBooster(PowerUpType::Disruptor));
    Velm::InputSystem::Get().Scripted().Tap(w.ScreenPointOf(2, 3));
    ASSERT_TRUE(w.Engine().RunUntil([&] { return Boosters().AimsStarted() == 1; }, 10));
    EXPECT_EQ(Boosters().AimsFinished(), 1);
    EXPECT_TRUE(Boosters().LastAimCompleted());
    EXPECT_EQ(BoosterManager::Stock(PowerUpType::Disruptor), 0);
    EXPECT_EQ(w.Board()[3], "Apple:Frozen Banana:Decay Cherry");
    EXPECT_TRUE(w.Accepting());
}

// A level lost while a tool works stays blocked once the tool is done, and the booster that
// acted is paid for.
TEST(BoosterPlayTest, ALevelThatEndsWhileAToolWorksKeepsTapsBlocked) {
    TurnWorld w(MakeLevel(kHazardRow));
    ASSERT_TRUE(Boosters().ChooseBooster(PowerUpType::Hammer));
    Velm::InputSystem::Get().Scripted().Tap(w.ScreenPointOf(0, 3));
    ASSERT_TRUE(w.Engine().RunUntil([&] { return Boosters().Aiming(); }, 10));
    w.Session().HandleGameOver();
    ASSERT_TRUE(w.Engine().RunUntil([&] { return !Boosters().Aiming(); }, 120));
    EXPECT_TRUE(Boosters().LastAimCompleted());
    EXPECT_EQ(BoosterManager::Stock(PowerUpType::Hammer), 0);
    EXPECT_TRUE(w.Session().stopControl);
    EXPECT_FALSE(Boosters().ChooseBooster(PowerUpType::Swap)) << "no boosters after the end";
}

// A prompt for a booster no board handler takes closes on the tap and frees the board at once.
TEST(BoosterPlayTest, APromptNoBoardBoosterTakesFreesTheBoard) {
    TurnWorld w(MakeLevel(kHazardRow));
    const auto stocks = Stocks();
    Boosters().ShowPrompt(PowerUpType::Basket);
    AimAt(w, 1, 4);
    EXPECT_FALSE(Boosters().LastAimCompleted());
    EXPECT_FALSE(Boosters().PromptShown());
    EXPECT_EQ(Stocks(), stocks);
    EXPECT_TRUE(w.Accepting());
    w.Tap(1, 4);
    EXPECT_EQ(w.TrayFoods(), (std::vector<std::string>{"Lemon"}));
}

// The basket lists the level's foods in order and drops the chosen one on an empty cell; it is
// paid for only when the piece lands. A full board, or a food the level does not offer, costs
// nothing. The chooser closes either way.
TEST(BoosterPlayTest, TheBasketDropsTheChosenFoodAndIsPaidOnlyWhenItLands) {
    auto level = MakeLevel({{"Kiwi"}, {"Lemon"}, {"Lime"}});
    level->availableFoods = {{FoodType::Lime, 100}, {FoodType::Kiwi, 100}, {FoodType::Lemon, 100}};
    TurnWorld w(level);
    PlayerDataHandler::UpdateBasketCount(3);
    for (int drop = 0; drop < 3; ++drop) {
        ASSERT_TRUE(Boosters().ChooseBooster(PowerUpType::Basket));
        EXPECT_EQ(Boosters().BasketFoods(), (std::vector<FoodType>{FoodType::Lime, FoodType::Kiwi, FoodType::Lemon}));
        EXPECT_TRUE(Boosters().ChooseBasketFood(FoodType::Kiwi));
        EXPECT_FALSE(Boosters().BasketShown());
        EXPECT_EQ(BoosterManager::Stock(PowerUpType::Basket), 3 - drop);
    }
    EXPECT_EQ(w.Board(), (std::vector<std::string>{"Kiwi", "Kiwi", "Kiwi", "Kiwi", "Lemon", "Lime"}));

    ASSERT_TRUE(Boosters().ChooseBooster(PowerUpType::Basket));
    EXPECT_FALSE(Boosters().ChooseBasketFood(FoodType::Kiwi)) << "the board is full";
    EXPECT_FALSE(Boosters().BasketShown());
    ASSERT_TRUE(Boosters().ChooseBooster(PowerUpType::Basket));
    EXPECT_FALSE(Boosters().ChooseBasketFood(FoodType::Apple)) << "not one of the level's foods";
    EXPECT_EQ(BoosterManager::Stock(PowerUpType::Basket), 1);
}

// Keys 1 to 5 choose the boosters; the same key again or Escape closes the prompt; with the basket
// open the next digit picks a food in the level's order. The line under the status line follows.
TEST(BoosterPlayTest, KeysChooseBoostersAndTheBasketFood) {
    auto level = MakeLevel({{"Kiwi", "Lemon", "Lime"}, {"Kiwi", "Pear", "Peach"}, {"Mango", "Grapes", "Apple"}});
    level->availableFoods = {{FoodType::Lime, 100}, {FoodType::Banana, 100}};
    TurnWorld w(level);
    Velm::TextMesh* line = Velm::GameObject::Find("BoosterKeys")->GetComponent<Velm::TextMesh>();
    w.Engine().RunFrames(1);
    EXPECT_EQ(line->Text(), "1 Swap x1  2 Hammer x1  3 Cooler x1\n4 Disruptor x1  5 Basket x1");

    PressKey(w, '2');
    EXPECT_TRUE(Boosters().PromptShown());
    EXPECT_EQ(Boosters().PromptType(), PowerUpType::Hammer);
    EXPECT_EQ(line->Text(), "Hammer x1: tap a frozen piece\n(Esc: cancel)");
    PressKey(w, '2');
    EXPECT_FALSE(Boosters().PromptShown());
    PressKey(w, '1');
    EXPECT_EQ(Boosters().PromptType(), PowerUpType::Swap);
    PressKey(w, '4');
    EXPECT_EQ(Boosters().PromptType(), PowerUpType::Disruptor);
    PressKey(w, Velm::KeyCode::Escape);
    EXPECT_FALSE(Boosters().PromptShown());

    PressKey(w, '5');
    EXPECT_TRUE(Boosters().BasketShown());
    EXPECT_EQ(line->Text(), "Basket x1: press  1 Lime  2 Banana\n(Esc: close)");
    PressKey(w, '3');
    EXPECT_FALSE(Boosters().BasketShown()) << "a digit naming no food closes the chooser";
    EXPECT_EQ(BoosterManager::Stock(PowerUpType::Basket), 1);
    PressKey(w, '5');
    PressKey(w, '2');
    EXPECT_FALSE(Boosters().BasketShown());
    EXPECT_EQ(BoosterManager::Stock(PowerUpType::Basket), 0);
    int bananas = 0;
    for (const std::string& row : w.Board()) bananas += row.find("Banana") != std::string::npos;
    EXPECT_EQ(bananas, 1);

    PressKey(w, '5');
    EXPECT_FALSE(Boosters().BasketShown());
    EXPECT_EQ(line->Text(), "No Basket left\n1 Swap x1  2 Hammer x1  3 Cooler x1\n4 Disruptor x1  5 Basket x0");
}
