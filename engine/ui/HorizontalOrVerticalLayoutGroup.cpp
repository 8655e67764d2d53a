/*
 * Measures the children along each axis and then places them. CalcAlongAxis sums sizes on the main
 * axis and takes the largest on the other; SetChildrenAlongAxis uses the main axis totals to share
 * out the rectangle. Both get a child's figures from ChildSizes and ScaleOf, so measuring and
 * placing agree, and the totals passed in must belong to the same axis.
 */
#include "engine/ui/HorizontalOrVerticalLayoutGroup.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/ui/LayoutUtility.h"
#include "engine/ui/RectTransform.h"

namespace Velm::UI {

namespace {
// Lower bound first, then upper bound; unlike std::clamp it is defined when they cross.
float ClampLowFirst(float v, float lo, float hi) {
    // The lower bound wins: a child whose minimum exceeds the upper bound keeps its minimum.
    if (v < lo) return lo;
    if (v > hi) return hi;
    return v;
}
float AxisOf(Vector2 v, int axis) { return axis == 0 ? v.x : v.y; }
}  // namespace

float HorizontalOrVerticalLayoutGroup::ScaleOf(RectTransform& child, int axis) const {
    const bool use = axis == 0 ? scaleWidth_ : scaleHeight_;
    if (!use) return 1;
    const Vector3 s = child.transform().LocalScale();
    return axis == 0 ? s.x : s.y;
}

void HorizontalOrVerticalLayoutGroup::ChildSizes(RectTransform& child, int axis, float& min, float& preferred,
                                                 float& flexible) const {
    const bool control = axis == 0 ? controlWidth_ : controlHeight_;
    const bool expand = axis == 0 ? forceExpandWidth_ : forceExpandHeight_;
    if (!control) {
        // An uncontrolled child keeps its own size, which serves as both minimum and preferred.
        min = AxisOf(child.SizeDelta(), axis);
        preferred = min;
        flexible = 0;
    } else {
        min = LayoutUtility::GetMinSize(child, axis);
        preferred = LayoutUtility::GetPreferredSize(child, axis);
        flexible = LayoutUtility::GetFlexibleSize(child, axis);
    }
    // Applies to uncontrolled children too: their slot grows while they do not.
    if (expand) flexible = std::max(flexible, 1.0f);
}

HorizontalOrVerticalLayoutGroup::Totals HorizontalOrVerticalLayoutGroup::CalcAlongAxis(int axis) {
    const float padding = axis == 0 ? padding_.Horizontal() : padding_.Vertical();
    // True for a row on axis 1 and for a column on axis 0.
    const bool acrossAxis = vertical_ != (axis == 1);
    Totals t{padding, padding, 0};
    const auto& children = CollectChildren();
    for (RectTransform* child : children) {
        float min, preferred, flexible;
        ChildSizes(*child, axis, min, preferred, flexible);
        const float scale = ScaleOf(*child, axis);
        min *= scale;
        preferred *= scale;
        flexible *= scale;
        if (acrossAxis) {
            t.min = std::max(min + padding, t.min);
            t.preferred = std::max(preferred + padding, t.preferred);
            t.flexible = std::max(flexible, t.flexible);
        } else {
            t.min += min + spacing_;
            t.preferred += preferred + spacing_;
            t.flexible += flexible;
        }
    }
    // Each child added a gap but the last needs none: three of 50 with spacing 10 and padding 20
    // in total give 20 + 180 - 10 = 190.
    if (!acrossAxis && !children.empty()) {
        t.min -= spacing_;
        t.preferred -= spacing_;
    }
    t.preferred = std::max(t.min, t.preferred);
    return t;
}

float HorizontalOrVerticalLayoutGroup::MinSize(int axis) { return CalcAlongAxis(axis).min; }
float HorizontalOrVerticalLayoutGroup::PreferredSize(int axis) { return CalcAlongAxis(axis).preferred; }
float HorizontalOrVerticalLayoutGroup::FlexibleSize(int axis) { return CalcAlongAxis(axis).flexible; }

void HorizontalOrVerticalLayoutGroup::SetChildrenAlongAxis(int axis, const Totals& totals) {
    const Rect r = GetRectTransform().GetRect();
    const float size = axis == 0 ? r.width : r.height;
    const bool control = axis == 0 ? controlWidth_ : controlHeight_;
    const float padding = axis == 0 ? padding_.Horizontal() : padding_.Vertical();
    const float alignment = AlignmentOnAxis(axis);
    const bool acrossAxis = vertical_ != (axis == 1);
    const auto& children = CollectChildren();
    const std::size_t n = children.size();

    if (acrossAxis) {
        const float inner = size - padding;
        for (std::size_t i = 0; i < n; ++i) {
            RectTransform& child = *children[i];
            float min, preferred, flexible;
            ChildSizes(child, axis, min, preferred, flexible);
            const float scale = ScaleOf(child, axis);
            // A flexible child fills the padded space, another stops at its preferred size. With
            // size 200, padding 20, minimum 50 and preferred 100, inner is 180: flexible gives
            // 180, otherwise 100.
            const float required = ClampLowFirst(inner, min, flexible > 0 ? size : preferred);
            const float start = StartOffset(axis, required * scale);
            if (control)
                SetChildAlongAxis(child, axis, start, required, scale);
            else
                SetChildAlongAxis(child, axis, start + (required - AxisOf(child.SizeDelta(), axis)) * alignment, scale);
        }
        return;
    }

    float pos = axis == 0 ? padding_.left : padding_.top;
    float flexibleMultiplier = 0;
    const float surplus = size - totals.preferred;
    if (surplus > 0) {
        // No child takes the surplus, so StartOffset places the children as one block.
        if (totals.flexible == 0)
            pos = StartOffset(axis, totals.preferred - padding);
        else if (totals.flexible > 0)
            flexibleMultiplier = surplus / totals.flexible;
    }
    float minMaxLerp = 0;
    // Below the preferred total the children shrink together: minimum 100, preferred 200 and size
    // 150 give 0.5, halfway for each. The test avoids dividing by zero.
    if (totals.min != totals.preferred)
        minMaxLerp = Mathf::Clamp01((size - totals.min) / (totals.preferred - totals.min));
    for (std::size_t k = 0; k < n; ++k) {
        // Reversing changes which child comes first, not the direction: pos still runs from the
        // left or top.
        RectTransform& child = *children[reverse_ ? n - 1 - k : k];
        float min, preferred, flexible;
        ChildSizes(child, axis, min, preferred, flexible);
        const float scale = ScaleOf(child, axis);
        // With 100 to spare and a flexible total of 2, a child of flexibility 1 gains 50.
        const float childSize = Mathf::LerpUnclamped(min, preferred, minMaxLerp) + flexible * flexibleMultiplier;
        if (control)
            SetChildAlongAxis(child, axis, pos, childSize, scale);
        else
            SetChildAlongAxis(child, axis, pos + (childSize - AxisOf(child.SizeDelta(), axis)) * alignment, scale);
        // childSize is unscaled while the totals were scaled, so the scale is applied here; the
        // shares then add up to the surplus.
        pos += childSize * scale + spacing_;
    }
}

void HorizontalOrVerticalLayoutGroup::ApplyLayout() {
    // Both axes' totals come first: a child's size on one axis does not depend on the other.
    const Totals horizontal = CalcAlongAxis(0);
    const Totals vertical = CalcAlongAxis(1);
    SetChildrenAlongAxis(0, horizontal);
    SetChildrenAlongAxis(1, vertical);
}

}  // namespace Velm::UI
