#pragma once

#include <cstddef>
#include <vector>

#include "engine/core/Math.h"

namespace Velm {

class Collider2D;

// Queries against the 2D colliders of active objects. When several colliders overlap, results
// come in the order the colliders were enabled (first enabled first); a collider that is
// disabled and enabled again moves to the end. Queries allocate nothing.
class Physics2D {
public:
    // A collider whose shape overlaps the circle, or null.
    static Collider2D* OverlapCircle(Vector2 point, float radius);
    // Every collider overlapping the circle, into results (cleared first); returns the count.
    static int OverlapCircleAll(Vector2 point, float radius, std::vector<Collider2D*>& results);
    static Collider2D* OverlapPoint(Vector2 point) { return OverlapCircle(point, 0); }
    // Colliders taking part in queries now.
    static std::size_t ColliderCount();

private:
    friend class Collider2D;
    static void Register(Collider2D& collider);
    static void Unregister(Collider2D& collider);
};

}  // namespace Velm
