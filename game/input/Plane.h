#pragma once

#include "engine/core/Math.h"

namespace Quillmoor {

// An infinite plane: the points p with Dot(normal, p) + distance = 0.
struct Plane {
    Velm::Vector3 normal{0, 1, 0};
    float distance = 0;

    constexpr Plane() = default;
    constexpr Plane(Velm::Vector3 normal_, float distance_) : normal(normal_), distance(distance_) {}
    // The plane through `point` facing `normal_` (which is normalised).
    static Plane Through(Velm::Vector3 normal_, Velm::Vector3 point) {
        const Velm::Vector3 n = normal_.Normalized();
        return {n, -Velm::Vector3::Dot(n, point)};
    }
};

}  // namespace Quillmoor
