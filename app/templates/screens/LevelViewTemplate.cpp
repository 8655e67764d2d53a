/*
 * Builds the level map's overlay as a template: a home button and a current-level button inside a
 * safe area, and a confirmation panel that starts hidden. Neither the root nor the safe area gets
 * a picture, so the map stays visible. The confirmation panel holds the level text, three stars
 * and the start and close buttons; the controller gets pointers to the panel, its text and its
 * stars, and all four buttons call it.
 */
#include "app/templates/screens/ScreenTemplates.h"
#include "app/templates/screens/UiKit.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/screens/LevelViewController.h"

namespace Quillmoor {

namespace {
constexpr UiKit::Picture kHome{"UI/Home"};
constexpr UiKit::Picture kCurrent{"UI/ButtonYellow", 48};
constexpr UiKit::Picture kPanel{"UI/Panel", 64};
constexpr UiKit::Picture kStar{"UI/Star"};
constexpr UiKit::Picture kStart{"UI/ButtonGreen", 48};
constexpr UiKit::Picture kClose{"UI/Close"};
constexpr UiKit::Picture kShade{"UI/White"};
constexpr Velm::Color kInk = Velm::Color::FromRgb(0x6B3A1F);

constexpr Velm::Vector2 kRoundButton{150, 150};
constexpr Velm::Vector2 kCurrentSize{420, 150};
constexpr Velm::Vector2 kPanelSize{820, 760};
constexpr Velm::Vector2 kStarSize{170, 170};
constexpr float kStarSpacing = 200;
constexpr float kSideStarDrop = 36;
constexpr Velm::Vector2 kStartSize{460, 180};
}  // namespace

Velm::Template LevelViewTemplate() {
    return Velm::Template("LevelView", [](Velm::GameObject& root) {
        using Velm::UI::RectTransform;
        RectTransform& view = root.AddComponent<RectTransform>();
        view.Stretch();
        auto& screen = root.AddComponent<LevelViewController>();
        screen.viewType = ViewType::LEVEL_VIEW;

        // The map shows through the screen; only the controls take taps.
        RectTransform& safe = UiKit::Fill("SafeArea", root.transform());
        screen.safeAreaTrans = &safe;
        screen.safeAreaPadding = BaseViewController::SafeAreaPadding;
        RectTransform& home = UiKit::Place("HomeButton", safe.transform(), {0, 1}, {0, 1}, {0, 0}, kRoundButton);
        UiKit::Button(home, kHome, Velm::Color::FromRgb(0x3D8BD9)).OnClick().Connect([&screen] { screen.OnClickHomeButton(); });
        RectTransform& current = UiKit::Place("CurrentLevelButton", safe.transform(), {0.5f, 0}, {0.5f, 0}, {0, 0}, kCurrentSize);
        UiKit::Button(current, kCurrent, Velm::Color::FromRgb(0xFFC21C), "My level", 60).OnClick().Connect([&screen] {
            screen.OnClickCurrentLevelButton();
        });

        // The confirmation panel over a shade that keeps taps off the map while it is open.
        RectTransform& confirm = UiKit::Fill("ConfirmPanel", root.transform());
        // SetColor follows because the fallback colour applies only if the picture is missing;
        // this way the shade gets the same dark tint in both cases.
        UiKit::Image(confirm, kShade, Velm::Color::White()).SetColor({0, 0, 0, 0.45f});
        screen.confirmPanel = &confirm.gameObject();
        RectTransform& panel = UiKit::Place("Panel", confirm.transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 40}, kPanelSize);
        UiKit::Image(panel, kPanel, Velm::Color::FromRgb(0xFFF4DE));
        screen.levelText = &UiKit::Text(UiKit::Place("LevelText", panel.transform(), {0.5f, 1}, {0.5f, 1}, {0, -70}, {700, 120}),
                                        "LEVEL: 1", 84, kInk, Velm::TextAnchor::MiddleCenter, true);
        // The explicit reference return type matters: without it the lambda would return by value,
        // and the addresses taken below would not be those of the images on the screen.
        const auto star = [&](const char* name, float x, float drop) -> Velm::UI::Image& {
            RectTransform& r = UiKit::Place(name, panel.transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {x, 50 - drop}, kStarSize);
            Velm::UI::Image& image = UiKit::Image(r, kStar, Velm::Color::FromRgb(0xFFC21C));
            image.SetRaycastTarget(false);
            image.SetPreserveAspect(true);
            return image;
        };
        // The stars sit 200 apart and are 170 wide, which leaves gaps of 30. The side ones are
        // centred 50 - 36 = 14 above the panel's middle and the centre one 50, forming a shallow
        // arch.
        screen.leftStar = &star("LeftStar", -kStarSpacing, kSideStarDrop);
        screen.centerStar = &star("CenterStar", 0, 0);
        screen.rightStar = &star("RightStar", kStarSpacing, kSideStarDrop);
        RectTransform& start = UiKit::Place("StartButton", panel.transform(), {0.5f, 0}, {0.5f, 0}, {0, 80}, kStartSize);
        UiKit::Button(start, kStart, Velm::Color::FromRgb(0x3DBE4B), "Start", 84).OnClick().Connect([&screen] {
            screen.OnClickStartButton();
        });
        // Centred 30 units inside the panel's corner and 130 wide, so it sticks out 35 units past
        // the top and right edges.
        RectTransform& close = UiKit::Place("CloseButton", panel.transform(), {1, 1}, {0.5f, 0.5f}, {-30, -30}, {130, 130});
        UiKit::Button(close, kClose, Velm::Color::FromRgb(0xE0523F)).OnClick().Connect([&screen] { screen.OnClickCloseButton(); });
        confirm.gameObject().SetActive(false);
    });
}

}  // namespace Quillmoor
