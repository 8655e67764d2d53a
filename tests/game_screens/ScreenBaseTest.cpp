// The screen base's animations and the screen manager's switching, on small screens made in the
// test and placed under a real canvas.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SafeArea.h"
#include "game/screens/BaseViewController.h"
#include "game/screens/LoadingManager.h"
#include "game/screens/LoadingViewController.h"
#include "game/screens/ServicesManager.h"
#include "game/screens/ViewManager.h"

namespace {

using namespace Quillmoor;
using Velm::UI::RectTransform;
constexpr double kFrame = 1.0 / 60.0;

// A screen that slides its panel in from above when shown, and counts its hooks.
class PanelScreen : public BaseViewController {
public:
    RectTransform* panel = nullptr;
    int shown = 0, closed = 0, arrived = 0;
    void OnShow() override {
        ++shown;
        MoveRectTransform(panel, panel->AnchoredPosition(), {0, 0}, 0.5f, [this] { ++arrived; });
    }
    void OnClose() override {
        ++closed;
        panel->SetAnchoredPosition({0, 250});
        gameObject().SetActive(false);
    }
};

// Runs an action once, from its first update.
class OnNextUpdate : public Velm::Component {
public:
    std::function<void()> action;

protected:
    void Update() override {
        if (auto a = std::exchange(action, {})) a();
    }
};

Velm::Template PanelScreenTemplate(const std::string& name, ViewType type) {
    return Velm::Template(name, [type](Velm::GameObject& o) {
        o.AddComponent<RectTransform>().Stretch();
        auto& screen = o.AddComponent<PanelScreen>();
        screen.viewType = type;
        auto& panel = Velm::GameObject::Create("Panel", &o.transform()).AddComponent<RectTransform>();
        panel.SetAnchors({0.5f, 1}, {0.5f, 1});
        panel.SetPivot({0.5f, 1});
        panel.SetSizeDelta({600, 200});
        screen.panel = &panel;
    });
}

class ScreenBase : public ::testing::Test {
protected:
    ScreenBase() {
        Velm::Screen::SetSize(540, 960);
        Velm::UI::SafeArea::ClearSimulation();
        hook_ = Velm::Log::AddHook([this](Velm::LogLevel level, std::string_view line) {
            if (level == Velm::LogLevel::Error) errors.emplace_back(line);
        });
        Velm::Log::SetStderrLevel(Velm::LogLevel::Warning);
    }
    ~ScreenBase() override {
        Velm::Log::RemoveHook(hook_);
        Velm::Log::SetStderrLevel(Velm::LogLevel::Info);
        Velm::UI::SafeArea::ClearSimulation();
    }

    // A canvas with one stretched screen and a panel on it.
    PanelScreen& MakeScreen() {
        auto& canvas = Velm::GameObject::Create("Canvas");
        canvas.AddComponent<Velm::UI::Canvas>();
        canvas.AddComponent<Velm::UI::CanvasScaler>().SetMatchWidthOrHeight(1);
        Velm::GameObject& o = PanelScreenTemplate("Screen", ViewType::HOME_VIEW).Instantiate(&canvas.transform());
        return *o.GetComponent<PanelScreen>();
    }

    // A screen manager with a home and a level screen.
    ViewManager& MakeManager() {
        // Built as a scene builds it: the manager wakes once its fields are set.
        engine.BeginConstruction();
        auto& o = Velm::GameObject::Create("ViewManager");
        o.AddComponent<RectTransform>();
        o.AddComponent<Velm::UI::Canvas>();
        auto& views = o.AddComponent<ViewManager>();
        views.homeViewTemplate = PanelScreenTemplate("Home", ViewType::HOME_VIEW);
        views.levelViewTemplate = PanelScreenTemplate("Level", ViewType::LEVEL_VIEW);
        engine.EndConstruction();
        engine.Step(kFrame);
        return views;
    }
    PanelScreen& Screen(ViewManager& views, ViewType type) { return *dynamic_cast<PanelScreen*>(views.ScreenOf(type)); }

