/*
 * Provides the sequences that move, scale and fade UI elements for the screens. Each one adds up
 * frame times, maps the elapsed share through EaseOutQuart and yields once per frame. The exact
 * end value is set again after the loop, before the optional callback runs. A null target ends a
 * sequence at once, without the callback.
 */
#include "game/screens/ViewAnimations.h"

#include <cmath>

#include "engine/core/Clock.h"
#include "engine/core/Transform.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "game/common/EasyType.h"

namespace Quillmoor {

namespace {
// Rounds only the position, so 99.6 matches a target of 100 while a target of 99.5 can never
// match.
bool EqualsRounded(Velm::Vector2 position, Velm::Vector2 target) {
    // Halves go to the even neighbour, as nearbyint does in the default rounding mode.
    return std::nearbyint(position.x) == target.x && std::nearbyint(position.y) == target.y;
}

// The z scale is 0 throughout, so an animation to {1, 1} ends at {1, 1, 0}.
Velm::Vector3 FlatScale(Velm::Vector2 s) { return {s.x, s.y, 0}; }
}  // namespace

float ViewAnimations::EaseOutQuart(float progress) {
    // Clamped before the curve: a long frame past the end must land on the end, not beyond it.
    return EasyType::EaseOutQuart(Velm::Mathf::Clamp01(progress));
}

Velm::Sequence ViewAnimations::Move(Velm::UI::RectTransform* rect, Velm::Vector2 startPos, Velm::Vector2 endPos, float time,
                                          Callback callback) {
    if (!rect) co_return;
    // An element already at its destination is not sent back to startPos; the callback still runs,
    // so whatever waits on it goes on.
    if (EqualsRounded(rect->AnchoredPosition(), endPos)) {
        if (callback) callback();
        co_return;
    }
    rect->SetAnchoredPosition(startPos);
    float t = 0;
    while (t < time) {
        t += Velm::Time::DeltaTime();
        // The last frame usually overshoots: with a time of 0.5, a step from 0.49 to 0.52 takes
        // endPos itself instead of a computed point.
        rect->SetAnchoredPosition(t >= time ? endPos : Velm::Vector2::Lerp(startPos, endPos, EaseOutQuart(t / time)));
        co_await Velm::Wait::NextFrame();
    }
    rect->SetAnchoredPosition(endPos);
    if (callback) callback();
}

Velm::Sequence ViewAnimations::Scale(Velm::UI::RectTransform* rect, Velm::Vector2 startScale, Velm::Vector2 endScale,
                                           float time, Callback callback) {
    if (!rect) co_return;
    rect->transform().SetLocalScale(FlatScale(startScale));
    float t = 0;
    while (t < time) {
        t += Velm::Time::DeltaTime();
        const Velm::Vector2 s = t >= time ? endScale : Velm::Vector2::Lerp(startScale, endScale, EaseOutQuart(t / time));
        rect->transform().SetLocalScale(FlatScale(s));
        co_await Velm::Wait::NextFrame();
    }
    // Also covers a time of 0 or less, where the loop is skipped and the element jumps straight to
    // its end scale.
    rect->transform().SetLocalScale(FlatScale(endScale));
    if (callback) callback();
}

Velm::Sequence ViewAnimations::FadeIn(Velm::UI::CanvasGroup* group, float time, float delay, Callback callback) {
    if (!group) co_return;
    // Even without a delay one frame passes before the alpha is touched, so a caller that needs
    // the group hidden immediately must set 0 itself.
    if (delay > 0)
        co_await Velm::Wait::Seconds(delay);
    else
        co_await Velm::Wait::NextFrame();
    group->SetAlpha(0);
    float t = 0;
    while (t < time) {
        t += Velm::Time::DeltaTime();
        group->SetAlpha(t >= time ? 1.0f : EaseOutQuart(t / time));
        co_await Velm::Wait::NextFrame();
    }
    group->SetAlpha(1);
    if (callback) callback();
}

Velm::Sequence ViewAnimations::FadeOut(Velm::UI::CanvasGroup* group, float time, Callback callback) {
    if (!group) co_return;
    group->SetAlpha(1);
    float t = 0;
    while (t < time) {
        t += Velm::Time::DeltaTime();
        // The eased share is subtracted from 1, so the group dims quickly at first and slowly
        // towards the end.
        group->SetAlpha(t >= time ? 0.0f : 1.0f - EaseOutQuart(t / time));
        co_await Velm::Wait::NextFrame();
    }
    group->SetAlpha(0);
    if (callback) callback();
}

}  // namespace Quillmoor
