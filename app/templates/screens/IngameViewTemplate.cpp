/*
 * Builds the in-game HUD with its booster row and pop-up panels, and wires them to their
 * controllers. IngameViewTemplate creates the root and IngameViewController, then calls one Build
 * function per part; each adds its own controller, fills that controller's fields and returns it
 * for the screen to keep. Button taps run through lambdas into the controller that owns the
 * button. The kBoosters table drives both the booster buttons and the message prompts by position,
 * so its order is shared with the pointer arrays in those two places. Children built later are
 * drawn over earlier ones, which fixes the order of the panels and of the layers inside them.
 */
#include <functional>
#include <string>

#include "app/templates/coins/CoinEffectTemplate.h"
#include "app/templates/screens/ScreenTemplates.h"
#include "app/templates/screens/UiKit.h"
#include "engine/core/GameObject.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "game/effects/CoinEffectController.h"
#include "game/effects/CoinFlightManager.h"
#include "game/rules/PowerUpType.h"
#include "game/screens/BasketItemController.h"
#include "game/screens/BasketPanelController.h"
#include "game/screens/BoostButtonController.h"
#include "game/screens/BoostPanelController.h"
#include "game/screens/IngameViewController.h"
#include "game/screens/MessagePanelController.h"
#include "game/screens/TutorialPanelController.h"
#include "game/screens/StarPanelController.h"

