/*
 * Answers ray casts by testing every registered collider in turn, with no spatial index, so the
 * cost grows with their number. Colliders add and remove themselves through Register and
 * Unregister, and the registry holds plain pointers without owning them. Both queries normalise
 * the ray first, because IntersectRay expects a unit direction and its distances are then world
 * units.
 */
#include "engine/physics/Physics.h"

#include <algorithm>

#include "engine/core/Component.h"
#include "engine/physics/Collider.h"

namespace Velm {

namespace {
// Built on first use, so it exists whenever the first collider registers.
std::vector<Collider*>& Registry() {
    static std::vector<Collider*> colliders = [] {
        std::vector<Collider*> v;
        v.reserve(256);
        return v;
    }();
    return colliders;
}

Ray Normalised(const Ray& ray) { return {ray.origin, ray.direction.Normalized()}; }
}  // namespace

Transform* RaycastHit::transform() const { return collider ? &collider->transform() : nullptr; }

void Physics::Register(Collider& collider) { Registry().push_back(&collider); }

// Erasing in place keeps the others in enable order, which settles ties in both queries.
void Physics::Unregister(Collider& collider) {
    auto& colliders = Registry();
    if (auto it = std::find(colliders.begin(), colliders.end(), &collider); it != colliders.end()) colliders.erase(it);
}

std::size_t Physics::ColliderCount() { return Registry().size(); }

RaycastHit Physics::Raycast(const Ray& ray, float maxDistance) {
    RaycastHit nearest;
    const Ray r = Normalised(ray);
    // A ray without a direction hits nothing.
    if (r.direction == Vector3{}) return nearest;
    // IntersectRay must not enable or disable colliders, as that would change the list during the
    // loop.
    for (Collider* c : Registry()) {
        float distance = 0;
        Vector3 normal;
        // A hit at exactly maxDistance still counts.
        if (!c->IntersectRay(r, distance, normal) || distance > maxDistance) continue;
        // On equal distances the collider enabled first wins.
        if (!nearest || distance < nearest.distance) nearest = {c, r.GetPoint(distance), normal, distance};
    }
    return nearest;
}

int Physics::RaycastAll(const Ray& ray, float maxDistance, std::vector<RaycastHit>& hits) {
    hits.clear();
    const Ray r = Normalised(ray);
    if (r.direction == Vector3{}) return 0;
    for (Collider* c : Registry()) {
        float distance = 0;
        Vector3 normal;
        if (c->IntersectRay(r, distance, normal) && distance <= maxDistance)
            hits.push_back({c, r.GetPoint(distance), normal, distance});
    }
    // The sort is stable, so hits at equal distance stay in enable order.
    std::stable_sort(hits.begin(), hits.end(), [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    return static_cast<int>(hits.size());
}

}  // namespace Velm
