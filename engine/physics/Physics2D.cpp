/*
 * Answers circle overlap queries by asking each registered collider in enable order. OverlapCircle
 * stops at the first match, which need not be the nearest, while OverlapCircleAll goes through the
 * whole list. The registry holds plain pointers that colliders add and remove themselves.
 */
#include "engine/physics/Physics2D.h"

#include <algorithm>

#include "engine/physics/Collider2D.h"

namespace Velm {

namespace {
std::vector<Collider2D*>& Registry() {
    static std::vector<Collider2D*> colliders = [] {
        std::vector<Collider2D*> v;
        v.reserve(512);
        return v;
    }();
    return colliders;
}
}  // namespace

void Physics2D::Register(Collider2D& collider) { Registry().push_back(&collider); }

void Physics2D::Unregister(Collider2D& collider) {
    auto& colliders = Registry();
    // Order is kept: it decides which collider a query returns first.
    if (auto it = std::find(colliders.begin(), colliders.end(), &collider); it != colliders.end()) colliders.erase(it);
}

std::size_t Physics2D::ColliderCount() { return Registry().size(); }

Collider2D* Physics2D::OverlapCircle(Vector2 point, float radius) {
    // A negative radius counts as a point. Shapes compare against the squared radius, where -2
    // would otherwise reach as far as 2.
    radius = std::max(radius, 0.0f);
    for (Collider2D* c : Registry())
        if (c->OverlapsCircle(point, radius)) return c;
    return nullptr;
}

int Physics2D::OverlapCircleAll(Vector2 point, float radius, std::vector<Collider2D*>& results) {
    results.clear();
    radius = std::max(radius, 0.0f);
    // OverlapsCircle must not enable or disable colliders while this loop walks the list.
    for (Collider2D* c : Registry())
        if (c->OverlapsCircle(point, radius)) results.push_back(c);
    return static_cast<int>(results.size());
}

}  // namespace Velm