namespace Quillmoor {

namespace {
constexpr UiKit::Picture kPanel{"UI/Panel", 64};
constexpr UiKit::Picture kDark{"UI/PanelDark", 64};
constexpr UiKit::Picture kCoin{"UI/Coin"};
constexpr UiKit::Picture kStar{"UI/Star"};
constexpr UiKit::Picture kStarSlot{"UI/StarCover"};
constexpr UiKit::Picture kGlint{"Particles/Sparkle"};
constexpr UiKit::Picture kClock{"UI/Clock"};
constexpr Velm::Color kInk = Velm::Color::FromRgb(0x6B3A1F);
constexpr Velm::Color kCream = Velm::Color::FromRgb(0xFFF4DE);

// The strip across the top holds the bar; the bar's boxes start below the strip's top edge by the
// bar's own inset, which a notch's margin takes over.
constexpr float kStripHeight = 170;
// The level and coin boxes use this height as it is. The star panel adds 20 and is 130 high, to
// hold the clock line above the row of stars.
constexpr float kBoxHeight = 110;
// The level box sits at the bar's left end, the coin box at its right end and the star panel in
// the middle. They stay apart while the bar is at least 290 + 330 + 290 = 910 wide; widening one
// of them raises that limit.
constexpr float kLevelWidth = 290;
constexpr float kCoinWidth = 290;
constexpr float kStarWidth = 330;
// The stars are set 80 apart in BuildStarPanel, so this size leaves a gap of 18 between
// neighbours.
constexpr float kStarSize = 62;

// Booster buttons: square, in a row along the bottom that the layout fits into the safe area.
constexpr float kBoostSize = 200;
constexpr UiKit::Picture kBoostBack{"UI/ButtonBlue", 48};
constexpr UiKit::Picture kBadge{"UI/Badge"};
constexpr UiKit::Picture kPlus{"UI/Plus"};
constexpr UiKit::Picture kLock{"UI/Lock"};
constexpr UiKit::Picture kGreen{"UI/ButtonGreen", 48};
constexpr UiKit::Picture kRed{"UI/ButtonRed", 48};
constexpr UiKit::Picture kClose{"UI/Close"};
constexpr UiKit::Picture kHand{"UI/Hand"};
constexpr UiKit::Picture kRing{"UI/Ring"};
constexpr UiKit::Picture kWhite{"UI/White"};
// One booster's looks. The name also goes into object names, so "Swap" gives "SwapButton" in the
// row and "SwapPanel" in the message panel.
struct BoosterLook {
    PowerUpType type;
    const char* name;
    UiKit::Picture icon;
    const char* hint;
};
// The order is a contract. IngameViewTemplate matches all five entries to its button fields by
// index, and BuildMessagePanel matches the first four to its prompt fields. Moving an entry
// without moving those pointers would put a booster in another one's field; a new prompt-style
// booster has to go before Basket.
constexpr BoosterLook kBoosters[] = {
    {PowerUpType::Swap, "Swap", {"Boosters/IconSwap"}, "Tap a food to swap it for the one most needed"},
    {PowerUpType::Hammer, "Hammer", {"Boosters/IconHammer"}, "Tap a frozen food to break its ice"},
    {PowerUpType::Cooler, "Cooler", {"Boosters/IconCooler"}, "Tap a decaying food to keep it fresh"},
    {PowerUpType::Disruptor, "Disruptor", {"Boosters/IconDisruptor"}, "Tap a bomb to defuse it"},
    {PowerUpType::Basket, "Basket", {"Boosters/IconBasket"}, "Pick a food to drop on the board"},
};
// The first-play hints: the hand points at the board's bottom row, then at the tray.
constexpr const char* kFirstHint = "Tap a food to send it to the tray";
constexpr const char* kSecondHint = "Three alike clear and go to the customers. Serve them all before time runs out!";
// Offsets from the centre of the screen, because the hand is anchored there. A change to the
// board's or the tray's place on screen has to be followed here by hand.
constexpr Velm::Vector2 kFirstHand{60, -470};
constexpr Velm::Vector2 kSecondHand{0, -660};
}  // namespace

using Velm::UI::RectTransform;

namespace {
// Returns the controller with the time text and all six star objects filled in. The panel hangs
// from the bar's top edge by TopBarInset, like the level and coin boxes, so the three line up.
StarPanelController& BuildStarPanel(Velm::Transform& bar) {
    RectTransform& panel = UiKit::Place("StarPanel", bar, {0.5f, 1}, {0.5f, 1}, {0, -IngameViewController::TopBarInset},
                                        {kStarWidth, kBoxHeight + 20});
    UiKit::Image(panel, kDark, Velm::Color::FromRgb(0x3B2A4A)).SetRaycastTarget(false);
    auto& stars = panel.gameObject().AddComponent<StarPanelController>();
    RectTransform& clock = UiKit::Place("Clock", panel.transform(), {0, 1}, {0, 1}, {22, -12}, {56, 56});
    UiKit::Image(clock, kClock, Velm::Color::White()).SetRaycastTarget(false);
    // The clock ends at 22 + 56 = 78, and the text runs from 84 to 314 in a panel 330 wide.
    stars.timeText = &UiKit::Text(UiKit::Place("TimeText", panel.transform(), {0, 1}, {0, 1}, {84, -6}, {230, 68}), "00:00", 54,
                                  Velm::Color::White(), Velm::TextAnchor::MiddleCenter, true);
    const float xs[3] = {-80, 0, 80};
    // Pointers to the controller's fields let the loop below fill all six. In each pair the star
    // comes first and its cover second, and the rows must keep the left-to-right order of xs and
    // names.
    Velm::GameObject** marks[3][2] = {{&stars.leftStar, &stars.leftCover}, {&stars.centerStar, &stars.centerCover},
                                      {&stars.rightStar, &stars.rightCover}};
    const char* names[3] = {"Left", "Center", "Right"};
    // Each round stacks three pictures at one spot: the slot, the star over it, the glint on top.
    // The slot is not kept in the controller, so it stays in place and shows through once the star
    // above it is switched off.
    for (int i = 0; i < 3; ++i) {
        const Velm::Vector2 at{xs[i], 10};
        const std::string name = names[i];
        // An empty slot shows where a star was lost; a glint sits on a star still held.
        UiKit::Image(UiKit::Place(name + "Slot", panel.transform(), {0.5f, 0}, {0.5f, 0}, at, {kStarSize, kStarSize}), kStarSlot,
                     Velm::Color::FromRgb(0x7C8592))
            .SetRaycastTarget(false);
        RectTransform& star = UiKit::Place(name + "Star", panel.transform(), {0.5f, 0}, {0.5f, 0}, at, {kStarSize, kStarSize});
        UiKit::Image(star, kStar, Velm::Color::FromRgb(0xFFC21C)).SetRaycastTarget(false);
        // Despite its name, the cover carries the glint, while the "UI/StarCover" picture belongs
        // to the slot. It measures 62 * 0.45 = 27.9 and is shifted to the star's upper right: for
        // the left star, to x = -80 + 16 = -64 and y = 10 + 18 = 28.
        RectTransform& cover = UiKit::Place(name + "Cover", panel.transform(), {0.5f, 0}, {0.5f, 0}, at + Velm::Vector2{16, 18},
                                            {kStarSize * 0.45f, kStarSize * 0.45f});
        UiKit::Image(cover, kGlint, Velm::Color::White()).SetRaycastTarget(false);
        *marks[i][0] = &star.gameObject();
        *marks[i][1] = &cover.gameObject();
    }
    return stars;
}
}  // namespace

namespace {
// Builds one square booster button under the row and returns its controller. The layers go from
// the bottom up: icon, amount badge, plus badge, lock cover. As built, the button looks unlocked
// and in stock, since the plus badge and the cover start inactive.
BoostButtonController& BuildBoostButton(Velm::Transform& row, const BoosterLook& look, IngameViewController& screen) {
    RectTransform& r = UiKit::Rect(std::string(look.name) + "Button", row);
    r.SetSizeDelta({kBoostSize, kBoostSize});
    auto& button = r.gameObject().AddComponent<BoostButtonController>();
    button.powerUpType = look.type;
    UiKit::Button(r, kBoostBack, Velm::Color::FromRgb(0x2F9BF0)).OnClick().Connect([&button] { button.OnClick(); });

    RectTransform& bottom = UiKit::Fill("Bottom", r.transform());
    button.bottomPanel = &bottom.gameObject();
    button.boostIcon = &UiKit::Icon(bottom, look.icon, 0.0f);
    // The field above holds the Image, so the icon's rect is fetched as the first child of the
    // bottom panel. This works because the icon is the first thing put there; another child added
    // before it would be resized in its place.
    RectTransform& icon = *RectTransform::Of(*bottom.gameObject().Children().front());
    // The scale given to Icon above is 0, so the icon gets its size here: 200 * 0.68 = 136.
    icon.SetSizeDelta({kBoostSize * 0.68f, kBoostSize * 0.68f});

    RectTransform& badge = UiKit::Place("AmountBadge", r.transform(), {1, 1}, {0.5f, 0.5f}, {-22, -22}, {76, 76});
    UiKit::Image(badge, kBadge, Velm::Color::FromRgb(0xE53935)).SetRaycastTarget(false);
    button.amountText = &UiKit::Text(UiKit::Fill("Amount", badge.transform()), "1", 44, Velm::Color::White(),
                                     Velm::TextAnchor::MiddleCenter, true);
    // This keeps the whole badge and not just its text, so that hiding it takes the red disc away
    // together with the number.
    button.amountTextTrans = &badge.gameObject();
    // Same corner, pivot and size as the amount badge, so the two are meant to take turns. With
    // its centre 22 inside the corner and a half width of 38, a badge sticks out of the button by
    // 16.
    RectTransform& plus = UiKit::Place("PlusBadge", r.transform(), {1, 1}, {0.5f, 0.5f}, {-22, -22}, {76, 76});
    UiKit::Image(plus, kPlus, Velm::Color::FromRgb(0x3DBE4B)).SetRaycastTarget(false);
    button.plusButtonTrans = &plus.gameObject();
    plus.gameObject().SetActive(false);

    // The cover takes the taps of a locked booster.
    RectTransform& cover = UiKit::Fill("Locked", r.transform());
    // Built last to lie over the icon and both badges. Unlike the pictures around it, it stays a
    // raycast target, and that is what stops the taps; the lock on it gives up its own.
    UiKit::Image(cover, kDark, Velm::Color::FromRgb(0x3B2A4A));
    UiKit::Image(UiKit::Place("Lock", cover.transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 18}, {96, 96}), kLock, Velm::Color::White())
        .SetRaycastTarget(false);
    button.levelText = &UiKit::Text(UiKit::Place("Level", cover.transform(), {0.5f, 0}, {0.5f, 0}, {0, 10}, {190, 60}), "Lv.1", 44,
                                    Velm::Color::White(), Velm::TextAnchor::MiddleCenter, true);
    button.blockedPanel = &cover.gameObject();
    cover.gameObject().SetActive(false);
    (void)screen;
    return button;
}

// A centred panel body with a close button at its top-right corner.
RectTransform& Dialog(const char* name, Velm::Transform& parent, Velm::Vector2 size, const std::function<void()>& onClose) {
    // The body sits 60 above the centre of its parent. Callers add their content to the returned
    // rect, so the close button is its first child and later content that reaches the corner would
    // be drawn over it.
    RectTransform& body = UiKit::Place(name, parent, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 60}, size);
    UiKit::Image(body, kPanel, kCream);
    RectTransform& close = UiKit::Place("CloseButton", body.transform(), {1, 1}, {0.5f, 0.5f}, {-30, -30}, {110, 110});
    UiKit::Button(close, kClose, Velm::Color::FromRgb(0xD0382E)).OnClick().Connect(onClose);
    return body;
}

