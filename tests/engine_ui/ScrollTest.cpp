#include <gtest/gtest.h>

#include <string>

#include "UiTestSupport.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UISystem.h"
#include "engine/ui/VerticalLayoutGroup.h"

using namespace UiTest;

namespace {

// A 600 x 400 viewport at the screen centre holding a list of 20 rows of 100 units, each a
// button; the list grows with its rows.
struct ListScene : UiWorld {
    EventSystem& es = MakeEventSystem();
    Canvas& canvas = MakeCanvas("C");
    UI::Image& viewport = MakeImage("Viewport", canvas.transform(), {600, 400});
    ScrollRect& scroll = viewport.gameObject().AddComponent<ScrollRect>();
    RectTransform& content = MakeRect("Content", viewport.transform(), {0, 0});
    int clicks = 0;
    int clickedRow = -1;

    ListScene() {
        viewport.gameObject().AddComponent<RectMask>();
        content.SetAnchors({0, 1}, {1, 1});
        content.SetPivot({0.5f, 1});
        auto& group = content.gameObject().AddComponent<VerticalLayoutGroup>();
        group.SetChildControlHeight(false);
        group.SetChildForceExpandHeight(false);
        content.gameObject().AddComponent<ContentSizeFitter>().SetVerticalFit(ContentSizeFitter::FitMode::PreferredSize);
        for (int i = 0; i < 20; ++i) {
            UI::Image& row = MakeImage("Row" + std::to_string(i), content.transform(), {600, 100});
            Button& b = row.gameObject().AddComponent<Button>();
            b.OnClick().Connect([this, i] {
                ++clicks;
                clickedRow = i;
            });
        }
        scroll.SetContent(&content);
    }
    void Frames(int n = 1) { engine.RunFrames(n, 1.0 / 60); }
    void DragBy(float dy, int steps = 10) {
        const Vector2 start = Px({0, 0});
        Pointer().Press(start);
        Frames();
        for (int i = 1; i <= steps; ++i) {
            Pointer().Move({start.x, start.y + dy * static_cast<float>(i) / static_cast<float>(steps)});
            Frames();
        }
    }
};

}  // namespace

TEST(ScrollList, ContentFitsItsRowsAndTapsClickRows) {
    ListScene s;
    s.Frames();
    EXPECT_NEAR(s.content.GetRect().height, 2000, 1e-2f);
    // Rows from the top of the viewport (y 200) down: row 2 spans y -100..0.
    Pointer().Tap(Px({0, -50}));
    s.Frames(3);
    EXPECT_EQ(s.clicks, 1);
    EXPECT_EQ(s.clickedRow, 2);
}

TEST(ScrollList, DraggingScrollsInsteadOfClickingAndSpringsBackAtTheEnds) {
    ListScene s;
    s.scroll.SetInertia(false);
    s.Frames();
    // Ten steps of 31 pixels: the drag starts once the first step passes the threshold, and the
    // content then follows the pointer from there without a jump.
    s.DragBy(310);
    EXPECT_NEAR(s.content.AnchoredPosition().y, 279, 1e-2f);
    Pointer().Release();
    s.Frames(2);
    EXPECT_EQ(s.clicks, 0) << "a drag that began on a row does not click it";
    EXPECT_NEAR(s.content.AnchoredPosition().y, 279, 1e-2f) << "no inertia: it stays";
    EXPECT_NEAR(s.scroll.VerticalNormalizedPosition(), 1 - 279.0f / 1600, 1e-4f);

    // Pulled down past the top: it gives way less than the pointer moved, then springs back.
    s.scroll.SetVerticalNormalizedPosition(1);
    s.Frames();
    EXPECT_NEAR(s.content.AnchoredPosition().y, 0, 1e-2f);
    s.DragBy(-210);
    const float pulled = s.content.AnchoredPosition().y;
    EXPECT_LT(pulled, -20);
    EXPECT_GT(pulled, -200) << "rubber band";
    Pointer().Release();
    s.Frames(60);
    EXPECT_NEAR(s.content.AnchoredPosition().y, 0, 0.5f);

    s.scroll.SetVerticalNormalizedPosition(0);
    EXPECT_NEAR(s.content.AnchoredPosition().y, 1600, 1e-2f) << "the bottom row at the bottom of the view";
}

TEST(ScrollList, ReleasedWithSpeedItGlidesAndStops) {
    ListScene s;
    s.Frames();
    s.DragBy(410, 5);
    const float atRelease = s.content.AnchoredPosition().y;
    Pointer().Release();
    s.Frames();
    EXPECT_GT(s.scroll.Velocity().y, 0);
    s.Frames(10);
    EXPECT_GT(s.content.AnchoredPosition().y, atRelease + 20);
    s.Frames(600);
    EXPECT_EQ(s.scroll.Velocity().y, 0);
    EXPECT_LE(s.content.AnchoredPosition().y, 1600.5f) << "never past the bottom end once settled";
}
