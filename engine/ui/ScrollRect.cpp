/*
 * Moves a content rectangle under a viewport by changing its anchored position. UpdateBounds
 * measures both boxes in the viewport's local units, and CalculateOffset derives from them the
 * correction that closes a gap at an end. Dragging places the content from the positions stored
 * when the drag began; LateUpdate then springs or glides it after release, samples its speed
 * during a drag and emits the normalized position when that changed. The boxes are a snapshot, so
 * they are measured again before each use that follows a possible move.
 */
#include "engine/ui/ScrollRect.h"

#include <cmath>
#include <limits>

#include "engine/core/Clock.h"
#include "engine/core/GameObject.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/RectTransform.h"

namespace Velm::UI {

namespace {

float& At(Vector2& v, int axis) { return axis == 0 ? v.x : v.y; }
float At(const Vector2& v, int axis) { return axis == 0 ? v.x : v.y; }

// How far content dragged past its end actually moves: less and less the further it goes.
float RubberDelta(float overStretching, float viewSize) {
    if (viewSize <= 0) return 0;
    const float sign = overStretching < 0 ? -1.0f : 1.0f;
    // The result nears viewSize but never reaches it: with a view of 100, a pull of 100 gives (1 -
    // 1 / 1.55) * 100, about 35.5.
    return (1 - 1 / (std::fabs(overStretching) * 0.55f / viewSize + 1)) * viewSize * sign;
}

// A critically damped spring towards the target (the usual game-engine smooth damp).
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime) {
    // The floor keeps a smooth time of zero from dividing by zero in omega.
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2 / smoothTime;
    const float x = omega * deltaTime;
    // A rational approximation of exp(-x), which stays between 0 and 1 for long frames too.
    const float e = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
    const float change = current - target;
    const float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * e;
    float output = target + (change + temp) * e;
    // True when the step has passed the target, from either side; the value is then pinned there
    // and the spring's speed dropped, so it does not swing back.
    if ((target - current > 0) == (output > target)) {
        output = target;
        velocity = deltaTime > 0 ? (output - target) / deltaTime : 0;
    }
    return output;
}

}  // namespace

RectTransform& ScrollRect::Viewport() {
    if (viewport_) return *viewport_;
    return RectTransform::Ensure(gameObject());
}

// Without content, or when a corner cannot be mapped into the viewport, the content box equals the
// view box. Nothing is then out of place and CalculateOffset returns zero.
void ScrollRect::UpdateBounds() {
    RectTransform& view = Viewport();
    const Rect vr = view.GetRect();
    view_ = {{vr.x, vr.y}, {vr.XMax(), vr.YMax()}};
    if (!content_) {
        contentBounds_ = view_;
        return;
    }
    // The content's corners in the viewport's local units.
    const auto corners = content_->GetWorldCorners();
    // Starts inside out, so the first corner replaces both limits.
    Box b{{std::numeric_limits<float>::max(), std::numeric_limits<float>::max()},
          {std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest()}};
    for (const Vector3& c : corners) {
        Vector2 local;
        if (!RectTransform::ScreenPointToLocalPointInRectangle(view, c.XY(), local)) {
            contentBounds_ = view_;
            return;
        }
        b.min = {std::min(b.min.x, local.x), std::min(b.min.y, local.y)};
        b.max = {std::max(b.max.x, local.x), std::max(b.max.y, local.y)};
    }
    // Content smaller than the view counts as the view's size, placed by the content's pivot.
    const Vector2 pivot = content_->Pivot();
    // With a view 100 high, content 40 high and pivot y 1, excess is 60 and shift -30: min drops
    // by 60 and max stays, so all the padding goes below. A pivot of 0.5 adds 30 on each side.
    for (int axis = 0; axis < 2; ++axis) {
        const float excess = At(view_.Size(), axis) - At(b.Size(), axis);
        if (excess <= 0) continue;
        const float shift = -excess * (At(pivot, axis) - 0.5f);
        At(b.min, axis) += shift - excess * 0.5f;
        At(b.max, axis) += shift + excess * 0.5f;
    }
    contentBounds_ = b;
}

// Returns what must be added after a move by delta so that the content covers the view again. With
// the view at 0 to 100 and content at 0 to 300, a delta of 20 leaves a gap of 20 on the left and
// gives -20. The 0.001 tolerance keeps rounding errors from counting as gaps.
Vector2 ScrollRect::CalculateOffset(Vector2 delta) const {
    Vector2 offset{};
    if (movement_ == MovementType::Unrestricted) return offset;
    const Vector2 min = contentBounds_.min + delta, max = contentBounds_.max + delta;
    if (horizontal_) {
        const float maxOffset = view_.max.x - max.x, minOffset = view_.min.x - min.x;
        if (minOffset < -0.001f)
            offset.x = minOffset;
        else if (maxOffset > 0.001f)
            offset.x = maxOffset;
    }
    // A gap at the start edge (left; top for vertical lists, which read downwards) wins over
    // one at the other end, so short content rests at its start.
    if (vertical_) {
        const float maxOffset = view_.max.y - max.y, minOffset = view_.min.y - min.y;
        if (maxOffset > 0.001f)
            offset.y = maxOffset;
        else if (minOffset < -0.001f)
            offset.y = minOffset;
    }
    return offset;
}

// An axis that is switched off keeps its current coordinate, so callers may compute both.
void ScrollRect::SetContentPosition(Vector2 position) {
    if (!content_) return;
    const Vector2 now = content_->AnchoredPosition();
    if (!horizontal_) position.x = now.x;
    if (!vertical_) position.y = now.y;
    content_->SetAnchoredPosition(position);
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData&) { velocity_ = {}; }