// The dim layer under a panel, which also keeps taps off the board.
void Shade(Velm::Transform& panel) {
    // Call this before the dialog body is built, or the dim layer will cover the body and take its
    // taps. The colour is set after Image returns, so the final alpha is 0.55 in any case.
    UiKit::Image(UiKit::Fill("Shade", panel), kWhite, Velm::Color::Black()).SetColor({0.08f, 0.05f, 0.12f, 0.55f});
}

// The purchase dialog for boosters. The picture, amount and price set here are starting values;
// the controller keeps pointers to all three, so one panel can serve different boosters.
BoostPanelController& BuildBoostPanel(Velm::Transform& view) {
    RectTransform& root = UiKit::Fill("BoostPanel", view);
    auto& panel = root.gameObject().AddComponent<BoostPanelController>();
    Shade(root.transform());
    RectTransform& body = Dialog("Body", root.transform(), {780, 700}, [&panel] { panel.OnClickCloseButton(); });
    // The body alone is handed over, not the root, so moving or scaling it leaves the dim layer
    // filling the screen.
    panel.mainPanelTrans = &body;
    UiKit::Text(UiKit::Place("Title", body.transform(), {0.5f, 1}, {0.5f, 1}, {0, -40}, {600, 100}), "Get more", 72, kInk,
                Velm::TextAnchor::MiddleCenter, true);
    RectTransform& icon = UiKit::Place("BoostIcon", body.transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 90}, {200, 200});
    panel.boostIcon = &UiKit::Image(icon, {"Boosters/IconHammer"}, Velm::Color::White());
    panel.boostIcon->SetPreserveAspect(true);
    panel.boostIcon->SetRaycastTarget(false);

    // The buttons stand 230 to either side of the centre. The amount reaches 150 and a button
    // starts at 230 - 60 = 170, which leaves 20 on each side.
    RectTransform& minus = UiKit::Place("MinusButton", body.transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {-230, -90}, {120, 120});
    panel.minusButton = &UiKit::Button(minus, kRed, Velm::Color::FromRgb(0xF0463C), "-", 80);
    panel.minusButton->OnClick().Connect([&panel] { panel.OnClickMinusButton(); });
    panel.amountText = &UiKit::Text(UiKit::Place("Amount", body.transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -90}, {300, 110}), "x1",
                                    76, kInk, Velm::TextAnchor::MiddleCenter, true);
    RectTransform& plus = UiKit::Place("PlusButton", body.transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {230, -90}, {120, 120});
    panel.plusButton = &UiKit::Button(plus, kGreen, Velm::Color::FromRgb(0x3DBE4B), "+", 80);
    panel.plusButton->OnClick().Connect([&panel] { panel.OnClickPlusButton(); });

    RectTransform& buy = UiKit::Place("PurchaseButton", body.transform(), {0.5f, 0}, {0.5f, 0}, {0, 50}, {420, 150});
    panel.purchaseButton = &UiKit::Button(buy, kGreen, Velm::Color::FromRgb(0x3DBE4B));
    panel.purchaseButton->OnClick().Connect([&panel] { panel.OnClickPurchaseButton(); });
    UiKit::Image(UiKit::Place("Coin", buy.transform(), {0, 0.5f}, {0, 0.5f}, {40, 0}, {90, 90}), kCoin, Velm::Color::FromRgb(0xFFC21C))
        .SetRaycastTarget(false);
    // The coin ends at 40 + 90 = 130, so the left inset of 140 clears it and leaves 420 - 140 - 30
    // = 250 for the price.
    panel.priceText = &UiKit::Text(UiKit::Fill("Price", buy.transform(), 140, 10, 30, 10), "25", 72, Velm::Color::White(),
                                   Velm::TextAnchor::MiddleCenter, true);
    panel.buttonTarget = &buy;
    panel.showCoinCostEffect = true;
    root.gameObject().SetActive(false);
    return panel;
}

