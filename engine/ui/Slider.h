#pragma once

#include <memory>

#include "engine/core/Signal.h"
#include "engine/ui/Selectable.h"

namespace Velm::UI {

class RectTransform;

// A value between a minimum and a maximum (0 and 1 by default) set by pressing and dragging
// along the slider. The fill rectangle grows from the start to the value and the handle sits at
// the value; both are anchored inside their parents, which define the track. Pressing on the
// handle keeps the handle's offset under the pointer, so it does not jump.
class Slider : public Selectable, public IDragHandler, public IInitializePotentialDragHandler {
public:
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

    float Value() const { return value_; }
    // Clamps (and rounds with whole numbers), moves the visuals, and raises OnValueChanged when
    // the value changed.
    void SetValue(float value) { Set(value, true); }
    void SetValueWithoutNotify(float value) { Set(value, false); }
    float NormalizedValue() const;
    void SetNormalizedValue(float value);
    float MinValue() const { return min_; }
    void SetMinValue(float v);
    float MaxValue() const { return max_; }
    void SetMaxValue(float v);
    bool WholeNumbers() const { return wholeNumbers_; }
    void SetWholeNumbers(bool on);
    Direction GetDirection() const { return direction_; }
    void SetDirection(Direction d);

    // Must live as long as the slider.
    void SetFillRect(RectTransform* fill);
    void SetHandleRect(RectTransform* handle);
    RectTransform* FillRect() const { return fill_; }
    RectTransform* HandleRect() const { return handle_; }

    Signal<float>& OnValueChanged() { return *onValueChanged_; }

    void OnPointerDown(PointerEventData& data) override;
    void OnDrag(PointerEventData& data) override;
    void OnInitializePotentialDrag(PointerEventData& data) override;

protected:
    void OnEnable() override;

private:
    void Set(float value, bool notify);
    float Clamped(float value) const;
    int Axis() const;
    bool Reversed() const;
    void UpdateVisuals();
    void UpdateDrag(const PointerEventData& data);

    float value_ = 0;
    float min_ = 0;
    float max_ = 1;
    bool wholeNumbers_ = false;
    Direction direction_ = Direction::LeftToRight;
    RectTransform* fill_ = nullptr;
    RectTransform* handle_ = nullptr;
    Vector2 offset_{};
    // Shared so that an emit in progress survives a handler that destroys the slider.
    std::shared_ptr<Signal<float>> onValueChanged_ = std::make_shared<Signal<float>>();
};

}  // namespace Velm::UI