void ScrollRect::OnBeginDrag(PointerEventData& data) {
    if (!IsActiveAndEnabled() || !content_) return;
    // A point that cannot be mapped returns before the drag is marked as begun.
    if (!RectTransform::ScreenPointToLocalPointInRectangle(Viewport(), data.position, pointerStart_)) return;
    UpdateBounds();
    contentStart_ = content_->AnchoredPosition();
    dragging_ = true;
}

void ScrollRect::OnDrag(PointerEventData& data) {
    if (!dragging_ || !IsActiveAndEnabled() || !content_) return;
    Vector2 local;
    if (!RectTransform::ScreenPointToLocalPointInRectangle(Viewport(), data.position, local)) return;
    UpdateBounds();
    // Measured from the start of the drag, not added up per event, so the content finds its place
    // under the pointer again after being stretched or held at an end.
    Vector2 position = contentStart_ + (local - pointerStart_);
    // The bounds were measured at the current position, so the delta is taken from there and not
    // from the drag's start.
    const Vector2 offset = CalculateOffset(position - content_->AnchoredPosition());
    position += offset;
    if (movement_ == MovementType::Elastic) {
        // The offset has already put the content back at its end; this lets part of the pull
        // through again. Pulled 100 too far in a view of 100, it ends up about 35.5 past the end.
        if (offset.x != 0) position.x -= RubberDelta(offset.x, view_.Size().x);
        if (offset.y != 0) position.y -= RubberDelta(offset.y, view_.Size().y);
    }
    SetContentPosition(position);
}

// The velocity is kept, as LateUpdate needs it for the glide.
void ScrollRect::OnEndDrag(PointerEventData&) { dragging_ = false; }

void ScrollRect::OnDisable() {
    dragging_ = false;
    velocity_ = {};
}

void ScrollRect::LateUpdate() {
    if (!content_) return;
    UpdateBounds();
    // Unscaled time keeps scrolling independent of the game's time scale.
    const float dt = Time::UnscaledDeltaTime();
    const Vector2 offset = CalculateOffset({});
    if (!dragging_ && dt > 0 && (offset != Vector2{} || velocity_ != Vector2{})) {
        Vector2 position = content_->AnchoredPosition();
        for (int axis = 0; axis < 2; ++axis) {
            float& v = At(velocity_, axis);
            if (movement_ == MovementType::Elastic && At(offset, axis) != 0) {
                const float from = At(position, axis);
                // The spring starts with the speed of the drag or glide, so the motion runs on
                // smoothly into the return.
                At(position, axis) = SmoothDamp(from, from + At(offset, axis), v, elasticity_, dt);
                if (std::fabs(v) < 1) v = 0;
            } else if (inertia_) {
                // The power of dt makes the slowdown independent of frame rate: at a rate of
                // 0.135, a speed of 1000 is 135 after one second. Decay alone would never reach
                // zero, hence the cut-off below 1.
                v *= std::pow(deceleration_, dt);
                if (std::fabs(v) < 1) v = 0;
                At(position, axis) += v * dt;
            } else {
                v = 0;
            }
        }
        if (movement_ == MovementType::Clamped) position += CalculateOffset(position - content_->AnchoredPosition());
        SetContentPosition(position);
    }
    if (dragging_ && inertia_ && dt > 0) {
        const Vector2 now = content_->AnchoredPosition();
        const Vector2 measured = (now - previousPosition_) / dt;
        // Blending evens out jerky frames: a frame of 0.02 seconds counts for 0.2, and one of 0.1
        // or longer replaces the old velocity.
        velocity_ = Vector2::Lerp(velocity_, measured, std::min(1.0f, dt * 10));
    }
    // Stored outside drags too, so the first sample of a new drag does not include earlier
    // movement.
    previousPosition_ = content_->AnchoredPosition();
    const Vector2 n = NormalizedPosition();
    if (n != lastNormalized_) {
        // Stored before emitting; if a listener moves the content, the next LateUpdate sees the
        // difference and emits again.
        lastNormalized_ = n;
        onValueChanged_.Emit(n);
    }
}

Vector2 ScrollRect::NormalizedPosition() {
    UpdateBounds();
    Vector2 n{};
    for (int axis = 0; axis < 2; ++axis) {
        const float hidden = At(contentBounds_.Size(), axis) - At(view_.Size(), axis);
        if (hidden <= 0) {
            At(n, axis) = At(view_.min, axis) > At(contentBounds_.min, axis) ? 1.0f : 0.0f;
            continue;
        }
        // With 200 units hidden and the content starting 50 below the view's minimum, this is
        // 0.25. It is not clamped, so stretched content reads below 0 or above 1.
        At(n, axis) = (At(view_.min, axis) - At(contentBounds_.min, axis)) / hidden;
    }
    return n;
}

void ScrollRect::SetNormalized(float value, int axis) {
    if (!content_) return;
    UpdateBounds();
    const float hidden = At(contentBounds_.Size(), axis) - At(view_.Size(), axis);
    // The inverse of NormalizedPosition: 0.25 of 200 hidden units puts the content's minimum 50
    // below the view's.
    const float wantedMin = At(view_.min, axis) - value * hidden;
    Vector2 p = content_->AnchoredPosition();
    At(p, axis) += wantedMin - At(contentBounds_.min, axis);
    // Written directly, not through SetContentPosition, so it also works on an axis that dragging
    // may not move.
    content_->SetAnchoredPosition(p);
    velocity_ = {};
}

void ScrollRect::SetNormalizedPosition(Vector2 position) {
    SetNormalized(position.x, 0);
    SetNormalized(position.y, 1);
}

void ScrollRect::SetVerticalNormalizedPosition(float value) { SetNormalized(value, 1); }

}  // namespace Velm::UI
