/*
 * Computes easing curves as stateless functions of t, each running from 0 at t = 0 to 1 at t = 1.
 * The polynomial curves come in three kinds: slow at the start, slow at the end, or two scaled
 * halves that meet at 0.5. The elastic ones are sines whose swing grows or dies away.
 * MatchedLerpType selects a curve by its enum value.
 */
#include "game/common/EasyType.h"

#include <cmath>

namespace Quillmoor {

namespace {
// The elastic curves take the sine in double precision of a single-precision argument and round
// the result back to single precision.
double Sine(float argument) { return std::sin(static_cast<double>(argument)); }
}  // namespace

float EasyType::Liner(float t) { return t; }
float EasyType::EaseInQuad(float t) { return t * t; }
float EasyType::EaseOutQuad(float t) { return (2 - t) * t; }
// Both halves give 0.5 at t = 0.5, so there is no step. 0.25 gives 0.125 and 0.75 gives 0.875.
float EasyType::EaseInOutQuad(float t) { return t < 0.5f ? 2 * t * t : (4 - 2 * t) * t - 1; }
float EasyType::EaseInCubic(float t) { return t * t * t; }

float EasyType::EaseOutCubic(float t) {
    const float u = t - 1;
    return u * u * u + 1;
}

float EasyType::EaseInOutCubic(float t) {
    if (t < 0.5f) return 4 * t * t * t;
    const float u = 2 * t - 2;
    // With u = 2(t - 1) this equals 4(t - 1)^3 + 1, the first half turned about the middle: 0.25
    // gives 0.0625 and 0.75 gives 0.9375.
    return (t - 1) * u * u + 1;
}

float EasyType::EaseInQuart(float t) { return t * t * t * t; }

float EasyType::EaseOutQuart(float t) {
    const float u = t - 1;
    // The fourth power loses the sign of u, so it is subtracted here, while the cubic and quintic
    // curves add their odd powers.
    return 1 - u * u * u * u;
}

float EasyType::EaseInOutQuart(float t) {
    // The factor 8 makes the half end at 0.5, as 8 / 16; the quintic curve needs 16 for the same
    // reason.
    if (t < 0.5f) return 8 * t * t * t * t;
    const float u = t - 1;
    return 1 - 8 * u * u * u * u;
}

float EasyType::EaseInQuint(float t) { return t * t * t * t * t; }

float EasyType::EaseOutQuint(float t) {
    const float u = t - 1;
    return 1 + u * u * u * u * u;
}

float EasyType::EaseInOutQuint(float t) {
    if (t < 0.5f) return 16 * t * t * t * t * t;
    const float u = t - 1;
    return 1 + 16 * u * u * u * u * u;
}

float EasyType::EaseInElastic(float t) {
    // (0.04 - 0.04 / t) sin(25t) tends to -1 as t tends to 0.
    if (t == 0) return 0;
    // The swing passes the end value on the way: t = 0.2 gives about 1.15. Callers must accept
    // results outside 0 to 1.
    return static_cast<float>((0.04f - 0.04f / t) * Sine(25 * t) + 1);
}

float EasyType::EaseOutElastic(float t) {
    // 0.04 t / (t - 1) sin(25 (t - 1)) tends to 1 as t tends to 1.
    if (t == 1) return 1;
    return static_cast<float>(0.04f * t / (t - 1) * Sine(25 * (t - 1)));
}

float EasyType::EaseInOutElastic(float t) {
    const float u = t - 0.5f;
    // Both halves tend to 0.5 at the middle.
    if (u == 0) return 0.5f;
    // The two halves mirror each other: the values at -u and u add up to 1.
    if (u < 0) return static_cast<float>((0.02f + 0.01f / u) * Sine(50 * u));
    return static_cast<float>((0.02f - 0.01f / u) * Sine(50 * u) + 1);
}

float EasyType::MatchedLerpType(LerpType lerpType, float t) {
    switch (lerpType) {
        case LerpType::EaseInQuad: return EaseInQuad(t);
        case LerpType::EaseOutQuad: return EaseOutQuad(t);
        case LerpType::EaseInOutQuad: return EaseInOutQuad(t);
        case LerpType::EaseInCubic: return EaseInCubic(t);
        case LerpType::EaseOutCubic: return EaseOutCubic(t);
        case LerpType::EaseInOutCubic: return EaseInOutCubic(t);
        case LerpType::EaseInQuart: return EaseInQuart(t);
        case LerpType::EaseOutQuart: return EaseOutQuart(t);
        case LerpType::EaseInOutQuart: return EaseInOutQuart(t);
        case LerpType::EaseInQuint: return EaseInQuint(t);
        case LerpType::EaseOutQuint: return EaseOutQuint(t);
        case LerpType::EaseInOutQuint: return EaseInOutQuint(t);
        case LerpType::EaseInElastic: return EaseInElastic(t);
        case LerpType::EaseOutElastic: return EaseOutElastic(t);
        case LerpType::EaseInOutElastic: return EaseInOutElastic(t);
        // Leaves the switch for the shared return, which also serves numbers outside the enum.
        // Without a default label, compilers can warn when a new curve has no case.
        case LerpType::Liner: break;
    }
    return t;
}

}  // namespace Quillmoor
