/*
 * Builds the shop screen's object tree and wires it to the game's controllers. IAPViewTemplate
 * adds IAPViewController to the root first, then hangs the panel, header, product column and
 * buttons below it and stores in the controller's fields the parts it is to work with. Cards,
 * reward items, purchased lines and coin effects are handed on as templates, as their number is
 * not fixed here. Taps go the other way: each button's handler is a lambda that calls a method of
 * its controller. Later children are drawn over earlier ones, so the order of building matters.
 */
#include "app/templates/coins/CoinEffectTemplate.h"
#include "app/templates/screens/ScreenTemplates.h"
#include "app/templates/screens/UiKit.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/VerticalLayoutGroup.h"
#include "game/effects/CoinEffectController.h"
#include "game/effects/CoinFlightManager.h"
#include "game/screens/shop/IAPProductController.h"
#include "game/screens/shop/IAPRewardItemController.h"
#include "game/screens/shop/IAPViewController.h"
#include "game/screens/shop/PurchasedItemController.h"

namespace Quillmoor {

namespace {
using Velm::UI::RectTransform;

constexpr UiKit::Picture kBackground{"Backgrounds/Home"};
constexpr UiKit::Picture kPanel{"UI/Panel", 64};
constexpr UiKit::Picture kCard{"UI/Panel", 48};
constexpr UiKit::Picture kBuy{"UI/ButtonGreen", 48};
constexpr UiKit::Picture kConfirm{"UI/ButtonYellow", 48};
// This is the button's back, and kCloseIcon is laid over it. IngameViewTemplate.cpp has its own
// kClose that names the "UI/Close" picture itself; the unnamed namespaces keep the two apart, so
// these constants can't simply move to a shared header.
constexpr UiKit::Picture kClose{"UI/ButtonRed", 48};
constexpr UiKit::Picture kCloseIcon{"UI/Close"};
constexpr UiKit::Picture kCoin{"UI/Coin"};
constexpr UiKit::Picture kShop{"UI/Shop"};
constexpr UiKit::Picture kDim{"UI/White"};
constexpr Velm::Color kInk = Velm::Color::FromRgb(0x6B3A1F);
constexpr Velm::Color kCream = Velm::Color::FromRgb(0xFFF4DE);

constexpr Velm::Vector2 kPanelSize{960, 1420};  // the authored size; the safe area may shrink it
// The header adds to the panel's height instead of taking from it: at the authored size the two
// together stand 1420 + 220 = 1640 high, though the panel alone is what gets centred.
constexpr float kHeaderHeight = 220;
// The product column is 1420 - 30 - 30 = 1360 high at the authored size. Five cards with gaps of
// 20 take 5 * 240 + 4 * 20 = 1280 and fit; a sixth would need 1540.
constexpr float kCardHeight = 240;
// With its margin of 30 the button takes 310 from the card's right side. The title and both
// product panels stop at 330, which leaves a gap of 20, so a wider button needs larger right
// insets in CardTemplate.
constexpr Velm::Vector2 kBuySize{280, 140};

// The icon hangs from the top edge and the amount stands on the bottom edge of a 150 high cell. As
// 110 + 50 = 160, the amount's box covers the icon's lowest 10, and being built second it is drawn
// on top.
Velm::Template RewardItemTemplate() {
    return Velm::Template("IAPRewardItem", [](Velm::GameObject& root) {
        root.AddComponent<RectTransform>().SetSizeDelta({150, 150});
        root.AddComponent<Velm::UI::LayoutElement>().SetPreferredWidth(150);
        auto& item = root.AddComponent<IAPRewardItemController>();
        item.itemIcon = &UiKit::Image(UiKit::Place("Icon", root.transform(), {0.5f, 1}, {0.5f, 1}, {0, 0}, {110, 110}), kCoin,
                                      Velm::Color::FromRgb(0xFFC21C));
        item.amountText = &UiKit::Text(UiKit::Place("Amount", root.transform(), {0.5f, 0}, {0.5f, 0}, {0, 0}, {150, 50}), "", 40,
                                       kInk, Velm::TextAnchor::MiddleCenter, true);
    });
}

// One card: the pack's picture and amount on the left, the title above, the buy button with the
// price on the right.
Velm::Template CardTemplate() {
    return Velm::Template("IAPProduct", [](Velm::GameObject& root) {
        RectTransform& rect = root.AddComponent<RectTransform>();
        rect.SetSizeDelta({0, kCardHeight});
        // The product column controls its children's height, so the card has to ask for its 240
        // here; the size delta alone would not hold it. The width of 0 above is likewise filled in
        // by the column.
        root.AddComponent<Velm::UI::LayoutElement>().SetPreferredHeight(kCardHeight);
        UiKit::Image(rect, kCard, kCream).SetRaycastTarget(false);
        auto& card = root.AddComponent<IAPProductController>();

        // The insets run left, bottom, right, top. On the 240 high card the title therefore spans
        // heights 130 to 220, while the coin amount below it spans 20 to 110.
        card.productNameText = &UiKit::Text(UiKit::Fill("ProductName", root.transform(), 240, 130, 330, 20), "", 46, kInk,
                                            Velm::TextAnchor::MiddleLeft, true);
        // Long titles shrink to one line rather than wrap into the amount.
        card.productNameText->SetResizeTextForBestFit(true);
        card.productNameText->SetResizeTextMinSize(24);
        // The upper limit equals the size passed to UiKit::Text above, so best fit can shrink a
        // title but not enlarge a short one.
        card.productNameText->SetResizeTextMaxSize(46);
        RectTransform& coins = UiKit::Fill("CoinProductPanel", root.transform(), 20, 20, 330, 20);
        card.coinProductIcon = &UiKit::Image(UiKit::Place("Icon", coins.transform(), {0, 0.5f}, {0, 0.5f}, {0, 0}, {200, 200}), kCoin,
                                             Velm::Color::FromRgb(0xFFC21C));
        card.coinProductIcon->SetPreserveAspect(true);
        card.coinProductIcon->SetRaycastTarget(false);
        card.coinProductAmount = &UiKit::Text(UiKit::Fill("Amount", coins.transform(), 220, 0, 0, 110), "", 64,
                                              Velm::Color::FromRgb(0xE07A00), Velm::TextAnchor::MiddleLeft, true);
        card.coinProductPanel = &coins;

        // This panel has the same insets as CoinProductPanel and so lies on top of it. It starts
        // inactive to let the coin layout show; a card that switches to rewards has to turn the
        // one off and the other on.
        RectTransform& rewards = UiKit::Fill("RewardProductPanel", root.transform(), 20, 20, 330, 20);
        auto& row = rewards.gameObject().AddComponent<Velm::UI::HorizontalLayoutGroup>();
        row.SetSpacing(12);
        rewards.gameObject().SetActive(false);
        card.rewardProductPanel = &rewards;
        card.listIAPRewardItem.SetTemplate(RewardItemTemplate());

        RectTransform& buy = UiKit::Place("PurchaseButton", root.transform(), {1, 0.5f}, {1, 0.5f}, {-30, 0}, kBuySize);
        card.purchaseButton = &UiKit::Button(buy, kBuy, Velm::Color::FromRgb(0x3DBE4B));
        card.productPriceText = &UiKit::Text(UiKit::Fill("Price", buy.transform(), 10, 10, 10, 10), "", 60, Velm::Color::White(),
                                             Velm::TextAnchor::MiddleCenter, true);
        card.productPriceText->SetOutline(3, Velm::Color::FromRgb(0x17602A));
        card.productPriceText->SetRaycastTarget(false);
        // Capturing the reference by reference binds to the component itself, not to the local
        // name, so the handler stays valid after this builder returns. It does rely on the
        // component living as long as the button.
        card.purchaseButton->OnClick().Connect([&card] { card.OnClickPurchaseButton(); });
    });
}

Velm::Template PurchasedItemTemplate() {
    return Velm::Template("PurchasedItem", [](Velm::GameObject& root) {
        root.AddComponent<RectTransform>().SetSizeDelta({0, 180});
        root.AddComponent<Velm::UI::LayoutElement>().SetPreferredHeight(180);
        auto& line = root.AddComponent<PurchasedItemController>();
        // The icon ends at 80 + 170 = 250, so the amount's left inset of 300 leaves 50 between
        // them.
        line.productIcon = &UiKit::Image(UiKit::Place("Icon", root.transform(), {0, 0.5f}, {0, 0.5f}, {80, 0}, {170, 170}), kCoin,
                                         Velm::Color::FromRgb(0xFFC21C));
        line.productIcon->SetPreserveAspect(true);
        line.amountText = &UiKit::Text(UiKit::Fill("Amount", root.transform(), 300, 0, 40, 0), "+0", 84,
                                       Velm::Color::FromRgb(0xE07A00), Velm::TextAnchor::MiddleLeft, true);
    });
}

// Must run after the rest of the screen is built: the dim layer fills the root and has to lie over
// the panel and the close button. It fills the confirmation fields of the given controller, which
// must already exist.
void BuildConfirmation(IAPViewController& screen, Velm::Transform& root) {
    RectTransform& confirm = UiKit::Fill("ConfirmPanel", root);
    // Setting the colour again after Image returns makes sure the layer ends at 55 percent black,
    // whatever Image does with its own colour argument.
    UiKit::Image(confirm, kDim, Velm::Color{0, 0, 0, 0.55f}).SetColor(Velm::Color{0, 0, 0, 0.55f});
    screen.confirmGroup = &confirm.gameObject().AddComponent<Velm::UI::CanvasGroup>();
    // The group fades the dim layer and the box together, and starting at zero keeps both unseen
    // until the alpha is raised.
    screen.confirmGroup->SetAlpha(0);
    RectTransform& box = UiKit::Place("Box", confirm.transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {860, 820});
    UiKit::Image(box, kPanel, kCream);
    UiKit::Text(UiKit::Place("Title", box.transform(), {0.5f, 1}, {0.5f, 1}, {0, -50}, {760, 120}), "Thank you!", 80, kInk,
                Velm::TextAnchor::MiddleCenter, true);
    // Two purchased lines fit: 180 + 10 + 180 = 370 of the 380 here. The area ends 240 above the
    // box's bottom edge, just clear of the confirm button, whose top is at 60 + 170 = 230.
    RectTransform& content = UiKit::Place("PurchasedContent", box.transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 20}, {760, 380});
    auto& column = content.gameObject().AddComponent<Velm::UI::VerticalLayoutGroup>();
    column.SetSpacing(10);
    column.SetChildControlWidth(true);
    column.SetChildControlHeight(true);
    column.SetChildForceExpandWidth(true);
    // Without this, a single line would be given the whole height instead of its preferred 180.
    column.SetChildForceExpandHeight(false);
    screen.purchasedContent = &content;
    screen.listPurchasedItemController.SetTemplate(PurchasedItemTemplate());