MessagePanelController& BuildMessagePanel(Velm::Transform& view) {
    // The prompt sits above the booster row and leaves the board free for the aimed tap.
    RectTransform& root = UiKit::Place("MessagePanel", view, {0.5f, 0}, {0.5f, 0}, {0, 300}, {940, 190});
    // The root stands 300 above the bottom edge. The booster row ends at 24 + 200 = 224 when
    // unscaled, so 76 stay free between them for the badges that stick out.
    auto& panel = root.gameObject().AddComponent<MessagePanelController>();
    panel.canvasGroup = &root.gameObject().AddComponent<Velm::UI::CanvasGroup>();
    RectTransform& body = UiKit::Fill("Body", root.transform());
    UiKit::Image(body, kDark, Velm::Color::FromRgb(0x3B2A4A));
    panel.panelTrans = &body;
    // Must follow the order of the first four entries of kBoosters. Basket has no slot, because it
    // opens a panel of its own in place of a prompt.
    Velm::GameObject** slots[] = {&panel.swapPanel, &panel.hammerPanel, &panel.coolerPanel, &panel.disruptorPanel};
    for (int i = 0; i < 4; ++i) {
        const BoosterLook& look = kBoosters[i];
        // The right inset of 150 keeps the hint off the close button, which takes 24 + 110 = 134
        // there. The hint itself gets 940 - 30 - 150 - 150 = 610 beside the icon.
        RectTransform& sub = UiKit::Fill(std::string(look.name) + "Panel", body.transform(), 30, 10, 150, 10);
        UiKit::Image(UiKit::Place("Icon", sub.transform(), {0, 0.5f}, {0, 0.5f}, {0, 0}, {130, 130}), look.icon, Velm::Color::White())
            .SetRaycastTarget(false);
        UiKit::Text(UiKit::Fill("Hint", sub.transform(), 150, 0, 0, 0), look.hint, 46, Velm::Color::White(),
                    Velm::TextAnchor::MiddleLeft, true);
        *slots[i] = &sub.gameObject();
        // All four prompts fill the same area, so they start hidden and one at a time should be
        // switched on. The root is hidden as well, so showing a prompt means activating both.
        sub.gameObject().SetActive(false);
    }
    RectTransform& close = UiKit::Place("CloseButton", body.transform(), {1, 0.5f}, {1, 0.5f}, {-24, 0}, {110, 110});
    UiKit::Button(close, kClose, Velm::Color::FromRgb(0xD0382E)).OnClick().Connect([&panel] { panel.OnClickCloseButton(); });
    root.gameObject().SetActive(false);
    return panel;
}

