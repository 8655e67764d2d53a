/*
 * Builds the home screen with its bars, title, buttons and two animated customers, and the
 * settings pop-up that lies over it. Small tables describe the repeated buttons and customers; a
 * loop turns each row into objects and writes the resulting pointers into the controller fields
 * named by that row. Clicks and slider changes are forwarded to methods of the two controllers.
 * The bars are built outside their resting places and the pop-up is built closed, so the finished
 * tree is a starting state that the controllers have to bring into view.
 */
#include <string>

#include "app/templates/screens/ScreenTemplates.h"
#include "app/templates/screens/UiKit.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Slider.h"
#include "game/screens/HomeViewController.h"
#include "game/screens/SettingPanelController.h"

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
// Measured upwards from the middle, so the negative value puts the button's centre 180 below it.
// The rows of small buttons are derived from this value and move along with it.
constexpr float kPlayAboveMiddle = -180;
constexpr UiKit::Picture kSmallButton{"UI/ButtonYellow", 48};
constexpr UiKit::Picture kTrophy{"UI/Trophy"};
constexpr UiKit::Picture kGift{"UI/Gift"};
constexpr UiKit::Picture kShopButton{"UI/ButtonBlue", 48};
constexpr UiKit::Picture kShopIcon{"UI/Shop"};
constexpr UiKit::Picture kSettings{"UI/Settings"};
constexpr UiKit::Picture kClose{"UI/ButtonRed", 48};
constexpr UiKit::Picture kCloseIcon{"UI/Close"};
constexpr UiKit::Picture kTrack{"UI/SliderTrack", 24};
constexpr UiKit::Picture kFill{"UI/SliderFill", 24};
constexpr UiKit::Picture kKnob{"UI/SliderKnob"};
constexpr UiKit::Picture kSoundOn{"UI/SoundOn"};
constexpr UiKit::Picture kSoundOff{"UI/SoundOff"};
constexpr UiKit::Picture kMusicOn{"UI/MusicOn"};
constexpr UiKit::Picture kMusicOff{"UI/MusicOff"};
constexpr UiKit::Picture kStar{"UI/Star"};
constexpr UiKit::Picture kHome{"UI/Home"};
constexpr Velm::Vector2 kSmallButtonSize{200, 160};
constexpr Velm::Vector2 kCustomerSize{300, 375};
constexpr Velm::Vector2 kSettingPanelSize{900, 1100};
constexpr float kSettingCloseSize = 130;
constexpr float kSettingCloseInset = 30;  // the close button's centre, in from the panel's corner
// Frames are numbered from 0, so 4 stands for Idle_0 to Idle_3.
constexpr int kCustomerFrames = 4;

using Velm::UI::RectTransform;

// One volume row: the on and off icons on the left, the slider to their right.
Velm::UI::Slider& VolumeRow(Velm::Transform& parent, const char* name, float y, const UiKit::Picture& on, const UiKit::Picture& off,
                            RectTransform*& onTrans, RectTransform*& offTrans) {
    // Of the 760 width, the icons take 120 on the left and the slider 580 on the right, which
    // leaves 60 between them.
    RectTransform& row = UiKit::Place(name, parent, {0.5f, 1}, {0.5f, 0.5f}, {0, y}, {760, 130});
    RectTransform& onIcon = UiKit::Place("On", row.transform(), {0, 0.5f}, {0, 0.5f}, {0, 0}, {120, 120});
    UiKit::Image(onIcon, on, Velm::Color::FromRgb(0x3DBE4B)).SetRaycastTarget(false);
    RectTransform& offIcon = UiKit::Place("Off", row.transform(), {0, 0.5f}, {0, 0.5f}, {0, 0}, {120, 120});
    UiKit::Image(offIcon, off, Velm::Color::FromRgb(0x9A9A9A)).SetRaycastTarget(false);
    // The two icons lie on the same spot and both start active. Their pointers go back through the
    // reference parameters, so the caller's controller can show one and hide the other.
    onTrans = &onIcon;
    offTrans = &offIcon;

    RectTransform& bar = UiKit::Place("Slider", row.transform(), {1, 0.5f}, {1, 0.5f}, {0, 0}, {580, 60});
    // The track stays open to raycasts while the fill and the knob are taken out, so a press
    // anywhere on the bar lands on the object that carries the slider.
    UiKit::Image(bar, kTrack, Velm::Color::FromRgb(0x8A5A3A));
    auto& slider = bar.gameObject().AddComponent<Velm::UI::Slider>();
    slider.SetTransition(Velm::UI::Selectable::Transition::None);
    RectTransform& fillArea = UiKit::Fill("FillArea", bar.transform(), 6, 6, 6, 6);
    RectTransform& fill = UiKit::Rect("Fill", fillArea.transform());
    // Both anchors sit at the left edge, and the size adds nothing to them, so the fill begins
    // with no width and the full height of its area.
    fill.SetAnchors({0, 0}, {0, 1});
    fill.SetSizeDelta({0, 0});
    UiKit::Image(fill, kFill, Velm::Color::FromRgb(0x6CC24A)).SetRaycastTarget(false);
    slider.SetFillRect(&fill);
    // Insets of 30 leave a run of 520 within the 580 bar. The knob is 80 wide, so when centred at
    // either end of that run it sticks out 10 past the bar.
    RectTransform& handleArea = UiKit::Fill("HandleArea", bar.transform(), 30, 0, 30, 0);
    RectTransform& handle = UiKit::Rect("Handle", handleArea.transform());
    handle.SetAnchors({0, 0}, {0, 1});
    // With the anchors stretched from bottom to top, the height is added to the area's: 60 + 30
    // gives a knob 90 high, while the width is simply 80.
    handle.SetSizeDelta({80, 30});
    UiKit::Image(handle, kKnob, Velm::Color::White()).SetRaycastTarget(false);
    slider.SetHandleRect(&handle);
    return slider;
}

