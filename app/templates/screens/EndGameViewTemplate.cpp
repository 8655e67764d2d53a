/*
 * Builds the screen shown when a level ends: a dimmed backdrop, a result panel with banners and
 * stars, the main buttons, and a bar at the top and bottom. The build creates both variants of
 * what depends on the result, the two banners and the Next and Replay buttons, at the same spots
 * and leaves them active. Choosing between them is left to the code that holds the controllers'
 * pointers. Both bars start at hidden positions defined by the view controller, while the panel
 * and the main buttons are placed from the middle of the screen.
 */
#include <string>

#include "app/templates/screens/ScreenTemplates.h"
#include "app/templates/screens/UiKit.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/screens/EndGameViewController.h"
#include "game/screens/ResultPanelController.h"

namespace Quillmoor {

namespace {
constexpr UiKit::Picture kPanel{"UI/Panel", 64};
constexpr UiKit::Picture kWhite{"UI/White"};
constexpr UiKit::Picture kCoin{"UI/Coin"};
constexpr UiKit::Picture kStar{"UI/Star"};
constexpr UiKit::Picture kStarSlot{"UI/StarCover"};
constexpr UiKit::Picture kGlint{"Particles/Sparkle"};
constexpr UiKit::Picture kGreen{"UI/ButtonGreen", 48};
constexpr UiKit::Picture kYellow{"UI/ButtonYellow", 48};
constexpr UiKit::Picture kBlue{"UI/ButtonBlue", 48};
constexpr UiKit::Picture kNext{"UI/Next"};
constexpr UiKit::Picture kReplay{"UI/Replay"};
constexpr UiKit::Picture kHome{"UI/Home"};
constexpr UiKit::Picture kShop{"UI/Shop"};
constexpr Velm::Color kInk = Velm::Color::FromRgb(0x6B3A1F);
constexpr Velm::Color kCream = Velm::Color::FromRgb(0xFFF4DE);

constexpr float kTopBarHeight = 170;
constexpr Velm::Vector2 kResultSize{860, 640};
// The panel's centre is 160 above the middle, so with a height of 640 it reaches down to -160. The
// button row, 200 high around -330, begins at -230, which leaves a gap of 70.
constexpr float kResultAboveMiddle = 160;
constexpr float kStarSize = 190;
constexpr Velm::Vector2 kPlaySize{440, 180};
constexpr Velm::Vector2 kHomeSize{180, 180};
constexpr float kButtonsBelowMiddle = 330;
constexpr float kBottomBarHeight = 220;
constexpr Velm::Vector2 kBottomButtonSize{420, 150};
}  // namespace

using Velm::UI::RectTransform;

namespace {
// Builds two nested objects: the outer one carries the position, the controller and the canvas
// group, and the body inside it carries the visible contents. The body is what the controller gets
// as panelTrans, so scaling or shifting it leaves the panel's own placement untouched.
ResultPanelController& BuildResultPanel(Velm::Transform& view) {
    RectTransform& panel = UiKit::Place("ResultPanel", view, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, kResultAboveMiddle}, kResultSize);
    auto& result = panel.gameObject().AddComponent<ResultPanelController>();
    result.canvasGroup = &panel.gameObject().AddComponent<Velm::UI::CanvasGroup>();
    RectTransform& body = UiKit::Fill("Body", panel.transform());
    UiKit::Image(body, kPanel, kCream);
    result.panelTrans = &body;

    // Both banners go through this helper and land in the same place near the top of the body, so
    // showing both at once would print one over the other.
    const auto banner = [&](const char* name, const char* text, Velm::Color colour) {
        RectTransform& r = UiKit::Place(name, body.transform(), {0.5f, 1}, {0.5f, 1}, {0, -50}, {780, 130});
        Velm::UI::Text& t = UiKit::Text(r, text, 80, colour, Velm::TextAnchor::MiddleCenter, true);
        // Lets a text wider than the 780 box run past its sides on one line instead of wrapping.
        t.SetHorizontalOverflow(Velm::UI::Text::HorizontalOverflow::Overflow);
        t.SetOutline(4, Velm::Color::White());
        return &r.gameObject();
    };
    result.levelCompleted = banner("LevelCompleted", "Level Completed!", Velm::Color::FromRgb(0x2E9E3E));
    result.levelFailed = banner("LevelFailed", "Level Failed", Velm::Color::FromRgb(0xD0382E));

