/*
 * Drives the shop screen through the app fixture and checks what the player would see. A test
 * opens the shop from Home, then changes what the screen works from: the store's catalogue, a
 * purchased product, the safe area or the player's record. It then steps time where the screen
 * needs it and reads back the cards, labels, panel size or coin flights. The tests work on live
 * singletons, so the shop has to be open before its cards or flights are read.
 */
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SafeArea.h"
#include "engine/ui/Text.h"
#include "game/effects/CoinFlightManager.h"
#include "game/progress/CoinManager.h"
#include "game/screens/ServicesManager.h"
#include "game/screens/shop/IAPProductController.h"
#include "game/screens/shop/IAPRewardItemController.h"
#include "game/screens/shop/IAPViewController.h"
#include "game/screens/shop/PurchasedItemController.h"
#include "game_screens/AppFixture.h"
#include "host/session/VeskSdk.h"
#include "host/store/IAPManager.h"

namespace QuillmoorTest {
namespace {

struct ShopScreenTest : AppFixture {
    IAPViewController& Shop() { return *dynamic_cast<IAPViewController*>(Views().ScreenOf(ViewType::IAP_VIEW)); }
    OrvexSDK::IAPManager& Store() { return *ServicesManager::Instance->IAPManager(); }
    void OpenShop() {
        Start();
        // Home is shown once the player is signed in.
        ASSERT_TRUE(FramesUntil([&] {
            // Polled while the app is still starting, so the order counts: the instance is tested
            // first, and the view type is read only once a view controller exists.
            return ServicesManager::Instance && OrvexSDK::VeskSdk::Ready() && SceneName() == "Home" &&
                   Views().CurrentViewController() && Views().ActiveViewType() == ViewType::HOME_VIEW;
        }));
        Views().OnShowView(ViewType::IAP_VIEW);
        Frames(2);
    }
    int ActiveCards() {
        int n = 0;
        // Adds 1 for each card whose own active flag is set. Hidden cards stay in the list, so its
        // size would not give the number on show.
        for (IAPProductController* card : Shop().listIAPProductController.Items()) n += card->gameObject().ActiveSelf();
        return n;
    }
    int Flights() { return Shop().coinFlights->FlightsUnderWay(); }
};

TEST_F(ShopScreenTest, CardsFollowTheCatalogueWhileTheShopIsOpen) {
    OpenShop();
    EXPECT_TRUE(Store().ShopOpen);
    EXPECT_EQ(ActiveCards(), 5) << "the shipped packs";
    // This pointer is kept across both catalogue changes below; the test relies on the card object
    // being hidden and filled again, not replaced.
    IAPProductController* first = Shop().listIAPProductController.Items()[0];
    EXPECT_EQ(first->productPriceText->GetText(), "$0.99");
    EXPECT_EQ(first->coinProductAmount->GetText(), "+500");
    ASSERT_TRUE(Store().Apply(*Velm::ParseJsonObject(R"({"revision": 50, "iap": []})"), true));
    EXPECT_EQ(ActiveCards(), 0) << "an empty catalogue shows no cards";
    ASSERT_TRUE(Store().Apply(*Velm::ParseJsonObject(R"({"revision": 51, "iap": [{"productId": "p", "title": "Pile",
        "icon": "vault", "priceUsd": "2.49", "rewards": {"1": 7}}]})"),
                              true));
    EXPECT_EQ(ActiveCards(), 1) << "a catalogue arriving while the shop is open fills it";
    EXPECT_EQ(first->productNameText->GetText(), "Pile");
    Views().OnShowView(ViewType::HOME_VIEW);
    EXPECT_FALSE(Store().ShopOpen);
}