// The cell has a fixed size of 150 by 150, which the basket's row leaves alone. With insets of 18
// the food picture gets 114 by 114; it gives up its taps so that they reach the button beneath.
Velm::Template BasketItemTemplate() {
    return Velm::Template("BasketItem", [](Velm::GameObject& o) {
        RectTransform& r = o.AddComponent<RectTransform>();
        r.SetSizeDelta({150, 150});
        auto& item = o.AddComponent<BasketItemController>();
        UiKit::Button(r, kPanel, kCream).OnClick().Connect([&item] { item.OnClickSpawnButton(); });
        RectTransform& icon = UiKit::Fill("FoodIcon", r.transform(), 18, 18, 18, 18);
        item.foodIcon = &UiKit::Image(icon, {"FoodIcons/Apple"}, Velm::Color::White());
        item.foodIcon->SetPreserveAspect(true);
        item.foodIcon->SetRaycastTarget(false);
    });
}

BasketPanelController& BuildBasketPanel(Velm::Transform& view) {
    RectTransform& root = UiKit::Fill("BasketPanel", view);
    auto& panel = root.gameObject().AddComponent<BasketPanelController>();
    Shade(root.transform());
    RectTransform& body = Dialog("Body", root.transform(), {900, 560}, [&panel] { panel.OnClickCloseButton(); });
    panel.mainPanelTrans = &body;
    UiKit::Text(UiKit::Place("Title", body.transform(), {0.5f, 1}, {0.5f, 1}, {0, -40}, {640, 100}), "Pick a food", 72, kInk,
                Velm::TextAnchor::MiddleCenter, true);
    // The row is 900 - 40 - 40 = 820 wide. Five cells with gaps of 16 take 5 * 150 + 4 * 16 = 814
    // and fit; a sixth would need 980 and run over the edges. The top inset of 170 clears the
    // title, which ends at 140.
    RectTransform& content = UiKit::Fill("Content", body.transform(), 40, 60, 40, 170);
    auto& layout = content.gameObject().AddComponent<Velm::UI::HorizontalLayoutGroup>();
    layout.SetSpacing(16);
    layout.SetChildAlignment(Velm::TextAnchor::MiddleCenter);
    layout.SetChildControlWidth(false);
    layout.SetChildControlHeight(false);
    layout.SetChildForceExpandWidth(false);
    layout.SetChildForceExpandHeight(false);
    panel.contentTrans = &content;
    panel.itemTemplate = BasketItemTemplate();
    // The body starts at scale zero, unlike the one in BuildBoostPanel. Activating the root alone
    // would show just the dim layer, so the body has to be scaled up through mainPanelTrans.
    body.transform().SetLocalScale({0, 0, 0});
    root.gameObject().SetActive(false);
    return panel;
}

