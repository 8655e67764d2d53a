#pragma once

namespace Velm::UI {

class RectTransform;

// The sizes a layout group reads from a child (axis 0 horizontal, 1 vertical): a LayoutElement's
// values where set, else the child's own layout group, else its graphic's preferred size.
class LayoutUtility {
public:
    static float GetMinSize(RectTransform& rect, int axis);
    static float GetPreferredSize(RectTransform& rect, int axis);
    static float GetFlexibleSize(RectTransform& rect, int axis);
    static bool IgnoresLayout(RectTransform& rect);
};

}  // namespace Velm::UI