    Velm::Engine engine{3};
    std::vector<std::string> errors;
    int hook_ = 0;
};

TEST_F(ScreenBase, SlideEasesOutAndLandsExactlyOnItsEnd) {
    PanelScreen& screen = MakeScreen();
    RectTransform& panel = *screen.panel;
    int done = 0;
    engine.Step(kFrame);  // the animation's first step takes the frame time of the frame it starts in
    screen.MoveRectTransform(&panel, {10, 250}, {10, 0}, 0.5f, [&] { ++done; });
    std::vector<float> ys{panel.AnchoredPosition().y};
    for (int i = 0; i < 40; ++i) {
        engine.Step(kFrame);
        ys.push_back(panel.AnchoredPosition().y);
    }
    // Ease-out: the first step is the largest, every step moves down, and the end is exact.
    EXPECT_NEAR(ys[0], 250 * (1 - BaseViewController::EaseOutQuart(1.0f / 60 / 0.5f)), 0.01f);
    for (std::size_t i = 1; i < ys.size(); ++i) EXPECT_LE(ys[i], ys[i - 1]);
    EXPECT_GT(ys[0] - ys[1], ys[10] - ys[11]);
    EXPECT_EQ(panel.AnchoredPosition().y, 0.0f);
    EXPECT_EQ(panel.AnchoredPosition().x, 10.0f);
    EXPECT_EQ(done, 1);
}

TEST_F(ScreenBase, ALongFrameEndsEveryAnimationOnItsEndValue) {
    // One load hitch (the clock caps it at a third of a second) is longer than the animations:
    // without clamping, the curve would throw the panel past its end.
    PanelScreen& screen = MakeScreen();
    RectTransform& panel = *screen.panel;
    auto& group = panel.gameObject().AddComponent<Velm::UI::CanvasGroup>();
    int done = 0;
    screen.MoveRectTransform(&panel, {0, 250}, {0, 0}, 0.1f, [&] { ++done; });
    engine.Step(kFrame);
    screen.ScaleRectTransform(&panel, {0, 0}, {1, 1}, 0.1f, [&] { ++done; });
    screen.FadeInCanvasGroup(&group, 0.1f, 0, [&] { ++done; });
    engine.Step(kFrame);  // the fade waits its one frame
    engine.Step(0.3);
    EXPECT_EQ(panel.AnchoredPosition().y, 0.0f);
    EXPECT_EQ(panel.transform().LocalScale().x, 1.0f);
    EXPECT_EQ(panel.transform().LocalScale().y, 1.0f);
    EXPECT_EQ(panel.transform().LocalScale().z, 0.0f);
    EXPECT_EQ(group.Alpha(), 1.0f);
    engine.Step(kFrame);
    EXPECT_EQ(done, 3);
}

TEST_F(ScreenBase, ASlideThatAlreadyRestsAtItsEndOnlyCallsBack) {
    PanelScreen& screen = MakeScreen();
    RectTransform& panel = *screen.panel;
    // -0.5 and 0.4 both round to 0 (halves to even).
    panel.SetAnchoredPosition({0.4f, -0.5f});
    int done = 0;
    screen.MoveRectTransform(&panel, {0, 250}, {0, 0}, 0.5f, [&] { ++done; });
    EXPECT_EQ(done, 1) << "at once, in the call";
    engine.RunFrames(5, kFrame);
    EXPECT_EQ(panel.AnchoredPosition().x, 0.4f);
    EXPECT_EQ(panel.AnchoredPosition().y, -0.5f);
    // 1.5 rounds to 2, so a panel at (0, 1.5) is not at (0, 1) and slides from its start.
    panel.SetAnchoredPosition({0, 1.5f});
    screen.MoveRectTransform(&panel, {0, 250}, {0, 1}, 0.5f, [&] { ++done; });
    EXPECT_EQ(done, 1);
    EXPECT_GT(panel.AnchoredPosition().y, 200.0f);
}

TEST_F(ScreenBase, FadeInWithNoDelayKeepsTheOpacityForOneFrame) {
    PanelScreen& screen = MakeScreen();
    auto& group = screen.panel->gameObject().AddComponent<Velm::UI::CanvasGroup>();
    group.SetAlpha(0.7f);
    // Started during a frame, as a screen's show is: that frame is drawn with the old opacity.
    auto& starter = Velm::GameObject::Create("Starter").AddComponent<OnNextUpdate>();
    starter.action = [&] { screen.FadeInCanvasGroup(&group, 0.5f, 0); };
    engine.Step(kFrame);
    EXPECT_EQ(group.Alpha(), 0.7f) << "the frame of the wait";
    engine.Step(kFrame);
    EXPECT_NEAR(group.Alpha(), BaseViewController::EaseOutQuart(1.0f / 60 / 0.5f), 1e-4f);
    engine.RunFrames(40, kFrame);
    EXPECT_EQ(group.Alpha(), 1.0f);
}

TEST_F(ScreenBase, HidingTheScreenCutsItsAnimationsWithoutTheirCallbacks) {
    PanelScreen& screen = MakeScreen();
    int done = 0;
    screen.panel->SetAnchoredPosition({0, 250});
    screen.MoveRectTransform(screen.panel, {0, 250}, {0, 0}, 0.5f, [&] { ++done; });
    engine.RunFrames(5, kFrame);
    screen.gameObject().SetActive(false);
    engine.RunFrames(60, kFrame);
    EXPECT_EQ(done, 0);
    EXPECT_GT(screen.panel->AnchoredPosition().y, 0.0f);
}

TEST_F(ScreenBase, SafeAreaInAPanelFollowsTheNotch) {
    PanelScreen& screen = MakeScreen();
    auto& view = screen.gameObject().GetComponent<RectTransform>()->gameObject();
    RectTransform& rect = *view.GetComponent<RectTransform>();
    engine.Step(kFrame);
    const Velm::Rect whole = rect.GetRect();
    EXPECT_EQ(BaseViewController::GetSafeAreaInView(rect), whole);
    // A notched phone at 540 wide loses 66 px at the top and 51 at the bottom: 132 and 102
    // layout units of the 1920-unit screen.
    Velm::UI::SafeArea::Configure("phone");
    const Velm::Rect safe = BaseViewController::GetSafeAreaInView(rect);
    EXPECT_FLOAT_EQ(safe.x, whole.x);
    EXPECT_FLOAT_EQ(safe.width, whole.width);
    EXPECT_FLOAT_EQ(safe.y, whole.y + 102);
    EXPECT_FLOAT_EQ(safe.height, 1920 - 132 - 102);
    // An empty safe area falls back to the panel.
    Velm::UI::SafeArea::Configure("0,960,0,0");
    EXPECT_EQ(BaseViewController::GetSafeAreaInView(rect), whole);
}

TEST_F(ScreenBase, OneDelayedSceneChangeWaitsAtATime) {
    engine.Scenes().Register("Loading", [](Velm::Scene&) {});
    PanelScreen& screen = MakeScreen();
    screen.LoadScene("Ingame", 0.25f);
    screen.LoadScene("Home", 0.25f);
    EXPECT_TRUE(BaseViewController::SceneChangePending());
    engine.RunUntil([&] { return engine.Scenes().ActiveScene().Name() == "Loading"; }, 60, kFrame);
    EXPECT_EQ(engine.Scenes().ActiveScene().Name(), "Loading");
    EXPECT_EQ(LoadingManager::targetScene, "Ingame");
    EXPECT_FALSE(BaseViewController::SceneChangePending());
}

TEST_F(ScreenBase, ManagerShowsOneScreenAtATimeAndRestartsTheShownOne) {
    ViewManager& views = MakeManager();
    PanelScreen& home = Screen(views, ViewType::HOME_VIEW);
    PanelScreen& level = Screen(views, ViewType::LEVEL_VIEW);
    // Made once, hidden, in their start layout.
    EXPECT_EQ(home.closed, 1);
    EXPECT_FALSE(home.gameObject().ActiveSelf());
    EXPECT_EQ(home.gameObject().Name(), "Home");

    views.OnShowView(ViewType::HOME_VIEW);
    EXPECT_TRUE(home.gameObject().ActiveSelf());
    engine.RunFrames(40, kFrame);
    EXPECT_EQ(home.arrived, 1);
    views.OnShowView(ViewType::LEVEL_VIEW);
    EXPECT_FALSE(home.gameObject().ActiveSelf());
    EXPECT_TRUE(level.gameObject().ActiveSelf());
    EXPECT_EQ(views.ActiveViewType(), ViewType::LEVEL_VIEW);

    // The shown screen again: closed (back at the top) and slid in anew.
    engine.RunFrames(40, kFrame);
    views.OnShowView(ViewType::LEVEL_VIEW);
    EXPECT_EQ(level.closed, 2);
    EXPECT_EQ(level.shown, 2);
    EXPECT_GT(level.panel->AnchoredPosition().y, 200.0f);
    engine.RunFrames(40, kFrame);
    EXPECT_EQ(level.arrived, 2);
}

TEST_F(ScreenBase, AKindWithoutAScreenIsLoggedAndChangesNothing) {
    ViewManager& views = MakeManager();
    views.OnShowView(ViewType::HOME_VIEW);
    PanelScreen& home = Screen(views, ViewType::HOME_VIEW);
    for (ViewType missing : {static_cast<ViewType>(6), static_cast<ViewType>(42), ViewType::IAP_VIEW}) {
        errors.clear();
        views.OnShowView(missing);
        EXPECT_EQ(errors.size(), 1u) << static_cast<int>(missing);
        EXPECT_TRUE(home.gameObject().ActiveSelf());
        EXPECT_EQ(home.closed, 1);
        EXPECT_EQ(views.ActiveViewType(), ViewType::HOME_VIEW);
    }
}

TEST_F(ScreenBase, ScreensAlreadyUnderTheManagerAreTakenAsTheyAre) {
    engine.BeginConstruction();
    auto& o = Velm::GameObject::Create("ViewManager");
    o.AddComponent<RectTransform>();
    o.AddComponent<Velm::UI::Canvas>();
    PanelScreenTemplate("Authored", ViewType::LEVEL_VIEW).Instantiate(&o.transform());
    auto& views = o.AddComponent<ViewManager>();
    views.homeViewTemplate = PanelScreenTemplate("Home", ViewType::HOME_VIEW);
    engine.EndConstruction();
    engine.Step(kFrame);
    ASSERT_NE(views.ScreenOf(ViewType::LEVEL_VIEW), nullptr);
    EXPECT_EQ(views.ScreenOf(ViewType::HOME_VIEW), nullptr) << "nothing is made when screens are there";
    views.OnShowView(ViewType::LEVEL_VIEW);
    EXPECT_EQ(Screen(views, ViewType::LEVEL_VIEW).shown, 1);
}

TEST_F(ScreenBase, ASecondManagerOrHolderDiscardsItself) {
    ViewManager& first = MakeManager();
    auto& holder = Velm::GameObject::Create("Services").AddComponent<ServicesManager>();
    engine.Step(kFrame);
    first.OnShowView(ViewType::LEVEL_VIEW);

    engine.Scenes().Register("Next", [](Velm::Scene&) {
        auto& o = Velm::GameObject::Create("ViewManager");
        o.AddComponent<RectTransform>();
        o.AddComponent<ViewManager>().homeViewTemplate = PanelScreenTemplate("Home", ViewType::HOME_VIEW);
        Velm::GameObject::Create("Services").AddComponent<ServicesManager>();
    });
    engine.Scenes().LoadScene("Next");
    engine.RunFrames(2, kFrame);
    EXPECT_EQ(ViewManager::Instance, &first);
    EXPECT_EQ(ServicesManager::Instance, &holder);
    EXPECT_EQ(engine.FindObjectsOfType<ViewManager>(true).size(), 1u);
    EXPECT_EQ(engine.FindObjectsOfType<ServicesManager>(true).size(), 1u);
    // The first manager's screens are still there, as their last show left them.
    EXPECT_TRUE(Screen(first, ViewType::LEVEL_VIEW).gameObject().ActiveSelf());
    EXPECT_EQ(engine.FindObjectsOfType<PanelScreen>(true).size(), 2u);
}

TEST(LoadingText, PercentRoundsToTwoDecimalsWithoutTrailingZeros) {
    struct Case {
        float amount;
        const char* text;
    };
    for (const Case& c : {Case{0, "0%"}, Case{0.5f, "50%"}, Case{0.02f, "2%"}, Case{0.125f, "12.5%"}, Case{0.123456f, "12.35%"},
                          Case{1, "100%"}})
        EXPECT_EQ(LoadingViewController::PercentText(c.amount), c.text) << c.amount;
}

}  // namespace