    RectTransform& button = UiKit::Place("ConfirmButton", box.transform(), {0.5f, 0}, {0.5f, 0}, {0, 60}, {440, 170});
    UiKit::Button(button, kConfirm, Velm::Color::FromRgb(0xFFC21C), "Collect", 76).OnClick().Connect([&screen] {
        screen.OnClickConfirmButton();
    });
    screen.confirmButton = &button;
    screen.confirmPanel = &confirm;
}
}  // namespace

Velm::Template IAPViewTemplate() {
    return Velm::Template("IAPView", [](Velm::GameObject& root) {
        RectTransform& view = root.AddComponent<RectTransform>();
        view.Stretch();
        auto& screen = root.AddComponent<IAPViewController>();
        screen.viewType = ViewType::IAP_VIEW;
        screen.viewTransform = &view;
        screen.canvasGroup = &root.AddComponent<Velm::UI::CanvasGroup>();
        // The whole screen starts transparent, so it stays unseen until the alpha of this group is
        // raised.
        screen.canvasGroup->SetAlpha(0);
        UiKit::Image(UiKit::Fill("Background", root.transform()), kBackground, Velm::Color::FromRgb(0x8FD3F4));

        // The card panel, with the header standing on its top edge.
        RectTransform& panel = UiKit::Place("MainPanel", root.transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, kPanelSize);
        UiKit::Image(panel, kPanel, Velm::Color::FromRgb(0xFFE3B0));
        screen.mainPanel = &panel;
        RectTransform& header = UiKit::Rect("ShopHeader", panel.transform());
        // Anchoring to both top corners with the pivot on the bottom edge makes the header as wide
        // as the panel and stands it on the panel's top edge. A size delta of 0 means no extra
        // width, so it follows when the panel shrinks.
        header.SetAnchors({0, 1}, {1, 1});
        header.SetPivot({0.5f, 0});
        header.SetSizeDelta({0, kHeaderHeight});
        header.SetAnchoredPosition({0, 0});
        UiKit::Icon(header, kShop, 0.75f, {-330, 0});
        // The title keeps to the room between the icon and the coin box.
        UiKit::Text(UiKit::Fill("Title", header.transform(), 185, 0, 515, 0), "Shop", 84, Velm::Color::White(),
                    Velm::TextAnchor::MiddleLeft, true)
            .SetOutline(5, kInk);
        // Left of the close button in the screen's top right corner.
        RectTransform& coinBox = UiKit::Place("CoinBox", header.transform(), {1, 0.5f}, {1, 0.5f}, {-150, 0}, {360, 120});
        UiKit::Image(coinBox, kCard, kCream).SetRaycastTarget(false);
        RectTransform& coinIcon = UiKit::Place("CoinIcon", coinBox.transform(), {0, 0.5f}, {0, 0.5f}, {14, 0}, {96, 96});
        UiKit::Image(coinIcon, kCoin, Velm::Color::FromRgb(0xFFC21C)).SetRaycastTarget(false);
        screen.totalCoinTarget = &coinIcon;
        screen.totalCoinsText = &UiKit::Text(UiKit::Fill("CoinText", coinBox.transform(), 120, 0, 24, 0), "0", 56, kInk,
                                             Velm::TextAnchor::MiddleRight, true);
        screen.shopHeader = &header;

        RectTransform& content = UiKit::Fill("ProductContent", panel.transform(), 30, 30, 30, 30);
        auto& column = content.gameObject().AddComponent<Velm::UI::VerticalLayoutGroup>();
        column.SetSpacing(20);
        column.SetChildControlWidth(true);
        column.SetChildControlHeight(true);
        column.SetChildForceExpandWidth(true);
        column.SetChildForceExpandHeight(false);
        screen.productContent = &content;
        // The list gets just the template for its cards; the column above supplies the width, the
        // spacing and the place for them.
        screen.listIAPProductController.SetTemplate(CardTemplate());

        RectTransform& restore = UiKit::Place("RestoreButton", root.transform(), {0, 0}, {0, 0}, {40, 40}, {300, 120});
        UiKit::Button(restore, kBuy, Velm::Color::FromRgb(0x3DBE4B), "Restore", 48).OnClick().Connect([&screen] {
            screen.OnClickRestoreButton();
        });
        // Hidden by default, with its handler already connected, so showing it later takes no more
        // than activating the object kept in restoreButton.
        restore.gameObject().SetActive(false);
        screen.restoreButton = &restore;

        RectTransform& close = UiKit::Place("CloseButton", root.transform(), {1, 1}, {1, 1}, {-40, -60}, {150, 150});
        Velm::UI::Button& closeButton = UiKit::Button(close, kClose, Velm::Color::FromRgb(0xF0463C));
        UiKit::Icon(close, kCloseIcon, 0.6f);
        closeButton.OnClick().Connect([&screen] { screen.OnClickCloseButton(); });

        BuildConfirmation(screen, root.transform());
        // A purchase's coins fly from the confirmation into the coin box, for show.
        auto& flights = root.AddComponent<CoinFlightManager>();
        flights.root = &view;
        flights.coinTarget = &coinIcon;
        // The in-game screen leaves this flag at its default; here it is cleared so that the
        // flight is a picture of the payout and not the payout itself.
        flights.creditCoins = false;
        flights.listCoinEffect.SetTemplate(CoinEffectTemplate());
        screen.coinFlights = &flights;
    });
}

}  // namespace Quillmoor
