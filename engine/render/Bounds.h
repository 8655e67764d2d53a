/*
 * Describes a box by its centre and half size, and derives the corners from them when asked.
 */
#pragma once

#include "engine/core/Math.h"

namespace Velm {

// An axis-aligned box in world space.
struct Bounds {
    Vector3 center;
    Vector3 extents;  // half the size

    constexpr Vector3 Min() const { return center - extents; }
    constexpr Vector3 Max() const { return center + extents; }
    constexpr Vector3 Size() const { return extents * 2.0f; }
    // Corners (0, 0, 0) and (4, 2, 6) give centre (2, 1, 3) and extents (2, 1, 3). `lo` must not
    // exceed `hi` on an axis, or that extent turns negative.
    static Bounds FromMinMax(Vector3 lo, Vector3 hi) { return {(lo + hi) * 0.5f, (hi - lo) * 0.5f}; }
    bool Contains(Vector3 p) const {
        const Vector3 lo = Min(), hi = Max();
        // Points on the faces count as inside.
        return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
    }
};

}  // namespace Velm
