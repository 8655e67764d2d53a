/*
 * Keeps a collider in the ray-cast registry while it is enabled. The registered_ flag makes
 * repeated enables or disables harmless, and the destructor removes a collider that was never
 * disabled, so no dangling pointer stays behind.
 */
#include "engine/physics/Collider.h"

#include "engine/physics/Physics.h"

namespace Velm {

Collider::~Collider() {
    if (registered_) Physics::Unregister(*this);
}

void Collider::OnEnable() {
    if (registered_) return;
    registered_ = true;
    Physics::Register(*this);
}

void Collider::OnDisable() {
    if (!registered_) return;
    registered_ = false;
    Physics::Unregister(*this);
}

}  // namespace Velm
