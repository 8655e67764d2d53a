#pragma once

#include "engine/physics/Collider.h"

namespace Velm {

// A sphere around a local centre; its world radius is the radius times the object's largest scale.
class SphereCollider : public Collider {
public:
    Vector3 Center() const { return center_; }
    void SetCenter(Vector3 center) { center_ = center; }
    float Radius() const { return radius_; }
    void SetRadius(float radius);

    Vector3 WorldCenter() const;
    float WorldRadius() const;

    bool IntersectRay(const Ray& ray, float& distance, Vector3& normal) const override;

private:
    Vector3 center_;
    float radius_ = 0.5f;
};

}  // namespace Velm
