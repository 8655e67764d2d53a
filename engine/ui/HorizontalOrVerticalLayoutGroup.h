#pragma once

#include "engine/core/VisibleChanges.h"
#include "engine/ui/LayoutGroup.h"

namespace Velm::UI {

// Children in a row or a column with spacing between them. Along the main axis each child gets
// its size (its own size, or, when the group controls it, between its minimum and preferred
// size, plus a share of the space left over by flexibility); across it the child is aligned in
// the padded rectangle. With childScale the children's local scales count in the space they
// take.
class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
public:
    float Spacing() const { return spacing_; }
    void SetSpacing(float spacing) {
        spacing_ = spacing;
        VisibleChanges::Mark();
    }
    bool ChildForceExpandWidth() const { return forceExpandWidth_; }
    void SetChildForceExpandWidth(bool on) {
        forceExpandWidth_ = on;
        VisibleChanges::Mark();
    }
    bool ChildForceExpandHeight() const { return forceExpandHeight_; }
    void SetChildForceExpandHeight(bool on) {
        forceExpandHeight_ = on;
        VisibleChanges::Mark();
    }
    bool ChildControlWidth() const { return controlWidth_; }
    void SetChildControlWidth(bool on) {
        controlWidth_ = on;
        VisibleChanges::Mark();
    }
    bool ChildControlHeight() const { return controlHeight_; }
    void SetChildControlHeight(bool on) {
        controlHeight_ = on;
        VisibleChanges::Mark();
    }
    bool ChildScaleWidth() const { return scaleWidth_; }
    void SetChildScaleWidth(bool on) {
        scaleWidth_ = on;
        VisibleChanges::Mark();
    }
    bool ChildScaleHeight() const { return scaleHeight_; }
    void SetChildScaleHeight(bool on) {
        scaleHeight_ = on;
        VisibleChanges::Mark();
    }
    bool ReverseArrangement() const { return reverse_; }
    void SetReverseArrangement(bool on) {
        reverse_ = on;
        VisibleChanges::Mark();
    }

    void ApplyLayout() override;
    float MinSize(int axis) override;
    float PreferredSize(int axis) override;
    float FlexibleSize(int axis) override;

protected:
    explicit HorizontalOrVerticalLayoutGroup(bool vertical) : vertical_(vertical) {}

private:
    struct Totals {
        float min = 0, preferred = 0, flexible = 0;
    };
    void ChildSizes(RectTransform& child, int axis, float& min, float& preferred, float& flexible) const;
    float ScaleOf(RectTransform& child, int axis) const;
    Totals CalcAlongAxis(int axis);
    void SetChildrenAlongAxis(int axis, const Totals& totals);

    bool vertical_;
    float spacing_ = 0;
    bool forceExpandWidth_ = true;
    bool forceExpandHeight_ = true;
    bool controlWidth_ = true;
    bool controlHeight_ = true;
    bool scaleWidth_ = false;
    bool scaleHeight_ = false;
    bool reverse_ = false;
};

}  // namespace Velm::UI
