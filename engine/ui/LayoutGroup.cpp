/*
 * Gives concrete layout groups their shared steps: gathering the children that take part, finding
 * where a block of content starts, and writing positions and sizes to child rectangles.
 * RebuildLayout runs the derived ApplyLayout between bringing its own rectangle up to date and
 * resolving the children against it.
 */
#include "engine/ui/LayoutGroup.h"

#include "engine/core/GameObject.h"
#include "engine/ui/LayoutUtility.h"
#include "engine/ui/RectTransform.h"

namespace Velm::UI {

void LayoutGroup::Awake() { GetRectTransform(); }

RectTransform& LayoutGroup::GetRectTransform() {
    if (!rect_) rect_ = &RectTransform::Ensure(gameObject());
    return *rect_;
}

void LayoutGroup::RebuildLayout() {
    RectTransform& rt = GetRectTransform();
    rt.ForceUpdateRectTransform();
    ApplyLayout();
    for (RectTransform* child : children_) child->RefreshWith(&rt);
}

const std::vector<RectTransform*>& LayoutGroup::CollectChildren() {
    // The list is reused, so the returned reference shows the new contents after the next call.
    children_.clear();
    for (const auto& child : gameObject().Children()) {
        if (!child->ActiveInHierarchy()) continue;
        RectTransform* rt = RectTransform::Of(*child);
        if (!rt || LayoutUtility::IgnoresLayout(*rt)) continue;
        children_.push_back(rt);
    }
    return children_;
}

float LayoutGroup::AlignmentOnAxis(int axis) const {
    // The nine alignments count row by row: value 5 gives 5 % 3 = 2, so 1.0 across, and 5 / 3 = 1,
    // so 0.5 down.
    const int a = static_cast<int>(childAlignment_);
    return axis == 0 ? static_cast<float>(a % 3) * 0.5f : static_cast<float>(a / 3) * 0.5f;
}

float LayoutGroup::StartOffset(int axis, float requiredSpaceWithoutPadding) {
    const float required = requiredSpaceWithoutPadding + (axis == 0 ? padding_.Horizontal() : padding_.Vertical());
    const Rect r = GetRectTransform().GetRect();
    const float available = axis == 0 ? r.width : r.height;
    // Width 200, padding 10 on both sides and a centred block of 100 give 10 + (200 - 120) * 0.5 =
    // 50.
    return (axis == 0 ? padding_.left : padding_.top) + (available - required) * AlignmentOnAxis(axis);
}

// Children are anchored at the parent's top-left corner; positions count from the left and from
// the top. The scale factor enters the position only, so that a scaled child keeps its size
// value but takes the room it occupies on screen.
void LayoutGroup::SetChildAlongAxis(RectTransform& child, int axis, float pos, float size, float scaleFactor) {
    child.SetAnchors({0, 1}, {0, 1});
    Vector2 sd = child.SizeDelta();
    (axis == 0 ? sd.x : sd.y) = size;
    child.SetSizeDelta(sd);
    SetChildAlongAxis(child, axis, pos, scaleFactor);
}

void LayoutGroup::SetChildAlongAxis(RectTransform& child, int axis, float pos, float scaleFactor) {
    child.SetAnchors({0, 1}, {0, 1});
    // Read first so that the other axis keeps its value.
    Vector2 ap = child.AnchoredPosition();
    const Vector2 sd = child.SizeDelta();
    const Vector2 pivot = child.Pivot();
    if (axis == 0)
        ap.x = pos + sd.x * pivot.x * scaleFactor;
    else
        ap.y = -pos - sd.y * (1 - pivot.y) * scaleFactor;
    child.SetAnchoredPosition(ap);
}

}  // namespace Velm::UI
