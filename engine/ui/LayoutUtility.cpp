/*
 * Answers what size an object wants by trying sources in order and stopping at the first that
 * applies. A component that is inactive or disabled counts as absent, so the next source takes
 * over. The sources come from the parts that RectTransform caches.
 */
#include "engine/ui/LayoutUtility.h"

#include <algorithm>

#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"

namespace Velm::UI {

namespace {
const LayoutElement* ElementOf(RectTransform& rect) {
    const LayoutElement* e = rect.GetParts().layoutElement;
    return e && e->IsActiveAndEnabled() ? e : nullptr;
}
LayoutGroup* GroupOf(RectTransform& rect) {
    LayoutGroup* g = rect.GetParts().layoutGroup;
    return g && g->IsActiveAndEnabled() ? g : nullptr;
}
Graphic* GraphicOf(RectTransform& rect) {
    Graphic* g = rect.GetParts().graphic;
    return g && g->IsActiveAndEnabled() ? g : nullptr;
}
}  // namespace

bool LayoutUtility::IgnoresLayout(RectTransform& rect) {
    const LayoutElement* e = ElementOf(rect);
    return e && e->IgnoreLayout();
}

float LayoutUtility::GetMinSize(RectTransform& rect, int axis) {
    if (const LayoutElement* e = ElementOf(rect)) {
        const float v = axis == 0 ? e->MinWidth() : e->MinHeight();
        // A negative value falls through to the layout group.
        if (v >= 0) return v;
    }
    if (LayoutGroup* g = GroupOf(rect)) return g->MinSize(axis);
    return 0;
}

float LayoutUtility::GetPreferredSize(RectTransform& rect, int axis) {
    // The minimum is a floor for every source below: minimum 80 with preferred 50 gives 80.
    const float min = GetMinSize(rect, axis);
    if (const LayoutElement* e = ElementOf(rect)) {
        const float v = axis == 0 ? e->PreferredWidth() : e->PreferredHeight();
        if (v >= 0) return std::max(min, v);
    }
    // An active group decides here even if the object also has a graphic.
    if (LayoutGroup* g = GroupOf(rect)) return std::max(min, g->PreferredSize(axis));
    if (Graphic* gr = GraphicOf(rect)) return std::max(min, axis == 0 ? gr->PreferredWidth() : gr->PreferredHeight());
    return min;
}

float LayoutUtility::GetFlexibleSize(RectTransform& rect, int axis) {
    if (const LayoutElement* e = ElementOf(rect)) {
        const float v = axis == 0 ? e->FlexibleWidth() : e->FlexibleHeight();
        if (v >= 0) return v;
    }
    if (LayoutGroup* g = GroupOf(rect)) return g->FlexibleSize(axis);
    // Without an element value or a group, the object claims no spare room; graphics are not
    // asked.
    return 0;
}

}  // namespace Velm::UI