    const Velm::Vector2 places[3] = {{-240, -40}, {0, 10}, {240, -40}};
    // Each row holds the addresses of two controller fields, so the loop can fill the left, centre
    // and right fields with the same code. The rows must stay in the same order as places and
    // names, since one index reads all three.
    Velm::GameObject** marks[3][2] = {{&result.leftStar, &result.leftCover}, {&result.centerStar, &result.centerCover},
                                      {&result.rightStar, &result.rightCover}};
    const char* names[3] = {"Left", "Center", "Right"};
    for (int i = 0; i < 3; ++i) {
        // A std::string is needed for the joins below, because two plain character pointers can't
        // be added.
        const std::string name = names[i];
        const Velm::Vector2 at = places[i];
        const Velm::Vector2 size{kStarSize, kStarSize};
        // The slot is created first, the star next and the cover last, all under the body, so that
        // the star lies over its slot and the glint over the star.
        UiKit::Image(UiKit::Place(name + "Slot", body.transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, at, size), kStarSlot,
                     Velm::Color::FromRgb(0x7C8592))
            .SetRaycastTarget(false);
        RectTransform& star = UiKit::Place(name + "Star", body.transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, at, size);
        UiKit::Image(star, kStar, Velm::Color::FromRgb(0xFFC21C)).SetRaycastTarget(false);
        // The glint is 0.42 of 190, about 80 wide, and sits 50 right and 55 up from the star's
        // centre. It spans 10 to 90 across and 15 to 95 up, which keeps it within the upper right
        // quarter of the star's box.
        RectTransform& cover =
            UiKit::Place(name + "Cover", body.transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, at + Velm::Vector2{50, 55}, size * 0.42f);
        UiKit::Image(cover, kGlint, Velm::Color::White()).SetRaycastTarget(false);
        *marks[i][0] = &star.gameObject();
        *marks[i][1] = &cover.gameObject();
    }
    return result;
}
}  // namespace

