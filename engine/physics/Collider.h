#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace Velm {

// A 3D shape on an object for ray casts, placed by the object's world transform. Only colliders
// that are enabled on active objects are hit: they join on enable and leave on disable.
class Collider : public Component {
public:
    ~Collider() override;

    // The distance along the ray (direction of unit length) to where it enters the shape and the
    // surface normal there; false when it misses or starts inside.
    virtual bool IntersectRay(const Ray& ray, float& distance, Vector3& normal) const = 0;

protected:
    void OnEnable() final;
    void OnDisable() final;

private:
    bool registered_ = false;
};

}  // namespace Velm
