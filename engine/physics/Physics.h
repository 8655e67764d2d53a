#pragma once

#include <cstddef>
#include <limits>
#include <vector>

#include "engine/core/Math.h"

namespace Velm {

class Collider;
class Transform;

// Where a ray met a collider.
struct RaycastHit {
    Collider* collider = nullptr;
    Vector3 point;
    Vector3 normal;
    float distance = 0;

    explicit operator bool() const { return collider != nullptr; }
    Transform* transform() const;
};

// Ray casts against the 3D colliders of active objects. The ray's direction need not be of unit
// length; distances are measured in world units along it. A ray that starts inside a collider
// does not hit that collider. Queries allocate nothing beyond what the caller's vector needs.
class Physics {
public:
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();

    // The nearest hit within maxDistance; an empty hit (collider null) when nothing is there.
    static RaycastHit Raycast(const Ray& ray, float maxDistance = kInfinity);
    // Every hit within maxDistance, nearest first, into hits (cleared first); returns the count.
    static int RaycastAll(const Ray& ray, float maxDistance, std::vector<RaycastHit>& hits);
    static std::size_t ColliderCount();

private:
    friend class Collider;
    static void Register(Collider& collider);
    static void Unregister(Collider& collider);
};

}  // namespace Velm
