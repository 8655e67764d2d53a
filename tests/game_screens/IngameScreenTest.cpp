// The in-game screen over a real level: its layout in the safe area, the booster buttons and the
// panels they open, the basket chooser and the first-play hints.
#include "tests/game_screens/AppFixture.h"

#include <memory>

#include "app/scenes/ingame/IngameScene.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/effects/CoinEffectController.h"
#include "game/rules/IngameManager.h"
#include "game/rules/LevelData.h"
#include "game/rules/LevelLoader.h"
#include "game/rules/turn/BoosterManager.h"
#include "game/screens/BasketItemController.h"
#include "game/screens/BasketPanelController.h"
#include "game/screens/BoostButtonController.h"
#include "game/screens/BoostPanelController.h"
#include "game/screens/IngameViewController.h"
#include "game/screens/MessagePanelController.h"
#include "game/screens/TutorialPanelController.h"
#include "engine/input/InputSystem.h"
#include "engine/input/KeyCode.h"
#include "engine/input/ScriptedInput.h"
#include "game/customers/CustomerController.h"
#include "game/rules/FoodController.h"

namespace QuillmoorTest {
namespace {

using Layout = IngameViewController::HudLayout;

TEST(HudLayout, FitsTheStripAndTheBoosterRowIntoTheSafeArea) {
    // 1080 wide, five 200-unit buttons: strip 980, row 1032 (not held to 980), the raw gap of 8
    // raised to 14, and the buttons scaled to (1032 - 4 × 14) / 1000.
    const Velm::Rect screen{-540, -960, 1080, 1920};
    Layout l = IngameViewController::ComputeLayout(screen, screen, 5, 200, 200);
    EXPECT_FLOAT_EQ(l.stripWidth, 980);
    EXPECT_FLOAT_EQ(l.rowWidth, 1032);
    EXPECT_FLOAT_EQ(l.spacing, 14);
    EXPECT_FLOAT_EQ(l.buttonScale, 0.976f);
    EXPECT_FLOAT_EQ(l.stripPosition.y, 0);
    EXPECT_FLOAT_EQ(l.rowPosition.y, 24 - (200 - 200 * 0.976f));

    // A notched phone: the strip moves below the notch, the row above the gesture bar.
    const Velm::Rect safe{-540, -960 + 102, 1080, 1920 - 132 - 102};
    l = IngameViewController::ComputeLayout(screen, safe, 5, 200, 200);
    EXPECT_FLOAT_EQ(l.stripPosition.y, -(132 + 24 - 46));
    EXPECT_FLOAT_EQ(l.rowPosition.y, 102 + 24 - (200 - 200 * 0.976f));

    // Narrow: the gap's floor drops to R / 2n and the buttons shrink to fit.
    const Velm::Rect narrow{-300, -960, 600, 1920};
    l = IngameViewController::ComputeLayout(narrow, narrow, 5, 200, 200);
    EXPECT_FLOAT_EQ(l.rowWidth, 552);
    EXPECT_FLOAT_EQ(l.spacing, 14);
    EXPECT_NEAR(l.buttonScale, (552 - 56) / 1000.0f, 1e-6f);

    // One button or buttons of no width: no gap and no scaling, instead of a division by zero.
    for (const auto& [n, b] : {std::pair{1, 200.0f}, std::pair{0, 0.0f}, std::pair{5, 0.0f}}) {
        l = IngameViewController::ComputeLayout(screen, screen, n, b, 200);
        EXPECT_EQ(l.spacing, 0) << n << " " << b;
        EXPECT_EQ(l.buttonScale, 1) << n << " " << b;
    }
}

class IngameScreen : public AppFixture {
protected:
    // A level with the given foods on offer and all five boosters, the hammer locked until
    // level 9; the player has seen the hints unless told otherwise.
    IngameManager& Play(int availableFoods = 4, bool watched = true, int coins = 60) {
        PlayerData record = PlayerData::CreateFresh(coins);
        record.WatchedTutorial = watched ? 1 : 0;
        PlayerDataHandler::SaveData(record, true, false);
        auto level = std::make_shared<LevelData>(*LevelLoader::Load(1).level);
        level->name = "Level_1";
        level->availableFoods.clear();
        for (int i = 0; i < availableFoods; ++i) level->availableFoods.emplace_back(static_cast<FoodType>(i), 100.0f);
        level->powerUps = {{PowerUpType::Swap, 25, 1}, {PowerUpType::Hammer, 30, 9}, {PowerUpType::Cooler, 25, 1},
                           {PowerUpType::Disruptor, 25, 1}, {PowerUpType::Basket, 25, 1}};
        IngameSceneSettings settings;
        settings.testLevelData = level;
        if (!started_) {
            Start(INGAME_SCENE, settings);
            started_ = true;
        } else {
            RegisterAppScenes(engine.Scenes(), settings);
            engine.Scenes().LoadScene(INGAME_SCENE);
            Frames(1);
        }
        EXPECT_TRUE(FramesUntil([] { return IngameManager::Instance && IngameManager::Instance->IngameState == IngameState::Ingame_Playing; }, 60));
        Frames(1);
        return *IngameManager::Instance;
    }
    IngameViewController& Hud() { return *Views().IngameViewController(); }
    // A finger's tap on an element, and the frames the press and the release take.
    void Tap(Velm::UI::RectTransform* rect) {
        ASSERT_NE(rect, nullptr);
        TapOn(*rect);
        Frames(2);
    }
    void Tap(Velm::Component* c) { Tap(c ? Velm::UI::RectTransform::Of(c->gameObject()) : nullptr); }
    void Tap(Velm::GameObject* o) { Tap(o ? Velm::UI::RectTransform::Of(*o) : nullptr); }
    bool On(Velm::Component* c) { return c && c->gameObject().ActiveInHierarchy(); }
    bool On(Velm::GameObject* o) { return o && o->ActiveInHierarchy(); }
    bool started_ = false;
};

TEST_F(IngameScreen, BuyingBoostersWithCoins) {
    Play();
    PlayerDataHandler::UpdateSwapCount(-PlayerDataHandler::GetCurrentSwapCount());
    Hud().RefreshBoostAmounts();
    BoostButtonController& swap = *Hud().swapButton;
    EXPECT_TRUE(On(swap.plusButtonTrans)) << "none left: the plus badge";
    EXPECT_FALSE(On(swap.amountTextTrans));
    swap.OnClick();
    BoostPanelController& buy = *Hud().boostPanel;
    ASSERT_TRUE(On(&buy));
    EXPECT_EQ(buy.amountText->GetText(), "x1");
    EXPECT_EQ(buy.priceText->GetText(), "25");
    EXPECT_TRUE(buy.purchaseButton->Interactable());
    EXPECT_FALSE(buy.minusButton->Interactable()) << "x1 cannot go lower";
    buy.OnClickPlusButton();
    buy.OnClickPlusButton();
    EXPECT_EQ(buy.amountText->GetText(), "x3");
    EXPECT_EQ(buy.priceText->GetText(), "75");
    EXPECT_FALSE(buy.purchaseButton->Interactable()) << "75 is more than 60";
    buy.OnClickMinusButton();
    EXPECT_EQ(buy.priceText->GetText(), "50");
    EXPECT_TRUE(buy.purchaseButton->Interactable());
    EXPECT_TRUE(buy.minusButton->Interactable());
    const std::size_t labels = engine.FindObjectsOfType<CoinEffectController>().size();
    buy.OnClickPurchaseButton();
    EXPECT_EQ(engine.FindObjectsOfType<CoinEffectController>().size(), labels + 1) << "the price rises from the buy button";
    // The boosters at once, the coins counting down from 0.2 s later.
    EXPECT_EQ(PlayerDataHandler::GetCurrentSwapCount(), 2);
    EXPECT_FALSE(On(&buy));
    EXPECT_EQ(swap.amountText->GetText(), "2");
    EXPECT_TRUE(On(swap.amountTextTrans));
    EXPECT_EQ(PlayerDataHandler::GetTotalCoin(), 60);
    // A second purchase while the first still counts down may spend only what is left of it.
    swap.AddBoostAmount(-2);
    swap.OnClick();
    EXPECT_FALSE(buy.purchaseButton->Interactable()) << "60 less the 50 on their way";
    buy.OnClickPurchaseButton();
    EXPECT_EQ(PlayerDataHandler::GetCurrentSwapCount(), 0);
    buy.OnClickCloseButton();
    Seconds(2);
    EXPECT_EQ(PlayerDataHandler::GetTotalCoin(), 10);
    EXPECT_EQ(Hud().coinText->GetText(), "10");

    // A purchase the balance no longer covers is refused, whatever the button showed.
    swap.OnClick();
    PlayerDataHandler::UpdateTotalCoin(5);
    buy.OnClickPurchaseButton();
    EXPECT_EQ(PlayerDataHandler::GetCurrentSwapCount(), 0);
    EXPECT_EQ(PlayerDataHandler::GetTotalCoin(), 5);
    swap.AddBoostAmount(-3);
    EXPECT_EQ(PlayerDataHandler::GetCurrentSwapCount(), 0) << "never below zero";
}

TEST_F(IngameScreen, BoosterButtonsFollowTheLevelAndTheirStock) {
    Play();
    BoostButtonController& hammer = *Hud().hammerButton;
    EXPECT_TRUE(hammer.Locked());
    EXPECT_TRUE(On(hammer.blockedPanel));
    EXPECT_EQ(hammer.levelText->GetText(), "Lv.9");
    hammer.OnClick();
    EXPECT_FALSE(On(Hud().messagePanel)) << "a locked booster takes no taps";
    EXPECT_FALSE(On(Hud().boostPanel));

    // The basket with none left opens the buy panel, not the chooser.
    PlayerDataHandler::UpdateBasketCount(-PlayerDataHandler::GetCurrentBasketCount());
    Hud().basketButton->OnClick();
    EXPECT_TRUE(On(Hud().boostPanel));
    EXPECT_FALSE(On(Hud().basketPanel));
    Hud().boostPanel->OnClickCloseButton();

    // A booster with stock opens its prompt; the prompt's close uses nothing.
    const int coolers = PlayerDataHandler::GetCurrentCoolerCount();
    Hud().coolerButton->OnClick();
    ASSERT_TRUE(On(Hud().messagePanel));
    EXPECT_EQ(Hud().MessagePanel()->PowerUpType(), PowerUpType::Cooler);
    EXPECT_TRUE(On(Hud().messagePanel->coolerPanel));
    EXPECT_FALSE(On(Hud().messagePanel->swapPanel));
    Hud().messagePanel->OnClickCloseButton();
    EXPECT_FALSE(On(Hud().messagePanel));
    EXPECT_FALSE(BoosterManager::Instance->PromptShown());
    EXPECT_EQ(PlayerDataHandler::GetCurrentCoolerCount(), coolers);

    // While something is being resolved, booster taps are ignored.
    IngameManager::Instance->SetStopControl(true);
    Hud().swapButton->OnClick();
    EXPECT_FALSE(On(Hud().messagePanel));
    IngameManager::Instance->SetStopControl(false);

    // The next level resets every button before its own entries: nothing locked stays locked.
    auto next = std::make_shared<LevelData>(*IngameManager::Instance->currentLevelData);
    next->powerUps = {{PowerUpType::Swap, 40, 1}};
    Hud().InitBoostButtons(*next);
    EXPECT_FALSE(hammer.Locked());
    EXPECT_FALSE(On(hammer.blockedPanel));
    EXPECT_EQ(Hud().swapButton->PurchasePrice(), 40);
}

TEST_F(IngameScreen, TheBasketListsTheLevelsFoodsAndReusesItsItems) {
    Play(6);
    Hud().basketButton->OnClick();
    ASSERT_TRUE(On(Hud().basketPanel));
    BasketPanelController& basket = *Hud().basketPanel;
    const auto active = [&] {
        int n = 0;
        for (BasketItemController* item : basket.Items()) n += On(item);
        return n;
    };
    EXPECT_EQ(active(), 6);
    EXPECT_EQ(basket.Items()[2]->foodType, static_cast<FoodType>(2));
    basket.OnClickCloseButton();
    EXPECT_FALSE(On(&basket));

    Play(4);
    Hud().basketButton->OnClick();
    EXPECT_EQ(active(), 4);
    EXPECT_EQ(basket.Items().size(), 6u) << "the other two stay pooled";

    // A food dropped uses one basket and closes the chooser.
    const int baskets = PlayerDataHandler::GetCurrentBasketCount();
    basket.Items()[0]->OnClickSpawnButton();
    EXPECT_FALSE(On(&basket));
    EXPECT_EQ(PlayerDataHandler::GetCurrentBasketCount(), baskets - 1);
}

TEST_F(IngameScreen, TheFirstPlayHintsTakeTwoTapsAndStartTheTimerOnce) {
    // Shown before play starts: taps then are not counted.
    PlayerData record = PlayerData::CreateFresh(500);
    PlayerDataHandler::SaveData(record, true, false);
    Start(INGAME_SCENE);
    ASSERT_TRUE(FramesUntil([&] { return Views().ActiveViewType() == ViewType::INGAME_VIEW; }, 30));
    TutorialPanelController& hints = *Hud().tutorialPanel;
    ASSERT_TRUE(On(&hints));
    hints.OnClick();
    hints.OnClick();
    EXPECT_TRUE(On(&hints)) << "taps before play are ignored";
    IngameManager& session = *IngameManager::Instance;
    ASSERT_TRUE(FramesUntil([&] { return session.IngameState == IngameState::Ingame_Playing; }, 60));
    EXPECT_TRUE(session.StopControl()) << "play waits for the hints";

    hints.OnClick();
    EXPECT_TRUE(hints.IsShownFirst());
    EXPECT_EQ(hints.instructionText->GetText(), hints.secondInstruction);
    EXPECT_EQ(hints.handTrans->AnchoredPosition().x, hints.secondPos.x);
    const float before = session.TimeLeft();
    Seconds(1);
    EXPECT_EQ(session.TimeLeft(), before) << "the timer waits for the second tap";
    hints.OnClick();
    EXPECT_FALSE(On(&hints));
    EXPECT_FALSE(session.StopControl());
    EXPECT_TRUE(PlayerDataHandler::IsWatchedTutorial());
    Seconds(1);
    const float afterOne = session.TimeLeft();
    Seconds(1);
    EXPECT_NEAR(afterOne - session.TimeLeft(), 1.0f, 0.05f) << "one timer, running at its pace";

    // Shown again, the hints start from the first one.
    hints.gameObject().SetActive(true);
    hints.OnShow();
    EXPECT_FALSE(hints.IsShownFirst());
    EXPECT_EQ(hints.instructionText->GetText(), hints.firstInstruction);
}


// The same controls as a finger meets them: the lock cover takes the tap, the buy panel's
// buttons count and pay, the booster prompt closes, and the basket drops the food tapped in its
// chooser.
TEST_F(IngameScreen, BoostersByRealTaps) {
    Play(6);
    Seconds(0.6);  // the bars have slid in
    Tap(Hud().hammerButton);
    EXPECT_FALSE(On(Hud().messagePanel)) << "the lock cover takes the tap";
    EXPECT_FALSE(On(Hud().boostPanel));

    PlayerDataHandler::UpdateSwapCount(-PlayerDataHandler::GetCurrentSwapCount());
    Hud().RefreshBoostAmounts();
    Tap(Hud().swapButton);
    BoostPanelController& buy = *Hud().boostPanel;
    ASSERT_TRUE(On(&buy));
    Seconds(0.5);
    Tap(buy.plusButton);
    EXPECT_EQ(buy.amountText->GetText(), "x2");
    EXPECT_EQ(buy.priceText->GetText(), "50");
    Tap(buy.purchaseButton);
    EXPECT_FALSE(On(&buy));
    EXPECT_EQ(PlayerDataHandler::GetCurrentSwapCount(), 2);
    Seconds(1);
    EXPECT_EQ(PlayerDataHandler::GetTotalCoin(), 10);

    // The booster prompt of a booster in stock, closed by its own button, uses none.
    const int coolers = PlayerDataHandler::GetCurrentCoolerCount();
    ASSERT_GT(coolers, 0);
    Tap(Hud().coolerButton);
    ASSERT_TRUE(On(Hud().messagePanel));
    Seconds(0.5);
    Velm::Transform* closePrompt = Hud().messagePanel->transform().Find("Body/CloseButton");
    ASSERT_NE(closePrompt, nullptr);
    Tap(&closePrompt->gameObject());
    EXPECT_FALSE(On(Hud().messagePanel));
    EXPECT_EQ(PlayerDataHandler::GetCurrentCoolerCount(), coolers);

    const int baskets = PlayerDataHandler::GetCurrentBasketCount();
    ASSERT_GT(baskets, 0);
    const auto foodsOf = [&](FoodType type) {
        int n = 0;
        for (const FoodController* food : engine.FindObjectsOfType<FoodController>()) n += food->foodType == type;
        return n;
    };
    Tap(Hud().basketButton);
    BasketPanelController& basket = *Hud().basketPanel;
    ASSERT_TRUE(On(&basket));
    Seconds(0.6);  // the chooser has popped in
    BasketItemController& item = *basket.Items().at(3);
    const int before = foodsOf(item.foodType);
    Tap(&item);
    EXPECT_FALSE(On(&basket));
    EXPECT_EQ(PlayerDataHandler::GetCurrentBasketCount(), baskets - 1);
    ASSERT_TRUE(FramesUntil([&] { return foodsOf(item.foodType) == before + 1; }, 120)) << "the food lands on the board";
}

// The coin display opens the shop between turns; the level's clocks stand still until the shop
// closes, and play goes on where it was.
TEST_F(IngameScreen, TheShopFromTheLevelHoldsPlayUntilItCloses) {
    IngameManager& session = Play();
    Seconds(0.6);
    session.SetStopControl(true);
    Tap(Hud().shopButtonTrans);
    EXPECT_EQ(Views().ActiveViewType(), ViewType::INGAME_VIEW) << "not while a turn runs";
    session.SetStopControl(false);

    Tap(Hud().shopButtonTrans);
    ASSERT_EQ(Views().ActiveViewType(), ViewType::IAP_VIEW);
    EXPECT_TRUE(session.Paused());
    EXPECT_TRUE(session.StopControl()) << "no tap reaches the board";
    const float timeLeft = session.TimeLeft();
    std::vector<float> patience;
    for (const CustomerController* c : engine.FindObjectsOfType<CustomerController>()) patience.push_back(c->RemainingTime());
    ASSERT_FALSE(patience.empty());
    Seconds(3);
    EXPECT_EQ(session.TimeLeft(), timeLeft);
    std::size_t i = 0;
    for (const CustomerController* c : engine.FindObjectsOfType<CustomerController>()) EXPECT_EQ(c->RemainingTime(), patience.at(i++));

    // Bought there, a booster shows on its button when play goes on.
    PlayerDataHandler::UpdateSwapCount(4);
    const int swaps = PlayerDataHandler::GetCurrentSwapCount();
    Velm::Transform* close = Views().ScreenOf(ViewType::IAP_VIEW)->transform().Find("CloseButton");
    ASSERT_NE(close, nullptr);
    Tap(&close->gameObject());
    ASSERT_EQ(Views().ActiveViewType(), ViewType::INGAME_VIEW);
    EXPECT_EQ(SceneName(), INGAME_SCENE) << "the level goes on";
    EXPECT_FALSE(session.Paused());
    EXPECT_FALSE(session.StopControl());
    EXPECT_EQ(Hud().swapButton->amountText->GetText(), std::to_string(swaps));
    Seconds(1);
    EXPECT_NEAR(timeLeft - session.TimeLeft(), 1.0f, 0.1f);

    // The buttons still follow the boosters: a prompt the turn logic closes closes on screen.
    Tap(Hud().swapButton);
    ASSERT_TRUE(On(Hud().messagePanel));
    BoosterManager::Instance->ClosePrompt(true);
    EXPECT_FALSE(On(Hud().messagePanel));
    EXPECT_EQ(Hud().swapButton->amountText->GetText(), std::to_string(swaps - 1));
}

// Escape closes the open panel; with none open it leaves the level alone.
TEST_F(IngameScreen, EscapeClosesTheOpenPanel) {
    IngameManager& session = Play();
    const auto escape = [&] {
        Velm::InputSystem::Get().Scripted().KeyPress(Velm::KeyCode::Escape);
        Frames(3);
    };
    PlayerDataHandler::UpdateSwapCount(-PlayerDataHandler::GetCurrentSwapCount());
    Hud().RefreshBoostAmounts();
    Hud().swapButton->OnClick();
    ASSERT_TRUE(On(Hud().boostPanel));
    escape();
    EXPECT_FALSE(On(Hud().boostPanel));

    const int coolers = PlayerDataHandler::GetCurrentCoolerCount();
    Hud().coolerButton->OnClick();
    ASSERT_TRUE(On(Hud().messagePanel));
    escape();
    EXPECT_FALSE(On(Hud().messagePanel));
    EXPECT_FALSE(BoosterManager::Instance->PromptShown());
    EXPECT_EQ(PlayerDataHandler::GetCurrentCoolerCount(), coolers);

    Hud().basketButton->OnClick();
    ASSERT_TRUE(On(Hud().basketPanel));
    escape();
    EXPECT_FALSE(On(Hud().basketPanel));
    EXPECT_FALSE(BoosterManager::Instance->BasketShown());

    escape();
    EXPECT_EQ(Views().ActiveViewType(), ViewType::INGAME_VIEW);
    EXPECT_EQ(SceneName(), INGAME_SCENE);
    EXPECT_EQ(session.IngameState, IngameState::Ingame_Playing);
    EXPECT_FALSE(BaseViewController::SceneChangePending());
}

}  // namespace
}  // namespace QuillmoorTest
