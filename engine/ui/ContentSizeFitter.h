#pragma once

#include "engine/core/VisibleChanges.h"
#include "engine/core/Component.h"

namespace Velm::UI {

class RectTransform;

// Sizes its object's rectangle to what its content asks for (a list that grows with its rows
// inside a scroll view). The canvas pass applies it before the object's own layout group.
class ContentSizeFitter final : public Component {
public:
    enum class FitMode { Unconstrained, MinSize, PreferredSize };

    FitMode HorizontalFit() const { return horizontal_; }
    void SetHorizontalFit(FitMode mode) {
        horizontal_ = mode;
        VisibleChanges::Mark();
    }
    FitMode VerticalFit() const { return vertical_; }
    void SetVerticalFit(FitMode mode) {
        vertical_ = mode;
        VisibleChanges::Mark();
    }

    void Apply();

private:
    FitMode horizontal_ = FitMode::Unconstrained;
    FitMode vertical_ = FitMode::Unconstrained;
};

}  // namespace Velm::UI
