/*
 * Builds the daily reward screen and the card it is filled with, each as a template whose build
 * function creates the objects and stores pointers to them in a controller. The screen receives
 * the card as a template, together with the panel meant to hold the cards, so no card exists when
 * the build ends. Button clicks go straight to methods of the controllers. The coin icon beside
 * the total serves both the screen and the coin flights as their target, so the two must keep
 * pointing at the same object.
 */
#include "app/templates/coins/CoinEffectTemplate.h"
#include "app/templates/screens/ScreenTemplates.h"
#include "app/templates/screens/UiKit.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/effects/CoinEffectController.h"
#include "game/effects/CoinFlightManager.h"
#include "game/screens/DailyRewardItemController.h"
#include "game/screens/DailyRewardViewController.h"

namespace Quillmoor {

namespace {
using Velm::UI::RectTransform;

constexpr UiKit::Picture kBackground{"Backgrounds/Home"};
constexpr UiKit::Picture kCard{"Daily/Card"};
constexpr UiKit::Picture kClaimed{"Daily/Claimed"};
constexpr UiKit::Picture kChest{"Daily/Chest"};
constexpr UiKit::Picture kPanel{"UI/Panel", 64};
constexpr UiKit::Picture kClaim{"UI/ButtonGreen", 48};
constexpr UiKit::Picture kClose{"UI/ButtonRed", 48};
constexpr UiKit::Picture kCloseIcon{"UI/Close"};
constexpr UiKit::Picture kCoin{"UI/Coin"};
constexpr UiKit::Picture kWhite{"UI/White"};
constexpr Velm::Color kInk = Velm::Color::FromRgb(0x6B3A1F);
constexpr Velm::Color kCream = Velm::Color::FromRgb(0xFFF4DE);

// At full size, three cards side by side take 900 of the 1000 wide ItemsPanel and three rows take
// 1140 of its 1240; a larger card eats into what is left for gaps.
constexpr Velm::Vector2 kCardSize{300, 380};

// A day card: the day on top, the chest and its coins, and below them the countdown or the claim
// button; the claimed mark covers the whole card, button included.
Velm::Template CardTemplate() {
    return Velm::Template("DailyRewardItem", [](Velm::GameObject& root) {
        RectTransform& rect = root.AddComponent<RectTransform>();
        rect.SetSizeDelta(kCardSize);
        // Decorative images are taken out of raycasts so that they don't catch taps meant for a
        // button.
        UiKit::Image(rect, kCard, kCream).SetRaycastTarget(false);
        auto& card = root.AddComponent<DailyRewardItemController>();
        card.rewardDayTxt = &UiKit::Text(UiKit::Place("RewardDayText", root.transform(), {0.5f, 1}, {0.5f, 1}, {0, -14}, {280, 70}),
                                         "DAY 1", 52, Velm::Color::White(), Velm::TextAnchor::MiddleCenter, true);
        card.rewardDayTxt->SetOutline(3, kInk);
        RectTransform& chest = UiKit::Place("Chest", root.transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 40}, {150, 150});
        UiKit::Image(chest, kChest, Velm::Color::FromRgb(0xC27C2C)).SetRaycastTarget(false);
        card.claimTarget = &chest;
        RectTransform& coins = UiKit::Place("Coins", root.transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -70}, {260, 64});
        UiKit::Icon(coins, kCoin, 0.9f, {-90, 0}).SetRaycastTarget(false);
        // The inset of 70 on the left keeps the number clear of the coin, whose centre is 40 in
        // from that edge (half of 260, less 90).
        card.rewardedCoinTxt = &UiKit::Text(UiKit::Fill("RewardedCoinText", coins.transform(), 70, 0, 0, 0), "0", 50, kInk,
                                            Velm::TextAnchor::MiddleCenter, true);

        // The countdown and the claim button share the strip along the card's bottom edge, and
        // neither is switched off here, so whoever fills the card has to hide one of them.
        card.countdownText = &UiKit::Text(UiKit::Place("CountdownText", root.transform(), {0.5f, 0}, {0.5f, 0}, {0, 20}, {270, 80}),
                                          "", 46, kInk, Velm::TextAnchor::MiddleCenter, true);
        RectTransform& claim = UiKit::Place("ClaimButton", root.transform(), {0.5f, 0}, {0.5f, 0}, {0, 16}, {250, 96});
        Velm::UI::Button& claimButton = UiKit::Button(claim, kClaim, Velm::Color::FromRgb(0x3DBE4B), "Claim", 50);
        // card is a reference, so the capture binds to the component itself and not to a local of
        // this function. It stays valid after the build returns, for as long as the component
        // lives.
        claimButton.OnClick().Connect([&card] { card.OnClickClaimButton(); });
        card.claimButton = &claim.gameObject();

        RectTransform& claimed = UiKit::Fill("ClaimedPanel", root.transform());
        // Setting the colour again makes the 35% black hold for the loaded picture as well as for
        // the fallback. This image is not taken out of raycasts, and it is added after the claim
        // button.
        UiKit::Image(claimed, kWhite, Velm::Color{0, 0, 0, 0.35f}).SetColor(Velm::Color{0, 0, 0, 0.35f});
        UiKit::Icon(claimed, kClaimed, 0.45f).SetRaycastTarget(false);
        card.claimedPanel = &claimed.gameObject();
        // Left active, the panel would cover the claim button from the start.
        claimed.gameObject().SetActive(false);
    });
}
}  // namespace

