#include "app/templates/screens/ScreenTemplates.h"
#include "app/templates/screens/UiKit.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/screens/HomeViewController.h"

namespace Quillmoor {

namespace {
constexpr UiKit::Picture kBackground{"Backgrounds/Home"};
constexpr UiKit::Picture kTitle{"Title/Title"};
constexpr UiKit::Picture kPanel{"UI/Panel", 64};
constexpr UiKit::Picture kPlay{"UI/ButtonGreen", 48};
constexpr UiKit::Picture kCoin{"UI/Coin"};
constexpr Velm::Color kInk = Velm::Color::FromRgb(0x6B3A1F);

constexpr float kTopBarHeight = 150;
constexpr Velm::Vector2 kTitleSize{920, 460};
constexpr float kTitleFromTop = 560;  // the title's centre, below the top edge
constexpr Velm::Vector2 kPlaySize{520, 210};
constexpr float kPlayAboveMiddle = -180;
constexpr UiKit::Picture kLeaderboard{"UI/ButtonYellow", 48};
constexpr UiKit::Picture kTrophy{"UI/Trophy"};
constexpr Velm::Vector2 kLeaderboardSize{200, 160};
constexpr UiKit::Picture kShopButton{"UI/ButtonBlue", 48};
constexpr UiKit::Picture kShopIcon{"UI/Shop"};
}  // namespace

Velm::Template HomeViewTemplate() {
    return Velm::Template("HomeView", [](Velm::GameObject& root) {
        using Velm::UI::RectTransform;
        RectTransform& view = root.AddComponent<RectTransform>();
        view.Stretch();
        auto& screen = root.AddComponent<HomeViewController>();
        screen.viewType = ViewType::HOME_VIEW;

        UiKit::Image(UiKit::Fill("Background", root.transform()), kBackground, Velm::Color::FromRgb(0x8FD3F4));

        // Top bar: the player's level on the left, the coins on the right.
        RectTransform& top = UiKit::TopBar("TopPanel", root.transform(), kTopBarHeight);
        top.SetAnchoredPosition({0, 250});
        RectTransform& levelBox = UiKit::Place("LevelBox", top.transform(), {0, 0.5f}, {0, 0.5f}, {40, 0}, {400, 120});
        UiKit::Image(levelBox, kPanel, Velm::Color::FromRgb(0xFFF4DE)).SetRaycastTarget(false);
        screen.currentLevelText = &UiKit::Text(UiKit::Fill("LevelText", levelBox.transform(), 20, 0, 20, 0), "Level: 1", 56, kInk,
                                               Velm::TextAnchor::MiddleCenter, true);
        RectTransform& coinBox = UiKit::Place("CoinBox", top.transform(), {1, 0.5f}, {1, 0.5f}, {-40, 0}, {400, 120});
        UiKit::Image(coinBox, kPanel, Velm::Color::FromRgb(0xFFF4DE)).SetRaycastTarget(false);
        RectTransform& coinIcon = UiKit::Place("CoinIcon", coinBox.transform(), {0, 0.5f}, {0, 0.5f}, {14, 0}, {96, 96});
        UiKit::Image(coinIcon, kCoin, Velm::Color::FromRgb(0xFFC21C)).SetRaycastTarget(false);
        screen.totalCoinsText = &UiKit::Text(UiKit::Fill("CoinText", coinBox.transform(), 120, 0, 24, 0), "0", 56, kInk,
                                             Velm::TextAnchor::MiddleRight, true);
        screen.topPanelTrans = &top;

        RectTransform& title = UiKit::Place("GameName", root.transform(), {0.5f, 1}, {0.5f, 0.5f}, {0, -kTitleFromTop}, kTitleSize);
        UiKit::Image(title, kTitle, Velm::Color::FromRgb(0xFFC21C)).SetPreserveAspect(true);
        title.gameObject().GetComponent<Velm::UI::Image>()->SetRaycastTarget(false);
        screen.gameNameTrans = &title;

        RectTransform& play = UiKit::Place("PlayButton", root.transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, kPlayAboveMiddle}, kPlaySize);
        Velm::UI::Button& button = UiKit::Button(play, kPlay, Velm::Color::FromRgb(0x3DBE4B), "Play", 96);
        button.OnClick().Connect([&screen] { screen.OnClickPlayButton(); });
        screen.playButtonTrans = &play;

        RectTransform& leaderboard = UiKit::Place("LeaderboardButton", root.transform(), {0.5f, 0.5f}, {0.5f, 0.5f},
                                                  {0, kPlayAboveMiddle - kPlaySize.y - 60}, kLeaderboardSize);
        Velm::UI::Button& leaderboardButton = UiKit::Button(leaderboard, kLeaderboard, Velm::Color::FromRgb(0xFFC21C));
        UiKit::Icon(leaderboard, kTrophy, 0.7f);
        leaderboardButton.OnClick().Connect([&screen] { screen.OnClickLeaderboardButton(); });
        screen.leaderboardButtonTrans = &leaderboard;

        RectTransform& shop = UiKit::Place("ShopButton", root.transform(), {0.5f, 0.5f}, {0.5f, 0.5f},
                                           {0, kPlayAboveMiddle - kPlaySize.y - 60 - kLeaderboardSize.y - 40}, kLeaderboardSize);
        UiKit::Button(shop, kShopButton, Velm::Color::FromRgb(0x2F9BF0)).OnClick().Connect([&screen] { screen.OnClickShopButton(); });
        UiKit::Icon(shop, kShopIcon, 0.7f);
    });
}

}  // namespace Quillmoor
