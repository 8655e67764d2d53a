/*
 * Stores per-object layout sizes that LayoutUtility consults before it asks the object's layout
 * group or graphic. Each size stands alone, so an object can fix its width and leave its height to
 * the other sources. Every setter marks a visible change, even when the value stays the same.
 */
#pragma once

#include "engine/core/VisibleChanges.h"
#include "engine/core/Component.h"

namespace Velm::UI {

// Overrides the sizes a layout group reads from an object. A negative value leaves the size to
// the object's graphic or layout group.
class LayoutElement final : public Component {
public:
    bool IgnoreLayout() const { return ignoreLayout_; }
    void SetIgnoreLayout(bool on) {
        ignoreLayout_ = on;
        VisibleChanges::Mark();
    }
    float MinWidth() const { return minWidth_; }
    void SetMinWidth(float v) {
        minWidth_ = v;
        VisibleChanges::Mark();
    }
    float MinHeight() const { return minHeight_; }
    void SetMinHeight(float v) {
        minHeight_ = v;
        VisibleChanges::Mark();
    }
    float PreferredWidth() const { return preferredWidth_; }
    void SetPreferredWidth(float v) {
        preferredWidth_ = v;
        VisibleChanges::Mark();
    }
    float PreferredHeight() const { return preferredHeight_; }
    void SetPreferredHeight(float v) {
        preferredHeight_ = v;
        VisibleChanges::Mark();
    }
    float FlexibleWidth() const { return flexibleWidth_; }
    void SetFlexibleWidth(float v) {
        flexibleWidth_ = v;
        VisibleChanges::Mark();
    }
    float FlexibleHeight() const { return flexibleHeight_; }
    void SetFlexibleHeight(float v) {
        flexibleHeight_ = v;
        VisibleChanges::Mark();
    }

private:
    bool ignoreLayout_ = false;
    // Starting at -1 leaves every size unset. Zero counts as a set value: a minimum width of 0
    // hides the minimum that the object's own layout group would report.
    float minWidth_ = -1, minHeight_ = -1;
    float preferredWidth_ = -1, preferredHeight_ = -1;
    float flexibleWidth_ = -1, flexibleHeight_ = -1;
};

}  // namespace Velm::UI