// Sets up both steps of the tutorial at once: the first text and hand position are already on
// display, and the second pair waits in the controller for the tap that moves on.
TutorialPanelController& BuildTutorialPanel(Velm::Transform& view) {
    RectTransform& root = UiKit::Fill("TutorialPanel", view);
    auto& panel = root.gameObject().AddComponent<TutorialPanelController>();
    // One button over everything: any tap moves the tutorial on.
    UiKit::Image(root, kWhite, Velm::Color::Black()).SetColor({0, 0, 0, 0.35f});
    auto& tap = root.gameObject().AddComponent<Velm::UI::Button>();
    // Without this the button's pressed and hover states could tint the dim layer, and the whole
    // screen would flicker at a tap.
    tap.SetTransition(Velm::UI::Selectable::Transition::None);
    tap.OnClick().Connect([&panel] { panel.OnClick(); });
    RectTransform& hand = UiKit::Place("Hand", root.transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, kFirstHand, {170, 170});
    // The ring is a child of the hand, so it moves along when the hand goes to the second
    // position. It is built before the hand's picture and so lies under it.
    RectTransform& ring = UiKit::Place("Ring", hand.transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {-40, 50}, {90, 90});
    panel.circleImage = &UiKit::Image(ring, kRing, Velm::Color::White());
    panel.circleImage->SetRaycastTarget(false);
    panel.circleTrans = &ring;
    UiKit::Image(UiKit::Fill("Picture", hand.transform()), kHand, Velm::Color::White()).SetRaycastTarget(false);
    panel.handTrans = &hand;
    RectTransform& box = UiKit::Place("Instruction", root.transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 120}, {900, 220});
    UiKit::Image(box, kPanel, kCream).SetRaycastTarget(false);
    panel.instructionText = &UiKit::Text(UiKit::Fill("Text", box.transform(), 40, 20, 40, 20), kFirstHint, 54, kInk,
                                         Velm::TextAnchor::MiddleCenter, true);
    panel.firstInstruction = kFirstHint;
    panel.secondInstruction = kSecondHint;
    panel.firstPos = kFirstHand;
    panel.secondPos = kSecondHand;
    root.gameObject().SetActive(false);
    return panel;
}
}  // namespace