Velm::Template DailyRewardViewTemplate() {
    return Velm::Template("DailyRewardView", [](Velm::GameObject& root) {
        RectTransform& view = root.AddComponent<RectTransform>();
        view.Stretch();
        auto& screen = root.AddComponent<DailyRewardViewController>();
        screen.viewType = ViewType::DAILY_REWARD_VIEW;
        screen.viewTransform = &view;
        screen.canvasGroup = &root.AddComponent<Velm::UI::CanvasGroup>();
        // The screen is built fully transparent, so it can't be seen until the alpha of this group
        // is raised.
        screen.canvasGroup->SetAlpha(0);

        UiKit::Image(UiKit::Fill("Background", root.transform()), kBackground, Velm::Color::FromRgb(0x8FD3F4));

        // The coins, the close button and the title keep to the safe area, and the cards shrink
        // with the room it leaves.
        RectTransform& safe = UiKit::Fill("SafeArea", root.transform());
        screen.safeAreaTrans = &safe;

        // Centred 330 below the top and 140 high, the title spans 260 to 400 down. That clears the
        // coin box, which ends at 210, and the close button, which ends at 240.
        RectTransform& title = UiKit::Place("Title", safe.transform(), {0.5f, 1}, {0.5f, 0.5f}, {0, -330}, {860, 140});
        UiKit::Text(title, "Daily Reward", 92, Velm::Color::White(), Velm::TextAnchor::MiddleCenter, true).SetOutline(4, kInk);

        RectTransform& coinBox = UiKit::Place("CoinBox", safe.transform(), {0, 1}, {0, 1}, {40, -90}, {400, 120});
        UiKit::Image(coinBox, kPanel, kCream).SetRaycastTarget(false);
        RectTransform& coinIcon = UiKit::Place("CoinIcon", coinBox.transform(), {0, 0.5f}, {0, 0.5f}, {14, 0}, {96, 96});
        UiKit::Image(coinIcon, kCoin, Velm::Color::FromRgb(0xFFC21C)).SetRaycastTarget(false);
        screen.totalCoinTarget = &coinIcon;
        // The icon fills 14 to 110 of the box, so the number starts at 120; it is aligned right
        // and ends 24 short of the edge.
        screen.totalCoinsText = &UiKit::Text(UiKit::Fill("CoinText", coinBox.transform(), 120, 0, 24, 0), "0", 56, kInk,
                                             Velm::TextAnchor::MiddleRight, true);

        RectTransform& items = UiKit::Place("ItemsPanel", safe.transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -120}, {1000, 1240});
        screen.itemsPanelTrans = &items;
        // Only the recipe is handed over; the panel itself stays empty here.
        screen.dailyRewardItemTemplate = CardTemplate();
        // The claimed coins fly over the whole screen into the coin icon.
        auto& flights = root.AddComponent<CoinFlightManager>();
        // The flights get the whole view as their root, not the safe area, while their target sits
        // inside the safe area's coin box.
        flights.root = &view;
        flights.coinTarget = &coinIcon;
        flights.listCoinEffect.SetTemplate(CoinEffectTemplate());
        screen.coinFlights = &flights;

        // Anchor and pivot are both the top right corner, so the offset runs inwards: 40 to the
        // left and 90 down, level with the top of the coin box.
        RectTransform& close = UiKit::Place("CloseButton", safe.transform(), {1, 1}, {1, 1}, {-40, -90}, {150, 150});
        Velm::UI::Button& closeButton = UiKit::Button(close, kClose, Velm::Color::FromRgb(0xF0463C));
        UiKit::Icon(close, kCloseIcon, 0.6f);
        closeButton.OnClick().Connect([&screen] { screen.OnClickCloseButton(); });
        screen.closeButtonTrans = &close;
    });
}

}  // namespace Quillmoor