TEST_F(ShopScreenTest, TheConfirmationCountsUpAndSendsAtMostThirtyCoins) {
    OpenShop();
    // The two amounts lie on either side of the cap: 7 coins send 7 flights, 500 send only 30.
    ASSERT_TRUE(Store().Apply(*Velm::ParseJsonObject(R"({"revision": 50, "iap": [
        {"productId": "seven", "title": "Seven", "icon": "stack", "priceUsd": "0.99", "rewards": {"1": 7}},
        {"productId": "many", "title": "Many", "icon": "pouch", "priceUsd": "1.99", "rewards": {"1": 500}}]})"),
                              true));
    for (const auto& [id, flights] : {std::pair<std::string, int>{"seven", 7}, {"many", 30}}) {
        Shop().OnPurchasedProduct(Store().FindProduct(id));
        EXPECT_TRUE(Shop().confirmPanel->gameObject().ActiveSelf());
        // Together with the 0.1 s step below this brackets the 0.5 s delay: nothing at 0.45 s, the
        // line present at 0.55 s.
        Seconds(0.45);
        // The list is empty on the first pass, but on the second it may still hold the first
        // purchase's line, so a hidden item counts as not yet shown.
        EXPECT_EQ(Shop().listPurchasedItemController.Items().empty() ||
                      !Shop().listPurchasedItemController.Items()[0]->gameObject().ActiveSelf(),
                  true)
            << "the line comes after 0.5 s";
        Seconds(0.1);
        ASSERT_FALSE(Shop().listPurchasedItemController.Items().empty());
        EXPECT_FALSE(Shop().confirmButton->gameObject().ActiveSelf());
        Seconds(0.25);
        // The label shows the full amount, not the number of flights: "+500" for the pack that
        // sends 30.
        EXPECT_EQ(Shop().listPurchasedItemController.Items()[0]->amountText->GetText(), "+" + std::to_string(flights == 7 ? 7 : 500));
        EXPECT_TRUE(Shop().confirmButton->gameObject().ActiveSelf()) << "about 0.2 s after the line";
        const int coins = CoinManager::Instance->TotalCoins();
        Shop().OnClickConfirmButton();
        EXPECT_EQ(Flights(), flights) << id;
        // Flights must also have ended before the next pass, or 7 left over would turn its
        // expected 30 into 37.
        Seconds(2);
        EXPECT_EQ(CoinManager::Instance->TotalCoins(), coins) << "the flights only show coins already added";
    }
    // Half of 500 is reached at 0.1, so an unlimited count would pass 7 long before 0.5; it has to
    // stop at the full amount.
    EXPECT_EQ(PurchasedItemController::CountText(500, 0.1f), "+250");
    EXPECT_EQ(PurchasedItemController::CountText(7, 0.5f), "+7");
}

TEST_F(ShopScreenTest, ThePanelFitsANarrowSafeArea) {
    Velm::UI::SafeArea::SimulateNotch({40, 0, 40, 0});  // 80 layout units on each side
    OpenShop();
    // 1080 - 160 - 48 = 872, which is below the authored 960, so the panel has to shrink.
    EXPECT_FLOAT_EQ(Shop().mainPanel->SizeDelta().x, 1080 - 160 - 48);
    Velm::UI::SafeArea::ClearSimulation();
    Frames(2);
    EXPECT_FLOAT_EQ(Shop().mainPanel->SizeDelta().x, 960) << "back to the authored width";
    // The 200 is far larger than the 30 by 30 area, yet each side must stay at 1 and not fall to
    // zero or below.
    const auto tiny = IAPViewController::ComputeLayout({0, 0, 30, 30}, {0, 0, 30, 30}, 200, {960, 1420}, 0.5f);
    EXPECT_EQ(tiny.size.x, 1);
    EXPECT_EQ(tiny.size.y, 1);
}

// A product bought once for good shows each of its rewards on its card, and the card goes once
// the player's record owns the product (as a record restored from the cloud may); coin packs stay.
TEST_F(ShopScreenTest, ANonConsumableCardListsItsRewardsAndGoesOnceOwned) {
    OpenShop();
    ASSERT_EQ(ActiveCards(), 5);
    IAPProductController* card = Shop().listIAPProductController.Items()[0];
    const auto pass = std::make_shared<const OrvexSDK::IAPProduct>(
        "quillmoor.pass", "Booster Pass", "2.99", OrvexSDK::IAPProductType::NonConsumable,
        std::vector<OrvexSDK::ProductReward>{{OrvexSDK::RewardType::Hammer, 5, nullptr}, {OrvexSDK::RewardType::Swap, 3, nullptr}});
    // Puts the pass straight onto an existing card without touching the catalogue, so five cards
    // are still active before the record changes.
    card->OnInit(pass);
    EXPECT_FALSE(card->coinProductPanel->gameObject().ActiveSelf());
    EXPECT_TRUE(card->rewardProductPanel->gameObject().ActiveSelf());
    std::vector<std::string> lines;
    for (IAPRewardItemController* item : card->listIAPRewardItem.Items())
        if (item->gameObject().ActiveSelf()) lines.push_back(item->amountText->GetText());
    EXPECT_EQ(lines, (std::vector<std::string>{"x5", "x3"}));
    EXPECT_EQ(card->productPriceText->GetText(), "$2.99");
    EXPECT_EQ(pass->Rewards()[0].ItemID(), "3");

    PlayerData data = PlayerDataHandler::Load();
    // Both a pass and a coin pack are recorded as purchased, but only the pass may lose its card:
    // 5 - 1 = 4.
    data.ListPurchasedProduct = {"quillmoor.pass", "quillmoor.coins.pouch"};
    PlayerDataHandler::SaveData(data, false, false);
    Shop().RefreshPurchaseOptions();
    EXPECT_FALSE(card->gameObject().ActiveSelf()) << "owned";
    EXPECT_EQ(ActiveCards(), 4) << "a coin pack is never owned for good";
}

}  // namespace
}  // namespace QuillmoorTest
