/*
 * Holds the registered canvases and turns them, pass by pass, into sorted layers of graphics.
 * Rebuild gives a layer to an active canvas that is a root or sorts on its own, fills it through
 * Walk and sorts the result. Walk goes depth first, settling rectangles on the way down and
 * carrying opacity, pointer blocking and clip along. Draw and RaycastAll both rebuild first, then
 * read the layers in opposite directions. The lists hold plain pointers, so a canvas must be
 * unregistered before it goes away.
 */
#include "engine/ui/UISystem.h"

#include <algorithm>
#include <memory>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/Renderer.h"
#include "engine/render/ScreenOverlays.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace Velm::UI {

namespace {

// Passed down by value, so what one child adds does not reach its siblings. clip means something
// only while clipped is true.
struct WalkState {
    CanvasGroup::Effect effect;
    float scale = 1;
    bool clipped = false;
    Rect clip{};
};

std::vector<Canvas*> canvases;
int overlayId = 0;
// Layers sit behind unique_ptr so that the pointers in sorted stay valid when the pool grows in
// the middle of a pass.
std::vector<std::unique_ptr<UISystem::Layer>> layerPool;
std::vector<UISystem::Layer*> sorted;

Rect Intersect(Rect a, Rect b) {
    const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.XMax(), b.XMax()), y1 = std::min(a.YMax(), b.YMax());
    // Rectangles that do not meet get size 0, not a negative one: 0..10 and 20..30 give x 20 and
    // width 0.
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

void ClipTo(WalkState& st, Rect bounds) {
    st.clip = st.clipped ? Intersect(st.clip, bounds) : bounds;
    st.clipped = true;
}

// What a layer that starts below the top of the tree (a nested canvas that sorts on its own)
// inherits from the objects above it.
WalkState InheritedState(const GameObject& start) {
    WalkState st;
    bool groupsDone = false;
    // Starts at the parent, because Walk applies the canvas's own group and mask. A group that
    // ignores its parents ends the combining of groups, while masks further up still clip.
    for (const GameObject* o = start.Parent(); o; o = o->Parent()) {
        RectTransform* rt = RectTransform::Of(*o);
        if (!rt) continue;
        const RectTransform::Parts& parts = rt->GetParts();
        if (!groupsDone && parts.group && parts.group->Enabled()) {
            const CanvasGroup& g = *parts.group;
            st.effect.alpha *= g.Alpha();
            st.effect.interactable = st.effect.interactable && g.Interactable();
            st.effect.blocksRaycasts = st.effect.blocksRaycasts && g.BlocksRaycasts();
            groupsDone = g.IgnoreParentGroups();
        }
        if (parts.mask && parts.mask->IsActiveAndEnabled()) ClipTo(st, rt->GetScreenBounds());
    }
    return st;
}

void HierarchyPath(const GameObject& object, std::vector<std::uint32_t>& path) {
    path.clear();
    for (const GameObject* o = &object; o; o = o->Parent())
        path.push_back(static_cast<std::uint32_t>(o->transform().GetSiblingIndex()));
    Scene* scene = object.GetScene();
    const bool persistent = Engine::HasCurrent() && scene == &Engine::Current().Scenes().PersistentScene();
    // The scene flag leads after the reversal, so canvases in the persistent scene sort above
    // others of equal order. Sibling index 2 at the top and 1 below it, in an ordinary scene, give
    // {0, 2, 1}.
    path.push_back(persistent ? 1u : 0u);
    std::reverse(path.begin(), path.end());
}

void Walk(GameObject& object, RectTransform* rt, RectTransform* parent, WalkState st, UISystem::Layer& layer, bool layerRoot) {
    if (rt) {
        rt->RefreshWith(parent);
        const RectTransform::Parts& parts = rt->GetParts();
        // Such a canvas gets a layer of its own in Rebuild; going on would list its graphics
        // twice.
        if (!layerRoot && parts.canvas && parts.canvas->Enabled() && parts.canvas->OverrideSorting()) return;
        if (parts.group && parts.group->Enabled()) st.effect = parts.group->Apply(st.effect);
        if (parts.fitter && parts.fitter->IsActiveAndEnabled()) {
            parts.fitter->Apply();
            // The fitter may have changed the size, and the layout group, mask and children
            // handled next depend on it.
            rt->RefreshWith(parent);
        }
        if (parts.layoutGroup && parts.layoutGroup->IsActiveAndEnabled()) parts.layoutGroup->ApplyLayout();
        if (parts.mask && parts.mask->IsActiveAndEnabled()) ClipTo(st, rt->CurrentScreenBounds());
        if (parts.graphic && parts.graphic->IsActiveAndEnabled()) {
            if (auto* text = dynamic_cast<Text*>(parts.graphic)) text->SetCanvasScale(st.scale);
            // Added before the children are walked, so a parent is drawn beneath them.
            layer.items.push_back({parts.graphic, rt, st.effect.alpha, st.effect.blocksRaycasts, st.clipped, st.clip});
        }
    }
    // The children of an object without a RectTransform are still walked, with a null parent
    // rectangle.
    for (const auto& child : object.Children()) {
        if (!child->ActiveInHierarchy()) continue;
        Walk(*child, RectTransform::Of(*child), rt, st, layer, false);
    }
}

}  // namespace