// The settings pop-up over a dimmed screen: two volume rows, then leaderboard, rate and sign-out,
// and the close button in the body's corner.
SettingPanelController& BuildSettingPanel(Velm::Transform& parent) {
    RectTransform& root = UiKit::Fill("SettingPanel", parent);
    // The colour is set once more so that the dimming is the same for the loaded picture and for
    // the fallback.
    UiKit::Image(root, {"UI/White"}, Velm::Color{0, 0, 0, 0.55f}).SetColor(Velm::Color{0, 0, 0, 0.55f});
    auto& panel = root.gameObject().AddComponent<SettingPanelController>();
    // Centred in the safe area, and shrunk, with the close button that juts out of its corner,
    // when the safe area is smaller.
    RectTransform& safe = UiKit::Fill("SafeArea", root.transform());
    panel.safeAreaTrans = &safe;
    // How far the close button reaches past the body's corner: half of 130 is 65, less the inset
    // of 30, which gives 35.
    constexpr float jut = kSettingCloseSize / 2 - kSettingCloseInset;
    // The frame is the body plus that overhang on all four sides, 970 by 1170. Adding it on every
    // side, though the button uses only one corner, keeps the body in the middle; scaling this
    // frame takes the button along.
    RectTransform& fit = UiKit::Place("Fit", safe.transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0},
                                      {kSettingPanelSize.x + 2 * jut, kSettingPanelSize.y + 2 * jut});
    panel.fitTrans = &fit;
    RectTransform& body = UiKit::Fill("MainPanel", fit.transform(), jut, jut, jut, jut);
    UiKit::Image(body, kPanel, Velm::Color::FromRgb(0xFFF4DE));
    panel.mainPanelTrans = &body;
    UiKit::Text(UiKit::Place("Title", body.transform(), {0.5f, 1}, {0.5f, 1}, {0, -40}, {700, 120}), "Settings", 80, kInk,
                Velm::TextAnchor::MiddleCenter, true);

    // Offsets run down from the body's top edge to each row's centre. At 130 high, the sound row
    // spans 195 to 325 and the music row 355 to 485, and the first button below starts at 535.
    panel.soundSlider = &VolumeRow(body.transform(), "SoundRow", -260, kSoundOn, kSoundOff, panel.soundOnTrans, panel.soundOffTrans);
    panel.musicSlider = &VolumeRow(body.transform(), "MusicRow", -420, kMusicOn, kMusicOff, panel.musicOnTrans, panel.musicOffTrans);
    panel.soundSlider->OnValueChanged().Connect([&panel](float v) { panel.OnSoundValueChanged(v); });
    panel.musicSlider->OnValueChanged().Connect([&panel](float v) { panel.OnMusicValueChanged(v); });

    // One row for each button under the sliders: the look, the height, the method to call and the
    // controller field that receives the button's rect. A new button needs such a field and a free
    // y; the rows are 160 apart, and the last ends at 985 of the body's 1100.
    const struct {
        const char* name;
        const char* label;
        UiKit::Picture icon;
        float y;
        Velm::Color colour;
        void (SettingPanelController::*click)();
        RectTransform** trans;
    } buttons[] = {
        {"LeaderboardButton", "Leaderboard", kTrophy, -600, Velm::Color::FromRgb(0xFFC21C), &SettingPanelController::OnClickLeaderboardButton,
         &panel.leaderboardButtonTrans},
        {"RateAppButton", "Rate us", kStar, -760, Velm::Color::FromRgb(0x3DBE4B), &SettingPanelController::OnClickRateAppButton,
         &panel.rateAppButtonTrans},
        {"LogoutButton", "Sign out", kHome, -920, Velm::Color::FromRgb(0xF0463C), &SettingPanelController::OnClickLogoutButton,
         &panel.logoutButtonTrans},
    };
    for (const auto& b : buttons) {
        RectTransform& rect = UiKit::Place(b.name, body.transform(), {0.5f, 1}, {0.5f, 0.5f}, {0, b.y}, {620, 130});
        Velm::UI::Button& button = UiKit::Button(rect, kSmallButton, b.colour, b.label, 60);
        UiKit::Icon(rect, b.icon, 0.7f, {-240, 0});
        // The method pointer is copied into the handler because the table is a local that is gone
        // by the time of a click. The panel can be held by reference, since it is a component that
        // outlives this function.
        button.OnClick().Connect([&panel, click = b.click] { (panel.*click)(); });
        *b.trans = &rect;
    }

    // Anchored to the corner but with its pivot in the middle, so the inset places the button's
    // centre and not its edge. The overhang computed above depends on this.
    RectTransform& close = UiKit::Place("CloseButton", body.transform(), {1, 1}, {0.5f, 0.5f}, {-kSettingCloseInset, -kSettingCloseInset},
                                        {kSettingCloseSize, kSettingCloseSize});
    Velm::UI::Button& closeButton = UiKit::Button(close, kClose, Velm::Color::FromRgb(0xF0463C));
    UiKit::Icon(close, kCloseIcon, 0.6f);
    closeButton.OnClick().Connect([&panel] { panel.OnClickCloseButton(); });
    panel.closeButtonTrans = &close;

    // The pop-up starts closed in two ways, with the body scaled to nothing and the whole object
    // inactive. Opening it has to undo both: activating alone would show just the dimmed screen.
    body.transform().SetLocalScale({0, 0, 0});
    root.gameObject().SetActive(false);
    return panel;
}
}  // namespace

