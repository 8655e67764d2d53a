#pragma once

#include <vector>

#include "engine/core/VisibleChanges.h"
#include "engine/core/Component.h"
#include "engine/render/TextMesh.h"

namespace Velm::UI {

class RectTransform;

struct RectOffset {
    float left = 0, right = 0, top = 0, bottom = 0;
    constexpr float Horizontal() const { return left + right; }
    constexpr float Vertical() const { return top + bottom; }
    constexpr bool operator==(const RectOffset&) const = default;
};

// Places the active children of its object. The canvas pass calls ApplyLayout every time it
// passes the group; placing writes only values that change, so a settled layout dirties
// nothing. RebuildLayout applies it at once, for code that reads the result in the same frame.
class LayoutGroup : public Component {
public:
    RectOffset Padding() const { return padding_; }
    void SetPadding(RectOffset padding) {
        padding_ = padding;
        VisibleChanges::Mark();
    }
    TextAnchor ChildAlignment() const { return childAlignment_; }
    void SetChildAlignment(TextAnchor alignment) {
        childAlignment_ = alignment;
        VisibleChanges::Mark();
    }

    virtual void ApplyLayout() = 0;
    void RebuildLayout();

    // The sizes the group asks for along an axis (0 horizontal, 1 vertical), children included.
    virtual float MinSize(int axis) = 0;
    virtual float PreferredSize(int axis) = 0;
    virtual float FlexibleSize(int axis) = 0;

    RectTransform& GetRectTransform();

protected:
    void Awake() override;
    // The children that take part: active, with a rectangle, not ignoring layout.
    const std::vector<RectTransform*>& CollectChildren();
    float AlignmentOnAxis(int axis) const;
    // The start of a block of this size along the axis inside the padding, by the alignment.
    float StartOffset(int axis, float requiredSpaceWithoutPadding);
    static void SetChildAlongAxis(RectTransform& child, int axis, float pos, float size, float scaleFactor);
    static void SetChildAlongAxis(RectTransform& child, int axis, float pos, float scaleFactor);

    RectOffset padding_{};
    TextAnchor childAlignment_ = TextAnchor::UpperLeft;
    std::vector<RectTransform*> children_;

private:
    RectTransform* rect_ = nullptr;
};

}  // namespace Velm::UI