void UISystem::Register(Canvas& canvas) {
    if (std::find(canvases.begin(), canvases.end(), &canvas) == canvases.end()) canvases.push_back(&canvas);
    // The whole user interface is one screen overlay: canvases sort among themselves, so that
    // drawing and the hit test agree on what is on top.
    if (overlayId == 0) overlayId = ScreenOverlays::Add(0, [](Renderer& renderer) { UISystem::Draw(renderer); });
}

void UISystem::Unregister(Canvas& canvas) {
    std::erase(canvases, &canvas);
    if (canvases.empty() && overlayId != 0) {
        ScreenOverlays::Remove(overlayId);
        overlayId = 0;
    }
    // A layer of the last pass may still name it; drop the lists so nothing reads it.
    sorted.clear();
    for (auto& layer : layerPool) {
        if (layer->canvas == &canvas) {
            layer->canvas = nullptr;
            layer->items.clear();
        }
    }
}

std::size_t UISystem::CanvasCount() { return canvases.size(); }

void UISystem::Rebuild() {
    sorted.clear();
    std::size_t used = 0;
    for (std::size_t i = 0; i < canvases.size(); ++i) {
        Canvas* canvas = canvases[i];
        if (!canvas->IsActiveAndEnabled()) continue;
        const bool root = canvas->IsRootCanvas();
        // A nested canvas that does not sort on its own is listed by the walk of the canvas above
        // it.
        if (!root && !canvas->OverrideSorting()) continue;
        if (used == layerPool.size()) layerPool.push_back(std::make_unique<Layer>());
        Layer& layer = *layerPool[used++];
        layer.canvas = canvas;
        layer.sortingOrder = canvas->SortingOrder();
        layer.items.clear();
        HierarchyPath(canvas->gameObject(), layer.path);
        RectTransform& rt = canvas->GetRectTransform();
        RectTransform* parent = nullptr;
        WalkState st;
        if (root) {
            canvas->DriveRootRect();
        } else {
            parent = rt.ParentRect();
            // Canvases are visited in order of registration, so the walk that refreshes the parent
            // may not have run yet.
            if (parent) parent->ForceUpdateRectTransform();
            st = InheritedState(canvas->gameObject());
        }
        st.scale = canvas->ScaleFactor();
        Walk(canvas->gameObject(), &rt, parent, st, layer, true);
        sorted.push_back(&layer);
    }
    // Layers left over from a bigger pass are emptied so they keep no pointers to old graphics.
    for (std::size_t i = used; i < layerPool.size(); ++i) {
        layerPool[i]->canvas = nullptr;
        layerPool[i]->items.clear();
    }
    // A handful of layers: an insertion sort is stable and, unlike std::stable_sort, needs no
    // scratch buffer every pass.
    auto below = [](const Layer* a, const Layer* b) {
        // Equal orders fall back to the path, where a parent's is a prefix of its child's and so
        // sorts below it.
        if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
        return a->path < b->path;
    };
    for (std::size_t i = 1; i < sorted.size(); ++i)
        for (std::size_t j = i; j > 0 && below(sorted[j], sorted[j - 1]); --j) std::swap(sorted[j], sorted[j - 1]);
}

std::span<UISystem::Layer* const> UISystem::Layers() { return {sorted.data(), sorted.size()}; }

void UISystem::RaycastAll(Vector2 screenPoint, std::vector<RaycastResult>& results) {
    results.clear();
    Rebuild();
    for (auto it = sorted.rbegin(); it != sorted.rend(); ++it) {
        const Layer& layer = **it;
        // Runs from the last item, the top-most one, down to 0. The index is unsigned, so it is
        // tested before the decrement and an empty list ends at once.
        for (std::size_t i = layer.items.size(); i-- > 0;) {
            const Item& item = layer.items[i];
            // Opacity is not tested: a graphic at alpha 0 can still take hits, though Draw skips
            // it.
            if (!item.blocksRaycasts || !item.graphic->RaycastTarget()) continue;
            if (item.clipped && !item.clip.Contains(screenPoint)) continue;
            if (!item.rect->CurrentRectContainsScreenPoint(screenPoint)) continue;
            RaycastResult r;
            r.gameObject = &item.graphic->gameObject();
            r.graphic = item.graphic;
            r.canvas = layer.canvas;
            r.sortingOrder = layer.sortingOrder;
            r.depth = static_cast<int>(i);
            r.screenPosition = screenPoint;
            results.push_back(r);
        }
    }
}

void UISystem::Draw(Renderer& renderer) {
    Rebuild();
    for (const Layer* layer : sorted) {
        bool pushed = false;
        Rect current{};
        for (const Item& item : layer->items) {
            // Clips are already intersected, so one push at a time is enough, and neighbours with
            // the same clip share it: clips A, A, none make one push and one pop.
            if (item.clipped != pushed || (pushed && item.clip != current)) {
                if (pushed) renderer.PopClipRect();
                pushed = item.clipped;
                current = item.clip;
                if (pushed) renderer.PushClipRect(current);
            }
            if (item.alpha <= 0) continue;
            item.graphic->Draw(renderer, item.alpha);
        }
        if (pushed) renderer.PopClipRect();
    }
}

}  // namespace Velm::UI
