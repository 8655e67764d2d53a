#include <gtest/gtest.h>

#include <vector>

#include "UiTestSupport.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/UISystem.h"
#include "engine/ui/VerticalLayoutGroup.h"

using namespace UiTest;

namespace {

// Left and right edges of each child in the row's local units (row's left edge at 0).
std::vector<std::pair<float, float>> Spans(RectTransform& row) {
    UISystem::Rebuild();
    std::vector<std::pair<float, float>> out;
    for (std::size_t i = 0; i < row.transform().ChildCount(); ++i) {
        GameObject& child = row.transform().GetChild(i)->gameObject();
        if (!child.ActiveInHierarchy()) continue;
        RectTransform& c = *RectTransform::Of(child);
        const Rect b = c.GetScreenBounds();
        const Rect rowBounds = row.GetScreenBounds();
        out.push_back({b.x - rowBounds.x, b.XMax() - rowBounds.x});
    }
    return out;
}

void ExpectSpans(const std::vector<std::pair<float, float>>& actual, const std::vector<std::pair<float, float>>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        EXPECT_NEAR(actual[i].first, expected[i].first, 1e-2f) << "child " << i;
        EXPECT_NEAR(actual[i].second, expected[i].second, 1e-2f) << "child " << i;
    }
}

struct Row : UiWorld {
    Canvas& canvas = MakeCanvas("C");
    RectTransform& row = MakeRect("Row", canvas.transform(), {1032, 200});
    HorizontalLayoutGroup& group = row.gameObject().AddComponent<HorizontalLayoutGroup>();
    std::vector<RectTransform*> buttons;

    explicit Row(int n, float width = 200) {
        group.SetChildControlWidth(false);
        group.SetChildControlHeight(false);
        group.SetChildForceExpandWidth(false);
        group.SetChildForceExpandHeight(false);
        for (int i = 0; i < n; ++i) buttons.push_back(&MakeRect("B" + std::to_string(i), row.transform(), {width, width}));
    }
};

}  // namespace

// Five 200-unit buttons scaled by 0.976 with a gap of 14 fill a 1032-unit row exactly.
TEST(HorizontalLayout, ScaledChildrenAndSpacing) {
    Row r(5);
    r.group.SetChildScaleWidth(true);
    r.group.SetSpacing(14);
    for (RectTransform* b : r.buttons) b->transform().SetLocalScale(0.976f);
    const float w = 200 * 0.976f;
    std::vector<std::pair<float, float>> expected;
    for (int i = 0; i < 5; ++i) expected.push_back({i * (w + 14), i * (w + 14) + w});
    ExpectSpans(Spans(r.row), expected);
    EXPECT_NEAR(Spans(r.row).back().second, 1032, 1e-2f);

    // Without honouring scales the children are spaced by their unscaled width.
    r.group.SetChildScaleWidth(false);
    const auto unscaled = Spans(r.row);
    EXPECT_NEAR(unscaled[1].first - unscaled[0].first, 214, 1e-2f);

    // A hidden child leaves no gap; an ignoring one keeps its place untouched.
    r.group.SetChildScaleWidth(true);
    r.buttons[1]->gameObject().SetActive(false);
    const auto four = Spans(r.row);
    ASSERT_EQ(four.size(), 4u);
    EXPECT_NEAR(four[1].first, w + 14, 1e-2f);
}

TEST(HorizontalLayout, AlignmentPaddingAndReverse) {
    Row r(2, 100);
    r.group.SetPadding({10, 20, 0, 0});
    r.group.SetSpacing(10);
    ExpectSpans(Spans(r.row), {{10, 110}, {120, 220}});
    r.group.SetChildAlignment(TextAnchor::UpperRight);
    ExpectSpans(Spans(r.row), {{802, 902}, {912, 1012}});
    r.group.SetChildAlignment(TextAnchor::MiddleCenter);
    // Content 210 wide in the 1002 between the paddings: starts at 10 + (1002 - 210) / 2.
    ExpectSpans(Spans(r.row), {{406, 506}, {516, 616}});
    r.group.SetReverseArrangement(true);
    ExpectSpans(Spans(r.row), {{516, 616}, {406, 506}});

    // Vertically: centred children sit in the middle of the row.
    const Rect b = r.buttons[0]->GetScreenBounds();
    const Rect row = r.row.GetScreenBounds();
    EXPECT_NEAR(b.Center().y, row.Center().y, 1e-2f);
}

TEST(HorizontalLayout, ControlledWidthsFromPreferredAndFlexibleSizes) {
    Row r(3, 100);
    r.group.SetChildControlWidth(true);
    r.buttons[0]->gameObject().AddComponent<LayoutElement>().SetPreferredWidth(300);
    auto& flexible = r.buttons[1]->gameObject().AddComponent<LayoutElement>();
    flexible.SetPreferredWidth(100);
    flexible.SetFlexibleWidth(1);
    r.buttons[2]->gameObject().AddComponent<LayoutElement>().SetPreferredWidth(200);
    r.group.SetSpacing(16);
    // 1032 - (300 + 100 + 200 + 32) = 400 spare, all to the flexible child.
    ExpectSpans(Spans(r.row), {{0, 300}, {316, 816}, {832, 1032}});

    // Too little room: widths shrink from preferred towards minimum (0 here) by one fraction,
    // the room left after the spacing over the preferred widths.
    r.row.SetSizeDelta({316, 200});
    const float k = (316.0f - 32) / 600;
    ExpectSpans(Spans(r.row), {{0, 300 * k}, {300 * k + 16, 400 * k + 16}, {400 * k + 32, 316}});

    // Force expand shares spare room among every child.
    r.row.SetSizeDelta({1032, 200});
    flexible.SetFlexibleWidth(-1);
    r.group.SetChildForceExpandWidth(true);
    const float extra = (1032 - 632) / 3.0f;
    ExpectSpans(Spans(r.row), {{0, 300 + extra}, {316 + extra, 416 + 2 * extra}, {432 + 2 * extra, 1032}});
    EXPECT_NEAR(r.group.PreferredSize(0), 632, 1e-3f);
}

TEST(VerticalLayout, StacksFromTheTop) {
    UiWorld world;
    Canvas& canvas = MakeCanvas("C");
    RectTransform& list = MakeRect("List", canvas.transform(), {400, 1000});
    auto& group = list.gameObject().AddComponent<VerticalLayoutGroup>();
    group.SetChildControlHeight(false);
    group.SetChildForceExpandHeight(false);
    group.SetSpacing(20);
    RectTransform& a = MakeRect("A", list.transform(), {100, 100});
    RectTransform& b = MakeRect("B", list.transform(), {100, 150});
    UISystem::Rebuild();
    const Rect top = list.GetScreenBounds();
    EXPECT_NEAR(a.GetScreenBounds().YMax(), top.YMax(), 1e-2f);
    EXPECT_NEAR(b.GetScreenBounds().YMax(), top.YMax() - 120, 1e-2f);
    EXPECT_NEAR(a.GetScreenBounds().width, 400, 1e-2f) << "controls and expands the width by default";
}
