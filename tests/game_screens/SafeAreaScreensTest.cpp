// The screens outside play on a notched phone: each opened on a plain screen, then the phone's
// safe area switched on, and its edge controls measured against the safe area.
#include "tests/game_screens/AppFixture.h"

#include <functional>

#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"
#include "game/screens/DailyRewardItemController.h"
#include "game/screens/DailyRewardViewController.h"
#include "game/screens/HomeViewController.h"
#include "game/screens/LeaderboardViewController.h"
#include "game/screens/SettingPanelController.h"

namespace QuillmoorTest {
namespace {

// What holds a control, and so where a notch moves it.
enum class Holds {
    Top,     // the safe area's top edge: down by the top inset
    Bottom,  // the safe area's bottom edge: up by the bottom inset
    Both,    // both edges: its top and its bottom move with them
    Centre,  // the middle of the safe area
    Inside,  // anywhere, as long as it stays inside
};

struct Part {
    const char* name;
    Velm::UI::RectTransform* rect;
    Holds holds;
};

class SafeAreaScreens : public AppFixture, public ::testing::WithParamInterface<Velm::Vector2> {
protected:
    void SetUp() override {
        Resize(static_cast<int>(GetParam().x), static_cast<int>(GetParam().y));
        Start(HOME_SCENE);
        Frames(2);
    }
    HomeViewController& Home() { return *Views().HomeViewController(); }
    template <typename T>
    T& ScreenOf(ViewType type) {
        return *dynamic_cast<T*>(Views().ScreenOf(type));
    }
};

// Screen points count up from the bottom edge; half a pixel of rounding either way.
constexpr float kSlack = 0.5f;

void ExpectInside(const Velm::Rect& box, const Velm::Rect& area, const std::string& what) {
    EXPECT_GE(box.x, area.x - kSlack) << what;
    EXPECT_LE(box.XMax(), area.XMax() + kSlack) << what;
    EXPECT_GE(box.y, area.y - kSlack) << what;
    EXPECT_LE(box.YMax(), area.YMax() + kSlack) << what;
}

TEST_P(SafeAreaScreens, TheEdgeControlsKeepInsideTheSafeArea) {
    const struct {
        const char* screen;
        std::function<void()> open;
        std::function<std::vector<Part>()> parts;
    } screens[] = {
        {"home", [&] { Views().OnShowView(ViewType::HOME_VIEW); },
         [&] {
             return std::vector<Part>{{"top bar", Home().topPanelTrans, Holds::Top}, {"customers", Home().bottomPanelTrans, Holds::Bottom}};
         }},
        {"daily reward",
         [&] { Views().OnShowView(ViewType::DAILY_REWARD_VIEW); },
         [&] {
             auto& daily = ScreenOf<DailyRewardViewController>(ViewType::DAILY_REWARD_VIEW);
             std::vector<Part> parts{{"coins", daily.totalCoinTarget, Holds::Top}, {"close", daily.closeButtonTrans, Holds::Top}};
             for (DailyRewardItemController* card : daily.listDailyRewardItemController)
                 parts.push_back({"a card", Velm::UI::RectTransform::Of(card->gameObject()), Holds::Inside});
             return parts;
         }},
        {"settings",
         [&] {
             Views().OnShowView(ViewType::HOME_VIEW);
             Home().OnClickSettingButton();
         },
         [&] {
             SettingPanelController& panel = *Home().settingPanel;
             return std::vector<Part>{{"panel", panel.mainPanelTrans, Holds::Centre}, {"close", panel.closeButtonTrans, Holds::Inside}};
         }},
        {"leaderboard",
         [&] { Views().OnShowView(ViewType::LEADERBOARD_VIEW); },
         [&] {
             auto& board = ScreenOf<LeaderboardViewController>(ViewType::LEADERBOARD_VIEW);
             return std::vector<Part>{{"close", board.closeButtonTrans, Holds::Top},
                                      {"own line", Velm::UI::RectTransform::Of(board.localUsernameText->gameObject()), Holds::Top},
                                      {"name panel", board.setUsernamePanelTrans, Holds::Both},
                                      {"board", board.leaderboardPanelTrans, Holds::Both}};
         }},
    };
    const Velm::Vector2 size = GetParam();
    const auto insets = Velm::UI::SafeArea::NotchedPhone(size);
    for (const auto& s : screens) {
        SCOPED_TRACE(s.screen);
        Velm::UI::SafeArea::ClearSimulation();
        s.open();
        Seconds(1.2);  // every slide, scale and fade has ended
        const std::vector<Part> parts = s.parts();
        ASSERT_FALSE(parts.empty());
        std::vector<Velm::Rect> plain;
        for (const Part& p : parts) {
            ASSERT_NE(p.rect, nullptr) << p.name;
            plain.push_back(p.rect->GetScreenBounds());
            // A narrow window shrinks what would not fit across it.
            ExpectInside(plain.back(), {0, 0, size.x, size.y}, std::string(p.name) + " on a plain screen");
        }

        ASSERT_TRUE(Velm::UI::SafeArea::Configure("phone"));
        Frames(1);
        const Velm::Rect safe = Velm::UI::SafeArea::Get();
        for (std::size_t i = 0; i < parts.size(); ++i) {
            const Part& p = parts[i];
            const Velm::Rect box = p.rect->GetScreenBounds();
            ExpectInside(box, safe, p.name);
            if (p.holds == Holds::Top || p.holds == Holds::Both) {
                EXPECT_NEAR(box.YMax(), plain[i].YMax() - insets.top, 1) << p.name;
            }
            if (p.holds == Holds::Bottom || p.holds == Holds::Both) {
                EXPECT_NEAR(box.y, plain[i].y + insets.bottom, 1) << p.name;
            }
            if (p.holds == Holds::Centre) {
                EXPECT_NEAR(box.Center().y, safe.Center().y, 1) << p.name;
            }
        }
    }
    Velm::UI::SafeArea::ClearSimulation();
}

// The reference shape, and a taller phone whose screen is narrower than the reference.
INSTANTIATE_TEST_SUITE_P(Sizes, SafeAreaScreens, ::testing::Values(Velm::Vector2{540, 960}, Velm::Vector2{540, 1170}),
                         [](const ::testing::TestParamInfo<Velm::Vector2>& size) {
                             return std::to_string(static_cast<int>(size.param.x)) + "x" + std::to_string(static_cast<int>(size.param.y));
                         });

}  // namespace
}  // namespace QuillmoorTest