// Entry point for the screen. The controller is added before any part is built, because the
// handlers and fields below refer to it.
Velm::Template IngameViewTemplate() {
    return Velm::Template("IngameView", [](Velm::GameObject& root) {
        RectTransform& view = root.AddComponent<RectTransform>();
        view.Stretch();
        auto& screen = root.AddComponent<IngameViewController>();
        screen.viewType = ViewType::INGAME_VIEW;
        screen.viewTransform = &view;

        RectTransform& strip = UiKit::Place("HudContent", root.transform(), {0.5f, 1}, {0.5f, 1}, {0, 0},
                                            {IngameViewController::MaxHudWidth, kStripHeight});
        screen.hudContent = &strip;
        RectTransform& bar = UiKit::TopBar("TopPanel", strip.transform(), kStripHeight);
        // The bar starts at its hidden position and has to be slid into view. Its boxes are its
        // children and move with it, while the strip stays put as the frame it moves in.
        bar.SetAnchoredPosition({0, IngameViewController::TopBarHiddenY});
        screen.topPanelTrans = &bar;

        RectTransform& levelBox = UiKit::Place("LevelBox", bar.transform(), {0, 1}, {0, 1}, {0, -IngameViewController::TopBarInset},
                                               {kLevelWidth, kBoxHeight});
        UiKit::Image(levelBox, kPanel, kCream).SetRaycastTarget(false);
        screen.levelText = &UiKit::Text(UiKit::Fill("LevelText", levelBox.transform(), 16, 0, 16, 0), "Level: 1", 50, kInk,
                                        Velm::TextAnchor::MiddleCenter, true);

        RectTransform& coinBox = UiKit::Place("CoinBox", bar.transform(), {1, 1}, {1, 1}, {0, -IngameViewController::TopBarInset},
                                              {kCoinWidth, kBoxHeight});
        // A tap on the coins opens the shop; the plus badge says so.
        UiKit::Button(coinBox, kPanel, kCream).OnClick().Connect([&screen] { screen.OnClickShopButton(); });
        screen.shopButtonTrans = &coinBox;
        RectTransform& coinIcon = UiKit::Place("CoinIcon", coinBox.transform(), {0, 0.5f}, {0, 0.5f}, {12, 0}, {86, 86});
        UiKit::Image(coinIcon, kCoin, Velm::Color::FromRgb(0xFFC21C)).SetRaycastTarget(false);
        screen.coinTargetTrans = &coinIcon;
        // The left inset of 104 clears the icon, which ends at 12 + 86 = 98. The right inset of 40
        // clears the plus badge, which reaches 8 + 29 = 37 into the box, so 290 - 104 - 40 = 146
        // are left for the number.
        screen.coinText = &UiKit::Text(UiKit::Fill("CoinText", coinBox.transform(), 104, 0, 40, 0), "0", 50, kInk,
                                       Velm::TextAnchor::MiddleRight, true);
        RectTransform& shopBadge = UiKit::Place("ShopBadge", coinBox.transform(), {1, 0}, {0.5f, 0.5f}, {-8, 8}, {58, 58});
        UiKit::Image(shopBadge, kPlus, Velm::Color::FromRgb(0x3DBE4B)).SetRaycastTarget(false);

        screen.starPanel = &BuildStarPanel(bar.transform());

        RectTransform& row = UiKit::Place("BoostButtonRow", root.transform(), {0.5f, 0}, {0.5f, 0}, {0, 24},
                                          {IngameViewController::MaxHudWidth, kBoostSize});
        auto& layout = row.gameObject().AddComponent<Velm::UI::HorizontalLayoutGroup>();
        layout.SetChildAlignment(Velm::TextAnchor::LowerCenter);
        layout.SetChildControlWidth(false);
        layout.SetChildControlHeight(false);
        layout.SetChildForceExpandWidth(false);
        layout.SetChildForceExpandHeight(false);
        // The row counts each button's scale when placing it. Five buttons need 1000 at full size;
        // at a scale of 0.8 they need 800, and the row closes up instead of leaving gaps. Aligned
        // to the lower centre, smaller buttons still stand on the bottom line.
        layout.SetChildScaleWidth(true);
        layout.SetChildScaleHeight(true);
        screen.boostButtonRow = &layout;
        BoostButtonController** buttons[] = {&screen.swapButton, &screen.hammerButton, &screen.coolerButton, &screen.disruptorButton,
                                             &screen.basketButton};
        // Index i picks both the field and the kBoosters entry, so the array above must hold the
        // five fields in the table's order.
        for (int i = 0; i < 5; ++i) *buttons[i] = &BuildBoostButton(row.transform(), kBoosters[i], screen);

        // The panels are built after the HUD so that they lie over it, and the tutorial comes last
        // so that its full-screen button is above all the others. All four start inactive and take
        // no taps until they are shown.
        screen.messagePanel = &BuildMessagePanel(root.transform());
        screen.basketPanel = &BuildBasketPanel(root.transform());
        screen.boostPanel = &BuildBoostPanel(root.transform());
        screen.tutorialPanel = &BuildTutorialPanel(root.transform());

        // Payouts fly over the whole screen into the coin icon.
        auto& flights = root.AddComponent<CoinFlightManager>();
        flights.root = &view;
        // The same icon that stands beside the coin total, so the coins land where the number is
        // shown. It is part of the sliding bar, so its place on screen depends on the bar being
        // down.
        flights.coinTarget = &coinIcon;
        flights.listCoinEffect.SetTemplate(CoinEffectTemplate());
        screen.coinFlights = &flights;
    });
}

}  // namespace Quillmoor
