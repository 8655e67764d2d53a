#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/VisibleChanges.h"

namespace Velm::UI {

class RectTransform;

// A screen-space surface that draws its user interface over the world. A root canvas (one with
// no canvas above it) covers the screen: its rectangle is the screen size divided by the scale
// factor, so its children are laid out in canvas units (the reference resolution's pixels when
// a CanvasScaler sets the factor). Canvases draw in ascending sorting order, canvases of equal
// order in hierarchy order; a nested canvas draws with its parent unless it overrides sorting.
class Canvas final : public Component {
public:
    int SortingOrder() const { return sortingOrder_; }
    void SetSortingOrder(int order) {
        sortingOrder_ = order;
        VisibleChanges::Mark();
    }
    // Nested canvases only: draw as a layer of their own at their own sorting order.
    bool OverrideSorting() const { return overrideSorting_; }
    void SetOverrideSorting(bool on) {
        overrideSorting_ = on;
        VisibleChanges::Mark();
    }

    // Screen pixels per canvas unit; a root canvas's CanvasScaler sets it every frame. A nested
    // canvas reports its root's.
    float ScaleFactor();
    void SetScaleFactor(float scale) {
        scaleFactor_ = scale > 0 ? scale : scaleFactor_;
        VisibleChanges::Mark();
    }

    bool IsRootCanvas();
    Canvas* RootCanvas();
    // The canvas this one belongs to when drawing: itself when root or overriding, else the
    // nearest ancestor that is.
    Canvas* LayerCanvas();
    RectTransform& GetRectTransform();

    // Places a root canvas's rectangle over the screen with the current scale factor.
    void DriveRootRect();

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    static Canvas* EnabledCanvasOn(const GameObject& object);

    int sortingOrder_ = 0;
    bool overrideSorting_ = false;
    float scaleFactor_ = 1;
    RectTransform* rect_ = nullptr;
};

}  // namespace Velm::UI