Velm::Template HomeViewTemplate() {
    return Velm::Template("HomeView", [](Velm::GameObject& root) {
        RectTransform& view = root.AddComponent<RectTransform>();
        view.Stretch();
        auto& screen = root.AddComponent<HomeViewController>();
        screen.viewType = ViewType::HOME_VIEW;

        UiKit::Image(UiKit::Fill("Background", root.transform()), kBackground, Velm::Color::FromRgb(0x8FD3F4));

        // The bars sit in a frame that the screen fits to the safe area; they carry their own
        // margins.
        RectTransform& safe = UiKit::Fill("SafeArea", root.transform());
        screen.safeAreaTrans = &safe;

        // Top bar: the player's level on the left, the coins on the right.
        RectTransform& top = UiKit::TopBar("TopPanel", safe.transform(), kTopBarHeight);
        // Starts 250 above its resting place, more than the bar's own height of 150.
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

        // The title hangs from the top of the whole screen, not of the safe area. At 460 high
        // around 560, it spans 330 to 790 below the edge.
        RectTransform& title = UiKit::Place("GameName", root.transform(), {0.5f, 1}, {0.5f, 0.5f}, {0, -kTitleFromTop}, kTitleSize);
        UiKit::Image(title, kTitle, Velm::Color::FromRgb(0xFFC21C)).SetPreserveAspect(true);
        // The title is a picture only and must not catch taps. The line above has just put the
        // image on this object, so the lookup finds it.
        title.gameObject().GetComponent<Velm::UI::Image>()->SetRaycastTarget(false);
        screen.gameNameTrans = &title;

        RectTransform& play = UiKit::Place("PlayButton", root.transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, kPlayAboveMiddle}, kPlaySize);
        Velm::UI::Button& button = UiKit::Button(play, kPlay, Velm::Color::FromRgb(0x3DBE4B), "Play", 96);
        button.OnClick().Connect([&screen] { screen.OnClickPlayButton(); });
        screen.playButtonTrans = &play;

        // Daily reward and settings in a row under Play, the shop under them.
        const float rowY = kPlayAboveMiddle - kPlaySize.y - 60;
        // The x values are half of a button's width plus the gap, (200 + 60) / 2 = 130 to either
        // side, which leaves 60 between the two buttons.
        const struct {
            const char* name;
            UiKit::Picture icon;
            float x;
            Velm::Color colour;
            Velm::UI::RectTransform** trans;
            void (HomeViewController::*click)();
        } buttons[] = {
            {"DailyRewardButton", kGift, -(kSmallButtonSize.x + 60) / 2, Velm::Color::FromRgb(0xFFC21C), &screen.dailyRewardButtonTrans,
             &HomeViewController::OnClickDailyRewardButton},
            {"SettingButton", kSettings, (kSmallButtonSize.x + 60) / 2, Velm::Color::FromRgb(0x9C6ADE), &screen.settingButtonTrans,
             &HomeViewController::OnClickSettingButton},
        };
        for (const auto& b : buttons) {
            RectTransform& rect = UiKit::Place(b.name, root.transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {b.x, rowY}, kSmallButtonSize);
            Velm::UI::Button& small = UiKit::Button(rect, kSmallButton, b.colour);
            UiKit::Icon(rect, b.icon, 0.7f);
            // As in the settings panel, the method pointer is copied because the table doesn't
            // outlive the build.
            small.OnClick().Connect([&screen, click = b.click] { (screen.*click)(); });
            *b.trans = &rect;
        }

        // One row further down: -450 - 160 - 40 = -650, which leaves 40 between this button and
        // the row above.
        RectTransform& shop = UiKit::Place("ShopButton", root.transform(), {0.5f, 0.5f}, {0.5f, 0.5f},
                                           {0, rowY - kSmallButtonSize.y - 40}, kSmallButtonSize);
        UiKit::Button(shop, kShopButton, Velm::Color::FromRgb(0x2F9BF0)).OnClick().Connect([&screen] { screen.OnClickShopButton(); });
        UiKit::Icon(shop, kShopIcon, 0.7f);
        screen.shopButtonTrans = &shop;

        // Two customers at the bottom, blinking now and then.
        RectTransform& bottom = UiKit::BottomBar("BottomPanel", safe.transform(), kCustomerSize.y);
        // Starts 500 below its resting place. The customers reach 415 above the bar's lower edge
        // (40 + 375), so the shift is larger than their full extent.
        bottom.SetAnchoredPosition({0, -500});
        screen.bottomPanelTrans = &bottom;
        // Each row names a customer's picture prefix, its place, and the two controller fields to
        // fill: the image on the screen and the list of frames to swap into it.
        const struct {
            const char* name;
            const char* look;
            float x;
            Velm::UI::Image** image;
            HomeViewController::Frames* frames;
        } customers[] = {
            {"LeftCustomer", "Customers/Look1/Idle_", -260, &screen.leftCustomer, &screen.leftCustomerAnims},
            {"RightCustomer", "Customers/Look2/Idle_", 260, &screen.rightCustomer, &screen.rightCustomerAnims},
        };
        for (const auto& c : customers) {
            for (int i = 0; i < kCustomerFrames; ++i) {
                const std::string name = c.look + std::to_string(i);
                // A frame that fails to load is skipped, so the list can hold fewer than 4 frames
                // or none, and a position in it need not match the number in the picture's name.
                if (auto sprite = UiKit::Load({name.c_str()})) c.frames->push_back(std::move(sprite));
            }
            RectTransform& rect = UiKit::Place(c.name, bottom.transform(), {0.5f, 0}, {0.5f, 0}, {c.x, 40}, kCustomerSize);
            // The image starts with frame 0, loaded by name rather than taken from the list, which
            // may be empty; the fallback colour then stands in for the picture.
            const std::string first = std::string(c.look) + "0";
            Velm::UI::Image& image = UiKit::Image(rect, {first.c_str()}, Velm::Color::FromRgb(0xE8A87C));
            image.SetRaycastTarget(false);
            image.SetPreserveAspect(true);
            *c.image = &image;
        }

        // Built last under the root, so that the pop-up and its dimming lie over the bars, the
        // buttons and the customers.
        screen.settingPanel = &BuildSettingPanel(root.transform());
    });
}

}  // namespace Quillmoor