Velm::Template EndGameViewTemplate() {
    return Velm::Template("EndGameView", [](Velm::GameObject& root) {
        RectTransform& view = root.AddComponent<RectTransform>();
        view.Stretch();
        auto& screen = root.AddComponent<EndGameViewController>();
        screen.viewType = ViewType::ENDGAME_VIEW;
        // This group covers the whole screen; the result panel has one of its own, so it can be
        // faded apart from the rest.
        screen.mainCanvasGroup = &root.AddComponent<Velm::UI::CanvasGroup>();

        // The dimmed board behind takes every tap that misses the buttons.
        UiKit::Image(UiKit::Fill("Shade", root.transform()), kWhite, Velm::Color::Black()).SetColor({0.08f, 0.05f, 0.12f, 0.62f});

        // The bars sit in a frame that the screen fits to the safe area; they carry their own
        // margins.
        RectTransform& safe = UiKit::Fill("SafeArea", root.transform());
        screen.safeAreaTrans = &safe;
        RectTransform& top = UiKit::TopBar("TopPanel", safe.transform(), kTopBarHeight);
        // The start position comes from the controller's own constant, so the built bar and the
        // code that moves it agree on where hidden is.
        top.SetAnchoredPosition({0, EndGameViewController::TopBarHiddenY});
        // The offset of -20 lowers the box in the 170 high bar: a height of 120 leaves 45 above it
        // and 5 below. The coin box uses the same offset to stay level.
        RectTransform& levelBox = UiKit::Place("LevelBox", top.transform(), {0, 0.5f}, {0, 0.5f}, {50, -20}, {330, 120});
        UiKit::Image(levelBox, kPanel, kCream).SetRaycastTarget(false);
        screen.currentLevelText = &UiKit::Text(UiKit::Fill("LevelText", levelBox.transform(), 16, 0, 16, 0), "Level: 1", 54, kInk,
                                               Velm::TextAnchor::MiddleCenter, true);
        RectTransform& coinBox = UiKit::Place("CoinBox", top.transform(), {1, 0.5f}, {1, 0.5f}, {-50, -20}, {330, 120});
        UiKit::Image(coinBox, kPanel, kCream).SetRaycastTarget(false);
        UiKit::Image(UiKit::Place("CoinIcon", coinBox.transform(), {0, 0.5f}, {0, 0.5f}, {14, 0}, {92, 92}), kCoin,
                     Velm::Color::FromRgb(0xFFC21C))
            .SetRaycastTarget(false);
        screen.totalCoinsText = &UiKit::Text(UiKit::Fill("CoinText", coinBox.transform(), 116, 0, 24, 0), "0", 54, kInk,
                                             Velm::TextAnchor::MiddleRight, true);
        screen.topPanelTrans = &top;

        // Placed under the root rather than the safe area, so a change to the safe area frame
        // doesn't move the panel.
        screen.resultPanel = &BuildResultPanel(root.transform());

        // Of the 720 width, Home takes 180 on the left and the play button 440 on the right,
        // leaving 100 between them.
        RectTransform& buttons =
            UiKit::Place("ButtonsPanel", root.transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -kButtonsBelowMiddle}, {720, 200});
        screen.buttonsPanelTrans = &buttons;
        RectTransform& home = UiKit::Place("HomeButton", buttons.transform(), {0, 0.5f}, {0, 0.5f}, {0, 0}, kHomeSize);
        UiKit::Button(home, kBlue, Velm::Color::FromRgb(0x2F9BF0)).OnClick().Connect([&screen] { screen.OnClickHomeButton(); });
        UiKit::Icon(home, kHome, 0.62f);
        screen.homeButtonTrans = &home;
        // Makes the Next and the Replay button. They differ in name, picture, label and icon, but
        // share one place and one click handler, so the handler can't tell from the call which was
        // pressed.
        const auto play = [&](const char* name, const UiKit::Picture& picture, Velm::Color fallback, const char* label,
                              const UiKit::Picture& icon) {
            RectTransform& r = UiKit::Place(name, buttons.transform(), {1, 0.5f}, {1, 0.5f}, {0, 0}, kPlaySize);
            UiKit::Button(r, picture, fallback).OnClick().Connect([&screen] { screen.OnClickPlayButton(); });
            UiKit::Text(UiKit::Fill("Label", r.transform(), 40, 10, 150, 8), label, 80, Velm::Color::White(),
                        Velm::TextAnchor::MiddleCenter, true)
                .SetOutline(3, Velm::Color{0, 0, 0, 0.45f});
            // The icon's centre is 440 / 2 - 90 = 130 right of the middle, or 350 from the left
            // edge. The label's right inset of 150 ends it at 290, short of the icon.
            UiKit::Icon(r, icon, 0.6f, {kPlaySize.x / 2 - 90, 0});
            return &r;
        };
        screen.nextLevelButtonTrans = play("NextButton", kGreen, Velm::Color::FromRgb(0x3DBE4B), "Next", kNext);
        screen.replayLevelButtonTrans = play("ReplayButton", kYellow, Velm::Color::FromRgb(0xFFC21C), "Replay", kReplay);

        // The shop and the store page, along the bottom.
        RectTransform& bottom = UiKit::BottomBar("BottomPanel", safe.transform(), kBottomBarHeight);
        bottom.SetAnchoredPosition({0, EndGameViewController::BottomBarHiddenY});
        screen.bottonPanelTrans = &bottom;
        // Makes a button of the bottom bar and wires it to the given controller method. The method
        // pointer is a parameter of this helper, so the click handler copies it; a reference would
        // dangle once the helper returns.
        const auto wide = [&](const char* name, float x, const UiKit::Picture& picture, Velm::Color fallback, const char* label,
                              const UiKit::Picture& icon, void (EndGameViewController::*click)()) {
            RectTransform& r = UiKit::Place(name, bottom.transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {x, 0}, kBottomButtonSize);
            UiKit::Button(r, picture, fallback).OnClick().Connect([&screen, click] { (screen.*click)(); });
            UiKit::Text(UiKit::Fill("Label", r.transform(), 130, 8, 24, 8), label, 60, Velm::Color::White(),
                        Velm::TextAnchor::MiddleCenter, true)
                .SetOutline(3, Velm::Color{0, 0, 0, 0.45f});
            // Mirrors the play button, with the icon on the left: -420 / 2 + 75 = -135 from the
            // middle is 75 from the left edge, and the label starts at 130.
            UiKit::Icon(r, icon, 0.66f, {-kBottomButtonSize.x / 2 + 75, 0});
            return &r;
        };
        // With a width of 420, centres at -230 and 230 leave 40 between the two buttons.
        screen.shopButtonTrans =
            wide("ShopButton", -230, kBlue, Velm::Color::FromRgb(0x2F9BF0), "Shop", kShop, &EndGameViewController::OnClickShopButton);
        screen.rateAppButtonTrans = wide("RateAppButton", 230, kGreen, Velm::Color::FromRgb(0x3DBE4B), "Rate us", kStar,
                                         &EndGameViewController::OnClickRateAppButton);
    });
}

}  // namespace Quillmoor
