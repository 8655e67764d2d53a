/*
 * Keeps a value within a range and shows it through the anchors of a fill and a handle rectangle.
 * Set is where a new value is limited, stored, drawn and announced. Pointer input runs the other
 * way: UpdateDrag turns a screen point into a share of the track and passes it to
 * SetNormalizedValue. The direction is reduced to an axis and a reversed flag, which drawing and
 * dragging both apply, so the two stay in step.
 */
#include "engine/ui/Slider.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/RectTransform.h"

namespace Velm::UI {

float Slider::Clamped(float value) const {
    // NaN becomes min_, as clamping cannot order it; the limits are sorted because min_ may be the
    // larger one.
    float v = std::isnan(value) ? min_ : Mathf::Clamp(value, std::min(min_, max_), std::max(min_, max_));
    if (wholeNumbers_) v = std::round(v);
    return v;
}

void Slider::Set(float value, bool notify) {
    const float v = Clamped(value);
    if (v == value_) return;
    value_ = v;
    UpdateVisuals();
    if (notify) {
        // This copy keeps the signal alive until Emit returns, even if a listener destroys the
        // slider.
        const std::shared_ptr<Signal<float>> keep = onValueChanged_;
        keep->Emit(v);
    }
}

float Slider::NormalizedValue() const {
    // An empty range would divide by zero. A range that runs downwards works: 7.5 between 10 and 0
    // gives -2.5 / -10 = 0.25.
    if (min_ == max_) return 0;
    return Mathf::Clamp01((value_ - min_) / (max_ - min_));
}

void Slider::SetNormalizedValue(float value) { SetValue(Mathf::LerpUnclamped(min_, max_, Mathf::Clamp01(value))); }

void Slider::SetMinValue(float v) {
    min_ = v;
    Set(value_, true);
    // Set returns early when the value still fits, yet its share changes: 5 is half of 0 to 10 but
    // a quarter of 0 to 20.
    UpdateVisuals();
}

void Slider::SetMaxValue(float v) {
    max_ = v;
    Set(value_, true);
    UpdateVisuals();
}

void Slider::SetWholeNumbers(bool on) {
    wholeNumbers_ = on;
    Set(value_, true);
}

void Slider::SetDirection(Direction d) {
    direction_ = d;
    UpdateVisuals();
}

void Slider::SetFillRect(RectTransform* fill) {
    fill_ = fill;
    UpdateVisuals();
}

void Slider::SetHandleRect(RectTransform* handle) {
    handle_ = handle;
    UpdateVisuals();
}

int Slider::Axis() const { return direction_ == Direction::LeftToRight || direction_ == Direction::RightToLeft ? 0 : 1; }

bool Slider::Reversed() const { return direction_ == Direction::RightToLeft || direction_ == Direction::TopToBottom; }

void Slider::OnEnable() {
    Selectable::OnEnable();
    UpdateVisuals();
}

void Slider::UpdateVisuals() {
    const float n = NormalizedValue();
    const int axis = Axis();
    if (fill_) {
        Vector2 amin{0, 0}, amax{1, 1};
        Image* image = dynamic_cast<Image*>(fill_->GetParts().graphic);
        // A filled image keeps anchors over the whole parent and shows the share itself. Others
        // are sized by one anchor: at 0.25 the right one moves to 0.25, or when reversed the left
        // one to 0.75.
        if (image && image->GetType() == Image::Type::Filled) {
            image->SetFillAmount(n);
        } else if (Reversed()) {
            (axis == 0 ? amin.x : amin.y) = 1 - n;
        } else {
            (axis == 0 ? amax.x : amax.y) = n;
        }
        fill_->SetAnchors(amin, amax);
    }
    if (handle_) {
        Vector2 amin{0, 0}, amax{1, 1};
        // Both anchors meet at this point along the axis, while across it they still span the
        // parent.
        const float at = Reversed() ? 1 - n : n;
        (axis == 0 ? amin.x : amin.y) = at;
        (axis == 0 ? amax.x : amax.y) = at;
        handle_->SetAnchors(amin, amax);
    }
}

// Lets a drag start without the threshold distance, so small movements count.
void Slider::OnInitializePotentialDrag(PointerEventData& data) { data.useDragThreshold = false; }

void Slider::OnPointerDown(PointerEventData& data) {
    Selectable::OnPointerDown(data);
    if (!IsInteractable()) return;
    // Cleared first, so that a press on the track does not reuse the grab point of an earlier
    // press.
    offset_ = {};
    if (handle_ && RectTransform::RectangleContainsScreenPoint(*handle_, data.position)) {
        Vector2 local;
        // Remembers where the handle was grabbed, relative to its pivot, so the value does not
        // jump; a press elsewhere moves it at once.
        if (RectTransform::ScreenPointToLocalPointInRectangle(*handle_, data.position, local)) offset_ = local;
        return;
    }
    UpdateDrag(data);
}

void Slider::OnDrag(PointerEventData& data) {
    if (!IsActiveAndEnabled() || !IsInteractable()) return;
    UpdateDrag(data);
}

void Slider::UpdateDrag(const PointerEventData& data) {
    // The track is the parent of the handle, or else of the fill.
    RectTransform* track = handle_ ? handle_->ParentRect() : (fill_ ? fill_->ParentRect() : nullptr);
    if (!track) return;
    const Rect r = track->GetRect();
    const int axis = Axis();
    const float size = axis == 0 ? r.width : r.height;
    if (size <= 0) return;
    Vector2 local;
    if (!RectTransform::ScreenPointToLocalPointInRectangle(*track, data.position, local)) return;
    // Local points are relative to the track's pivot, so subtracting r.x measures from its left
    // edge. On a track 200 wide with a centred pivot, r.x is -100 and a local x of 50 gives 150 /
    // 200 = 0.75, or 0.25 when reversed.
    const float along = axis == 0 ? local.x - r.x - offset_.x : local.y - r.y - offset_.y;
    const float t = Mathf::Clamp01(along / size);
    SetNormalizedValue(Reversed() ? 1 - t : t);
}

}  // namespace Velm::UI
