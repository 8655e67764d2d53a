/*
 * Checks which graphics lie under a screen point and in what order, and how canvas order, groups,
 * masks and nested canvases change that list. Most tests stack overlapping panels, cast at a point
 * and compare the hit names, front first. The rest check how group settings combine down the
 * hierarchy and which event system is the current one. Within a test the setup changes step by
 * step, so each expectation depends on the flags left by the steps before it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/UISystem.h"

using namespace UiTest;

namespace {

std::vector<std::string> Names(const std::vector<RaycastResult>& hits) {
    std::vector<std::string> out;
    // Follows each hit's object pointer, so the list has to be read before any of those objects is
    // destroyed.
    for (const auto& h : hits) out.push_back(h.gameObject->Name());
    return out;
}

using Names_ = std::vector<std::string>;

// Two canvases over the same spot: "low" (order 0) with a panel, a card on it and a badge on the
// card; "high" (order 5) with a popup. All overlap at the screen centre.
struct TwoCanvases : UiWorld {
    EventSystem& es = MakeEventSystem();
    Canvas& low = MakeCanvas("Low", 0);
    Canvas& high = MakeCanvas("High", 5);
    UI::Image& panel = MakeImage("Panel", low.transform(), {800, 800});
    // The parents fix the drawing order: Panel, Card, Badge, then Sibling, because a subtree is
    // drawn whole before the next sibling.
    UI::Image& card = MakeImage("Card", panel.transform(), {400, 400});
    UI::Image& badge = MakeImage("Badge", card.transform(), {100, 100});
    UI::Image& sibling = MakeImage("Sibling", panel.transform(), {300, 300});
    UI::Image& popup = MakeImage("Popup", high.transform(), {200, 200});
    std::vector<RaycastResult> hits;

    // The cast replaces what hits held before, and the member keeps the full results so a test can
    // look at order and canvas after comparing names.
    Names_ At(Vector2 canvasPoint) {
        es.RaycastAll(Px(canvasPoint), hits);
        return Names(hits);
    }
};

}  // namespace

TEST(HitTest, TopMostFirstBySortOrderThenDrawOrder) {
    TwoCanvases ui;
    // The higher canvas comes first, then the lower one in reverse drawing order. Sibling precedes
    // Badge although Badge is nested deeper.
    EXPECT_EQ(ui.At({0, 0}), (Names_{"Popup", "Sibling", "Badge", "Card", "Panel"}));
    EXPECT_EQ(ui.hits[0].sortingOrder, 5);
    EXPECT_EQ(ui.hits[0].canvas, &ui.high);
    // 180 is inside the card, which reaches 200, but outside the sibling at 150, the popup at 100
    // and the badge at 50.
    EXPECT_EQ(ui.At({180, 180}), (Names_{"Card", "Panel"})) << "outside the popup and the sibling";
    EXPECT_EQ(ui.At({500, 0}), Names_{}) << "outside everything";

    // Bringing the card to the front of its siblings puts it (and its badge) above the sibling.
    ui.card.GetRectTransform().SetAsLastSibling();
    // The drawing order is now Panel, Sibling, Card, Badge, and the hits are its reverse.
    EXPECT_EQ(ui.At({0, 0}), (Names_{"Popup", "Badge", "Card", "Sibling", "Panel"}));

    // Sorting order decides between canvases, not creation order.
    ui.high.SetSortingOrder(-1);
    EXPECT_EQ(ui.At({0, 0}), (Names_{"Badge", "Card", "Sibling", "Panel", "Popup"}));
}

TEST(HitTest, PassThroughFlagsInactiveObjectsAndGroups) {
    TwoCanvases ui;
    ui.popup.SetRaycastTarget(false);
    ui.sibling.SetEnabled(false);
    EXPECT_EQ(ui.At({0, 0}), (Names_{"Badge", "Card", "Panel"})) << "raycastTarget off and a disabled graphic pass through";

    ui.badge.gameObject().SetActive(false);
    EXPECT_EQ(ui.At({0, 0}), (Names_{"Card", "Panel"}));

    // A group that does not block hits lets them through its whole subtree, whatever is below.
    CanvasGroup& group = ui.card.gameObject().AddComponent<CanvasGroup>();
    ui.badge.gameObject().SetActive(true);
    group.SetBlocksRaycasts(false);
    // Sibling is still disabled and Popup still lets hits through, so with the card's subtree gone
    // only Panel is left.
    EXPECT_EQ(ui.At({0, 0}), (Names_{"Panel"}));
    group.SetEnabled(false);
    EXPECT_EQ(ui.At({0, 0}), (Names_{"Badge", "Card", "Panel"})) << "a disabled group has no effect";

    // A canvas whose object is hidden takes no hits.
    ui.popup.SetRaycastTarget(true);
    // The popup accepts hits again at this point, so only the hidden canvas can keep it off the
    // list.
    ui.high.gameObject().SetActive(false);
    EXPECT_EQ(ui.At({0, 0}).front(), "Badge");

}

TEST(HitTest, RectMaskCutsChildrenOutsideIt) {
    UiWorld world;
    EventSystem& es = MakeEventSystem();
    Canvas& canvas = MakeCanvas("C");
    UI::Image& viewport = MakeImage("Viewport", canvas.transform(), {400, 200});
    viewport.gameObject().AddComponent<RectMask>();
    MakeImage("Row", viewport.transform(), {400, 600});
    std::vector<RaycastResult> hits;
    // The viewport reaches 100 units up and the row 300, so y 50 is in both while y 250 is in the
    // row alone.
    es.RaycastAll(Px({0, 50}), hits);
    EXPECT_EQ(Names(hits), (Names_{"Row", "Viewport"}));
    es.RaycastAll(Px({0, 250}), hits);
    EXPECT_EQ(Names(hits), Names_{}) << "the row sticks out of the viewport but is cut there";
}

TEST(HitTest, PointerOverUserInterfaceFollowsTheMouse) {
    TwoCanvases ui;
    Pointer().Move(Px({0, 0}));
    // A frame has to run after each move before the event system reports the new position.
    ui.engine.Step(1.0 / 60);
    EXPECT_TRUE(ui.es.IsPointerOverGameObject());
    Pointer().Move(Px({500, 0}));
    ui.engine.Step(1.0 / 60);
    EXPECT_FALSE(ui.es.IsPointerOverGameObject());
    EXPECT_EQ(EventSystem::Current(), &ui.es);
}

TEST(CanvasGroupEffect, AlphaMultipliesDownAndFlagsCombine) {
    UiWorld world;
    Canvas& canvas = MakeCanvas("C");
    UI::Image& outer = MakeImage("Outer", canvas.transform(), {100, 100});
    UI::Image& inner = MakeImage("Inner", outer.transform(), {50, 50});
    UI::Image& leaf = MakeImage("Leaf", inner.transform(), {20, 20});
    CanvasGroup& a = outer.gameObject().AddComponent<CanvasGroup>();
    CanvasGroup& b = inner.gameObject().AddComponent<CanvasGroup>();
    a.SetAlpha(0.5f);
    b.SetAlpha(0.5f);

    // Looks the graphic up by address in the layer lists. Rebuilding first makes the lists reflect
    // the latest group settings. The result -1 means the graphic is in no layer and cannot be
    // mistaken for an alpha, which stays in 0..1.
    auto alphaOf = [](const Graphic& g) {
        UISystem::Rebuild();
        for (UISystem::Layer* layer : UISystem::Layers())
            for (const auto& item : layer->items)
                if (item.graphic == &g) return item.alpha;
        return -1.0f;
    };
    EXPECT_FLOAT_EQ(alphaOf(outer), 0.5f);
    // 0.5 from the outer group times 0.5 from the inner one. The leaf has no group of its own and
    // gets the same 0.25.
    EXPECT_FLOAT_EQ(alphaOf(inner), 0.25f);
    EXPECT_FLOAT_EQ(alphaOf(leaf), 0.25f);
    // EffectOn has to agree with the alpha found in the layer lists.
    EXPECT_FLOAT_EQ(CanvasGroup::EffectOn(leaf.gameObject()).alpha, 0.25f);

    b.SetIgnoreParentGroups(true);
    EXPECT_FLOAT_EQ(alphaOf(leaf), 0.5f) << "a group that ignores its parents starts afresh";
    EXPECT_FLOAT_EQ(CanvasGroup::EffectOn(leaf.gameObject()).alpha, 0.5f);
    b.SetIgnoreParentGroups(false);

    a.SetInteractable(false);
    EXPECT_FALSE(CanvasGroup::EffectOn(leaf.gameObject()).interactable);
    // The flags travel separately: turning off interaction above the leaf leaves its blocking of
    // hits alone.
    EXPECT_TRUE(CanvasGroup::EffectOn(leaf.gameObject()).blocksRaycasts);
    b.SetBlocksRaycasts(false);
    EXPECT_FALSE(CanvasGroup::EffectOn(leaf.gameObject()).blocksRaycasts);
    // The flag was cleared on the inner group and acts only downwards, so the outer object keeps
    // blocking.
    EXPECT_TRUE(CanvasGroup::EffectOn(outer.gameObject()).blocksRaycasts);

    a.SetAlpha(3);
    EXPECT_FLOAT_EQ(a.Alpha(), 1) << "alpha is kept in 0..1";
}

// A scene's own event system next to the persistent one: only the current one dispatches, so a
// tap clicks once.
TEST(EventSystemCurrent, FirstEnabledDispatchesUntilItGoes) {
    UiWorld world(1080, 1920);
    EventSystem& persistent = MakeEventSystem();
    EventSystem& local = MakeEventSystem();
    EXPECT_EQ(EventSystem::Current(), &persistent);
    Canvas& canvas = MakeCanvas("C");
    Button& button = MakeImage("B", canvas.transform(), {200, 200}).gameObject().AddComponent<Button>();
    int clicks = 0;
    button.OnClick().Connect([&clicks] { ++clicks; });
    Pointer().Tap(Px({0, 0}));
    world.engine.RunFrames(3);
    // Two clicks here would mean that both event systems had dispatched the same tap.
    EXPECT_EQ(clicks, 1);

    persistent.gameObject().SetActive(false);
    // The other system takes over at once, before any frame runs.
    EXPECT_EQ(EventSystem::Current(), &local);
    Pointer().Tap(Px({0, 0}));
    world.engine.RunFrames(3);
    EXPECT_EQ(clicks, 2);
    local.SetEnabled(false);
    // Disabling the component is enough, its object stays active. With no enabled system left the
    // result is null, which callers have to allow for.
    EXPECT_EQ(EventSystem::Current(), nullptr);
}

// A nested canvas that overrides sorting lifts its subtree out of its parent's layer; one that
// does not stays part of it. Groups above still apply to both.
TEST(HitTest, NestedCanvasesSortOnTheirOwnOnlyWhenTheyOverride) {
    TwoCanvases ui;
    GameObject& nested = ui.card.gameObject();
    // The canvas goes on the card itself, so the badge, its child, belongs to the nested canvas
    // too.
    Canvas& inner = nested.AddComponent<Canvas>();
    EXPECT_FALSE(inner.IsRootCanvas());
    EXPECT_EQ(inner.LayerCanvas(), &ui.low);
    EXPECT_EQ(ui.At({0, 0}), (Names_{"Popup", "Sibling", "Badge", "Card", "Panel"})) << "drawn with its parent";

    inner.SetOverrideSorting(true);
    inner.SetSortingOrder(10);
    // Order 10 beats the popup's 5, and the card and badge move up together. Sibling and Panel
    // stay in the low canvas behind the popup.
    EXPECT_EQ(ui.At({0, 0}), (Names_{"Badge", "Card", "Popup", "Sibling", "Panel"})) << "above the order-5 canvas";
    EXPECT_EQ(ui.hits[0].canvas, &inner);
    EXPECT_FLOAT_EQ(inner.ScaleFactor(), ui.low.ScaleFactor()) << "scaled by its root";

    ui.panel.gameObject().AddComponent<CanvasGroup>().SetBlocksRaycasts(false);
    // The group on the panel removes Card and Badge as well, although they now sort in a layer of
    // their own. Popup is not under the panel and remains.
    EXPECT_EQ(ui.At({0, 0}), (Names_{"Popup"})) << "a group above the nested canvas still applies to it";
}
