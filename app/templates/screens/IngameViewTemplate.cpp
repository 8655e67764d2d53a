#include "app/templates/coins/CoinEffectTemplate.h"
#include "app/templates/screens/ScreenTemplates.h"
#include "app/templates/screens/UiKit.h"
#include "engine/core/GameObject.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/effects/CoinEffectController.h"
#include "game/effects/CoinFlightManager.h"
#include "game/screens/IngameViewController.h"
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
constexpr float kBoxHeight = 110;
constexpr float kLevelWidth = 290;
constexpr float kCoinWidth = 290;
constexpr float kStarWidth = 330;
constexpr float kStarSize = 62;
}  // namespace

using Velm::UI::RectTransform;

namespace {
StarPanelController& BuildStarPanel(Velm::Transform& bar) {
    RectTransform& panel = UiKit::Place("StarPanel", bar, {0.5f, 1}, {0.5f, 1}, {0, -IngameViewController::TopBarInset},
                                        {kStarWidth, kBoxHeight + 20});
    UiKit::Image(panel, kDark, Velm::Color::FromRgb(0x3B2A4A)).SetRaycastTarget(false);
    auto& stars = panel.gameObject().AddComponent<StarPanelController>();
    RectTransform& clock = UiKit::Place("Clock", panel.transform(), {0, 1}, {0, 1}, {22, -12}, {56, 56});
    UiKit::Image(clock, kClock, Velm::Color::White()).SetRaycastTarget(false);
    stars.timeText = &UiKit::Text(UiKit::Place("TimeText", panel.transform(), {0, 1}, {0, 1}, {84, -6}, {230, 68}), "00:00", 54,
                                  Velm::Color::White(), Velm::TextAnchor::MiddleCenter, true);
    const float xs[3] = {-80, 0, 80};
    Velm::GameObject** marks[3][2] = {{&stars.leftStar, &stars.leftCover}, {&stars.centerStar, &stars.centerCover},
                                      {&stars.rightStar, &stars.rightCover}};
    const char* names[3] = {"Left", "Center", "Right"};
    for (int i = 0; i < 3; ++i) {
        const Velm::Vector2 at{xs[i], 10};
        const std::string name = names[i];
        // An empty slot shows where a star was lost; a glint sits on a star still held.
        UiKit::Image(UiKit::Place(name + "Slot", panel.transform(), {0.5f, 0}, {0.5f, 0}, at, {kStarSize, kStarSize}), kStarSlot,
                     Velm::Color::FromRgb(0x7C8592))
            .SetRaycastTarget(false);
        RectTransform& star = UiKit::Place(name + "Star", panel.transform(), {0.5f, 0}, {0.5f, 0}, at, {kStarSize, kStarSize});
        UiKit::Image(star, kStar, Velm::Color::FromRgb(0xFFC21C)).SetRaycastTarget(false);
        RectTransform& cover = UiKit::Place(name + "Cover", panel.transform(), {0.5f, 0}, {0.5f, 0}, at + Velm::Vector2{16, 18},
                                            {kStarSize * 0.45f, kStarSize * 0.45f});
        UiKit::Image(cover, kGlint, Velm::Color::White()).SetRaycastTarget(false);
        *marks[i][0] = &star.gameObject();
        *marks[i][1] = &cover.gameObject();
    }
    return stars;
}
}  // namespace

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
        bar.SetAnchoredPosition({0, IngameViewController::TopBarHiddenY});
        screen.topPanelTrans = &bar;

        RectTransform& levelBox = UiKit::Place("LevelBox", bar.transform(), {0, 1}, {0, 1}, {0, -IngameViewController::TopBarInset},
                                               {kLevelWidth, kBoxHeight});
        UiKit::Image(levelBox, kPanel, kCream).SetRaycastTarget(false);
        screen.levelText = &UiKit::Text(UiKit::Fill("LevelText", levelBox.transform(), 16, 0, 16, 0), "Level: 1", 50, kInk,
                                        Velm::TextAnchor::MiddleCenter, true);

        RectTransform& coinBox = UiKit::Place("CoinBox", bar.transform(), {1, 1}, {1, 1}, {0, -IngameViewController::TopBarInset},
                                              {kCoinWidth, kBoxHeight});
        UiKit::Image(coinBox, kPanel, kCream).SetRaycastTarget(false);
        RectTransform& coinIcon = UiKit::Place("CoinIcon", coinBox.transform(), {0, 0.5f}, {0, 0.5f}, {12, 0}, {86, 86});
        UiKit::Image(coinIcon, kCoin, Velm::Color::FromRgb(0xFFC21C)).SetRaycastTarget(false);
        screen.coinTargetTrans = &coinIcon;
        screen.coinText = &UiKit::Text(UiKit::Fill("CoinText", coinBox.transform(), 104, 0, 22, 0), "0", 50, kInk,
                                       Velm::TextAnchor::MiddleRight, true);

        screen.starPanel = &BuildStarPanel(bar.transform());

        // Payouts fly over the whole screen into the coin icon.
        auto& flights = root.AddComponent<CoinFlightManager>();
        flights.root = &view;
        flights.coinTarget = &coinIcon;
        flights.listCoinEffect.SetTemplate(CoinEffectTemplate());
        screen.coinFlights = &flights;
    });
}

}  // namespace Quillmoor
