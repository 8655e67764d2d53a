#pragma once

#include <functional>

#include "engine/core/Math.h"
#include "engine/core/Sequence.h"

namespace Velm::UI {
class CanvasGroup;
class RectTransform;
}  // namespace Velm::UI

namespace Quillmoor {

// The timed slide, scale and fade of screens and panels, eased out with a quartic curve. Each is
// a sequence for the screen or panel to run, so that hiding it cuts the animation off. The last
// frame always lands exactly on the end value, however long the frame was.
class ViewAnimations {
public:
    using Callback = std::function<void()>;

    // A panel that already rests at endPos (each axis rounded, halves to even) is not moved and
    // the callback runs at once.
    static Velm::Sequence Move(Velm::UI::RectTransform* rect, Velm::Vector2 startPos, Velm::Vector2 endPos, float time,
                               Callback callback);
    // Local scale (x, y, 0).
    static Velm::Sequence Scale(Velm::UI::RectTransform* rect, Velm::Vector2 startScale, Velm::Vector2 endScale, float time,
                                Callback callback);
    // Waits the delay (a delay of 0 still waits one frame), then 0 to 1.
    static Velm::Sequence FadeIn(Velm::UI::CanvasGroup* group, float time, float delay, Callback callback);
    static Velm::Sequence FadeOut(Velm::UI::CanvasGroup* group, float time, Callback callback);

    // 1 - (p - 1)^4, the progress clamped to 0..1 first.
    static float EaseOutQuart(float progress);
};

}  // namespace Quillmoor
