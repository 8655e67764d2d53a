/*
 * Checks how anchors, pivot, position and size turn into a local rectangle in canvas units and
 * into bounds in pixels. Each test sets up a world with a screen size, puts rectangles under a
 * canvas and reads them back straight after the setters. No test runs frames in between, so a
 * getter has to bring the layout up to date by itself. Most expected numbers follow from the
 * canvas scale factor: 1 on a 1080 x 1920 screen and 0.5 on 540 x 960.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "UiTestSupport.h"

using namespace UiTest;

namespace {

// Uses EXPECT rather than ASSERT, so one failure still reports the other three numbers, each
// labelled with the case.
void ExpectRect(Rect actual, Rect expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-3f) << what;
    EXPECT_NEAR(actual.width, expected.width, 1e-3f) << what;
    EXPECT_NEAR(actual.height, expected.height, 1e-3f) << what;
}

// Screen box of a rectangle: where it lands in pixels.
Rect Bounds(RectTransform& rt) { return rt.GetScreenBounds(); }

struct LayoutCase {
    const char* name;
    // sizeDelta is added to the distance between the anchors, so it is the plain size where they
    // coincide and usually negative where they are apart. position moves the pivot from its place
    // between the anchors.
    Vector2 anchorMin, anchorMax, pivot, position, sizeDelta;
    Rect localRect;     // in canvas units, relative to the pivot
    Rect canvasBounds;  // in canvas units from the canvas's bottom-left (1080 x 1920)
};

// For "stretch with insets" the width is 1080 - 40 = 1040 and the pivot lies at 540 + 10 = 550, so
// the left edge is 550 - 520 = 30. Vertically, 1920 - 30 = 1890 and 960 + 5 - 945 = 20.
const LayoutCase kCases[] = {
    {"centre point", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}, {-100, -50, 200, 100}, {440, 910, 200, 100}},
    {"centre point moved", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {30, -40}, {200, 100}, {-100, -50, 200, 100}, {470, 870, 200, 100}},
    {"bottom-left pivot", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {200, 100}, {0, 0, 200, 100}, {540, 960, 200, 100}},
    {"top-right corner", {1, 1}, {1, 1}, {1, 1}, {-10, -20}, {200, 100}, {-200, -100, 200, 100}, {870, 1800, 200, 100}},
    {"stretch all", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {-540, -960, 1080, 1920}, {0, 0, 1080, 1920}},
    {"stretch with insets", {0, 0}, {1, 1}, {0.5f, 0.5f}, {10, 5}, {-40, -30}, {-520, -945, 1040, 1890}, {30, 20, 1040, 1890}},
    {"top strip", {0, 1}, {1, 1}, {0.5f, 1}, {0, -24}, {-48, 150}, {-516, -150, 1032, 150}, {24, 1746, 1032, 150}},
    {"left column", {0, 0}, {0, 1}, {0, 0.5f}, {12, 0}, {300, -100}, {0, -910, 300, 1820}, {12, 50, 300, 1820}},
};

}  // namespace

// The same authored layout lands on the same canvas units at 1080 x 1920 and, through the
// scaler, on half the pixels at 540 x 960.
TEST(RectTransformLayout, AnchorsPivotAndSizeAtTwoScreenSizes) {
    for (const auto& [width, height, scale] : {std::tuple{1080, 1920, 1.0f}, std::tuple{540, 960, 0.5f}}) {
        // Lives inside the loop, so the first world is gone before the next one is built at the
        // other screen size.
        UiWorld world(width, height);
        Canvas& canvas = MakeCanvas("Canvas");
        EXPECT_FLOAT_EQ(canvas.ScaleFactor(), scale);
        ExpectRect(canvas.GetRectTransform().GetRect(), {-540, -960, 1080, 1920}, "canvas");
        for (const LayoutCase& c : kCases) {
            RectTransform& rt = MakeRect(c.name, canvas.transform(), c.sizeDelta, c.position);
            // Changing anchors and pivot after creation must leave position and sizeDelta as
            // given, or the table's numbers would not hold.
            rt.SetAnchors(c.anchorMin, c.anchorMax);
            rt.SetPivot(c.pivot);
            ExpectRect(rt.GetRect(), c.localRect, c.name);
            const Rect b = Bounds(rt);
            // Pixels are divided by the scale to compare in canvas units: at 540 x 960 the centred
            // box starts at 220 px, and 220 / 0.5 = 440.
            ExpectRect({b.x / scale, b.y / scale, b.width / scale, b.height / scale}, c.canvasBounds, c.name);
        }
    }
}

TEST(RectTransformLayout, MatchHeightScalesByTheHeightRatio) {
    UiWorld world(1080, 960);  // wider than the reference
    Canvas& byWidth = MakeCanvas("W", 0, 0);
    Canvas& byHeight = MakeCanvas("H", 0, 1);
    Canvas& between = MakeCanvas("B", 0, 0.5f);
    EXPECT_FLOAT_EQ(byWidth.ScaleFactor(), 1.0f);
    EXPECT_FLOAT_EQ(byHeight.ScaleFactor(), 0.5f);
    // The width ratio is 1 and the height ratio 960 / 1920 = 0.5. Halfway between them is the
    // geometric mean, about 0.707, not the average 0.75.
    EXPECT_NEAR(between.ScaleFactor(), std::sqrt(0.5f), 1e-5f);
    // At factor 0.5 the 1080 x 960 screen measures 2160 x 1920 units.
    ExpectRect(byHeight.GetRectTransform().GetRect(), {-1080, -960, 2160, 1920}, "canvas by height: the reference height");
}

TEST(RectTransformLayout, ChildrenFollowParentChangesAndScreenResizes) {
    UiWorld world(1080, 1920);
    Canvas& canvas = MakeCanvas("Canvas");
    RectTransform& panel = MakeRect("Panel", canvas.transform(), {600, 400});
    RectTransform& fill = MakeRect("Fill", panel.transform(), {0, 0});
    fill.Stretch();
    ExpectRect(fill.GetRect(), {-300, -200, 600, 400}, "fill");
    const std::uint64_t settled = fill.LayoutVersion();
    EXPECT_EQ(fill.LayoutVersion(), settled) << "nothing changed, nothing recomputed";

    panel.SetAnchoredPosition({100, 0});
    EXPECT_EQ(fill.LayoutVersion(), settled) << "moving the parent does not change the child's rectangle";
    // The version stands still, yet the pixels must follow the parent: the left edge goes from 240
    // to 340.
    EXPECT_NEAR(Bounds(fill).x, 540 - 300 + 100, 1e-3f);

    panel.SetSizeDelta({800, 400});
    ExpectRect(fill.GetRect(), {-400, -200, 800, 400}, "fill after resize");
    // Only a difference is required; how far the version advances is left open.
    EXPECT_NE(fill.LayoutVersion(), settled);

    // A stretched panel follows the screen.
    RectTransform& full = MakeRect("Full", canvas.transform(), {0, 0});
    full.Stretch();
    UiWorld::Resize(540, 960);
    ExpectRect(full.GetRect(), {-540, -960, 1080, 1920}, "same canvas units at half the pixels");
    ExpectRect(Bounds(full), {0, 0, 540, 960}, "full screen in pixels");
    UiWorld::Resize(1080, 2400);  // a taller phone keeps the width
    // The width ratio is still 1, so the factor stays 1 and the extra height becomes 480 more
    // canvas units.
    ExpectRect(full.GetRect(), {-540, -1200, 1080, 2400}, "taller canvas");
}

TEST(RectTransformLayout, OffsetsAndEdgeInsets) {
    UiWorld world;
    Canvas& canvas = MakeCanvas("Canvas");
    RectTransform& rt = MakeRect("R", canvas.transform(), {100, 100});
    rt.SetAnchors({0, 0}, {1, 1});
    rt.SetOffsetMin({20, 30});
    rt.SetOffsetMax({-40, -50});
    // The offsets run from the anchor corners: the right edge is 1080 - 40 = 1040, which leaves a
    // width of 1020, and the top is 1920 - 50 = 1870, which leaves a height of 1840.
    ExpectRect(Bounds(rt), {20, 30, 1020, 1840}, "offsets");
    EXPECT_EQ(rt.OffsetMin(), (Vector2{20, 30}));
    EXPECT_EQ(rt.OffsetMax(), (Vector2{-40, -50}));

    rt.SetInsetAndSizeFromParentEdge(RectTransform::Edge::Top, 10, 200);
    const Rect b = Bounds(rt);
    // The inset is measured downwards from the parent's top edge: 1920 - 10 = 1910.
    EXPECT_NEAR(b.YMax(), 1910, 1e-3f);
    EXPECT_NEAR(b.height, 200, 1e-3f);

    // The argument is the final width, not a sizeDelta; over a full 1080 span a sizeDelta of 500
    // would give 1580.
    rt.SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 500);
    EXPECT_NEAR(rt.GetRect().width, 500, 1e-3f);
}

// Moving the transform directly moves the anchored position with it, as if it had been set.
TEST(RectTransformLayout, DirectTransformMovesAreKept) {
    UiWorld world;
    Canvas& canvas = MakeCanvas("Canvas");
    RectTransform& rt = MakeRect("R", canvas.transform(), {100, 100}, {10, 10});
    // Called for its effect, not its result: the layout is settled before the transform is moved
    // by hand.
    rt.GetRect();
    rt.transform().SetLocalPosition({50, 60, 0});
    // The two positions agree because the rect is anchored at the canvas's centre, which is also
    // the canvas's origin.
    EXPECT_EQ(rt.AnchoredPosition(), (Vector2{50, 60}));
    rt.SetSizeDelta({120, 120});  // a recompute must not snap it back
    rt.GetRect();
    EXPECT_EQ(rt.transform().LocalPosition(), (Vector3{50, 60, 0}));
}

TEST(RectTransformLayout, ScreenAndLocalPointsUnderScaleAndRotation) {
    UiWorld world(540, 960);
    Canvas& canvas = MakeCanvas("Canvas");
    RectTransform& rt = MakeRect("R", canvas.transform(), {200, 100}, {100, 0});
    Vector2 local;
    // Canvas centre (270, 480) px; the rect's pivot sits 100 units = 50 px to the right.
    ASSERT_TRUE(RectTransform::ScreenPointToLocalPointInRectangle(rt, {320, 480}, local));
    EXPECT_NEAR(local.x, 0, 1e-3f);
    EXPECT_NEAR(local.y, 0, 1e-3f);
    // This point is 50 px right of the pivot and 25 px above it; at 0.5 px per unit that is (100,
    // 50), the top-right corner. The two checks below it lie just inside and just outside the
    // right edge.
    ASSERT_TRUE(RectTransform::ScreenPointToLocalPointInRectangle(rt, {370, 505}, local));
    EXPECT_NEAR(local.x, 100, 1e-3f);
    EXPECT_NEAR(local.y, 50, 1e-3f);
    EXPECT_TRUE(RectTransform::RectangleContainsScreenPoint(rt, {369, 504}));
    EXPECT_FALSE(RectTransform::RectangleContainsScreenPoint(rt, {371, 480}));

    rt.transform().SetLocalEulerAngles({0, 0, 90});
    ASSERT_TRUE(RectTransform::ScreenPointToLocalPointInRectangle(rt, {320, 530}, local));
    EXPECT_NEAR(local.x, 100, 1e-3f) << "screen up is local +x after a quarter turn";
    EXPECT_NEAR(local.y, 0, 1e-3f);
    EXPECT_TRUE(RectTransform::RectangleContainsScreenPoint(rt, {320, 525}));
    EXPECT_FALSE(RectTransform::RectangleContainsScreenPoint(rt, {320, 535}));
    // Inside before the turn, outside after it: the box now reaches only 25 px to either side of x
    // = 320, but 50 px up and down.
    EXPECT_FALSE(RectTransform::RectangleContainsScreenPoint(rt, {370, 480}));

    // Scale animations start at (0, 0, 0) and keep z at 0: no point is inside, none crashes.
    rt.transform().SetLocalEulerAngles({});
    rt.transform().SetLocalScale({0, 0, 0});
    // A zero scale squashes the rect to a point, so there is no local position to return and the
    // call must report false.
    EXPECT_FALSE(RectTransform::ScreenPointToLocalPointInRectangle(rt, {320, 480}, local));
    EXPECT_FALSE(RectTransform::RectangleContainsScreenPoint(rt, {320, 480}));
    // Only z is zero now, so the conversion has to work from x and y alone.
    rt.transform().SetLocalScale({2, 2, 0});
    EXPECT_TRUE(RectTransform::ScreenPointToLocalPointInRectangle(rt, {420, 480}, local));
    EXPECT_NEAR(local.x, 100, 1e-3f) << "0.5 px per unit from the canvas, times 2";
    const auto corners = rt.GetWorldCorners();
    // At 1 px per unit the 200 x 100 rect reaches 100 px sideways and 50 px up from (320, 480).
    // Corner 0 is the bottom left and corner 2 the top right.
    EXPECT_NEAR(corners[0].x, 320 - 100, 1e-3f);
    EXPECT_NEAR(corners[2].y, 480 + 50, 1e-3f);
}

// A canvas below a plain object (screens held by a persistent manager) still covers the screen.
TEST(RectTransformLayout, RootCanvasIgnoresItsParentsTransform) {
    UiWorld world(540, 960);
    GameObject& holder = GameObject::Create("Manager");
    // An offset and a scale this large would push the child far off the screen if the canvas took
    // them over.
    holder.transform().SetLocalPosition({1000, -50, 0});
    holder.transform().SetLocalScale(3);
    GameObject& o = GameObject::Create("Screen", &holder.transform());
    Canvas& canvas = o.AddComponent<Canvas>();
    o.AddComponent<CanvasScaler>();
    RectTransform& full = MakeRect("Full", canvas.transform(), {0, 0});
    full.Stretch();
    // Holds for whatever scale factor the scaler picks, since the stretched child fills the canvas
    // and the canvas fills the screen.
    ExpectRect(Bounds(full), {0, 0, 540, 960}, "covers the screen");
}
