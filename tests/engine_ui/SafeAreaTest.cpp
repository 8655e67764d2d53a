/*
 * Checks the rectangle computed from simulated notch insets and the screen size, then a panel
 * whose anchors are taken from that rectangle. The simulation is static state that UiWorld clears
 * on construction and destruction, so each test sets its notch after creating its world.
 * Rectangles are in pixels from the bottom-left corner.
 */
#include <gtest/gtest.h>

#include "UiTestSupport.h"

using namespace UiTest;

TEST(SafeAreaSimulation, WholeScreenUnlessANotchIsSimulated) {
    UiWorld world(1080, 1920);
    EXPECT_EQ(SafeArea::Get(), (Rect{0, 0, 1080, 1920}));
    EXPECT_FALSE(SafeArea::Simulating());

    // Insets run left, top, right, bottom: y becomes the bottom inset 102, the width 1080 - 10 -
    // 20 = 1050 and the height 1920 - 132 - 102 = 1686.
    SafeArea::SimulateNotch({10, 132, 20, 102});
    EXPECT_EQ(SafeArea::Get(), (Rect{10, 102, 1050, 1686}));
    UiWorld::Resize(540, 960);
    EXPECT_EQ(SafeArea::Get(), (Rect{10, 102, 510, 726})) << "pixel insets stay as set";

    ASSERT_TRUE(SafeArea::Configure("phone"));
    EXPECT_EQ(SafeArea::Get(), (Rect{0, 51, 540, 960 - 66 - 51})) << "the phone preset follows the screen";
    SafeArea::SimulateNotch({0, 5000, 0, 5000});
    const Rect squeezed = SafeArea::Get();
    EXPECT_GE(squeezed.height, 0) << "insets larger than the screen leave an empty area, not a negative one";
    EXPECT_GE(squeezed.y, 0);

    ASSERT_TRUE(SafeArea::Configure("12,40,12,30"));
    EXPECT_EQ(SafeArea::SimulatedInsets(), (SafeArea::Insets{12, 40, 12, 30}));
    // Too few numbers, text and a negative inset are each refused with false.
    EXPECT_FALSE(SafeArea::Configure("12,40"));
    EXPECT_FALSE(SafeArea::Configure("a,b,c,d"));
    EXPECT_FALSE(SafeArea::Configure("1,2,3,-4"));
    ASSERT_TRUE(SafeArea::Configure("none"));
    EXPECT_FALSE(SafeArea::Simulating());
}

// A panel anchored to the safe area, as overlays that must avoid the notch are, lands inside it.
TEST(SafeAreaSimulation, PanelAnchoredToTheSafeAreaAvoidsTheNotch) {
    UiWorld world(1080, 2340);
    SafeArea::SimulateNotch({0, 132, 0, 102});
    Canvas& canvas = MakeCanvas("C");
    RectTransform& safe = MakeRect("Safe Area", canvas.transform(), {0, 0});
    const Rect s = SafeArea::Get();
    const Vector2 screen = Velm::Screen::Size();
    // Anchors are fractions of the screen, vertically 102 / 2340 to 2208 / 2340; with a zero size
    // delta the panel covers exactly that span.
    safe.SetAnchors({s.x / screen.x, s.y / screen.y}, {s.XMax() / screen.x, s.YMax() / screen.y});
    safe.SetSizeDelta({0, 0});
    RectTransform& bar = MakeRect("Top Bar", safe.transform(), {0, 150});
    bar.SetAnchors({0, 1}, {1, 1});
    bar.SetPivot({0.5f, 1});
    const Rect b = bar.GetScreenBounds();
    EXPECT_NEAR(b.YMax(), 2340 - 132, 1e-2f) << "just below the notch";
    EXPECT_NEAR(b.height, 150, 1e-2f);
    EXPECT_NEAR(safe.GetScreenBounds().y, 102, 1e-2f);
}
