#pragma once

#include "game/common/LerpType.h"

namespace Quillmoor {

// Easing curves over a progress t, normally 0 to 1. Nothing is clamped: outside 0 to 1 a curve is
// evaluated as its formula says, and callers clamp where they need to. The elastic curves return
// their limits at the points where their formulas divide by zero.
class EasyType {
public:
    EasyType() = delete;

    static float Liner(float t);
    static float EaseInQuad(float t);
    static float EaseOutQuad(float t);
    static float EaseInOutQuad(float t);
    static float EaseInCubic(float t);
    static float EaseOutCubic(float t);
    static float EaseInOutCubic(float t);
    static float EaseInQuart(float t);
    static float EaseOutQuart(float t);
    static float EaseInOutQuart(float t);
    static float EaseInQuint(float t);
    static float EaseOutQuint(float t);
    static float EaseInOutQuint(float t);
    static float EaseInElastic(float t);
    static float EaseOutElastic(float t);
    static float EaseInOutElastic(float t);

    // The curve of `lerpType`; Liner and any value without a curve return t unchanged.
    static float MatchedLerpType(LerpType lerpType, float t);
};

}  // namespace Quillmoor
