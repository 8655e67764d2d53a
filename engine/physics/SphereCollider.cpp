/*
 * Intersects a ray with a sphere in world space by solving the quadratic for the distance along
 * the ray. Centre and radius are worked out from the transform on each call, so a moved or scaled
 * object needs no update step.
 */
#include "engine/physics/SphereCollider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Transform.h"

namespace Velm {

void SphereCollider::SetRadius(float radius) { radius_ = std::max(radius, 0.0f); }

Vector3 SphereCollider::WorldCenter() const { return transform().TransformPoint(center_); }

float SphereCollider::WorldRadius() const {
    const Matrix4& m = transform().LocalToWorld();
    float largest = 0;
    // The length of each of the first three matrix columns is the scale along that axis: scales 1,
    // 3 and 2 with radius 0.5 give 1.5.
    for (int col = 0; col < 3; ++col) {
        const float* c = &m.m[col * 4];
        largest = std::max(largest, std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]));
    }
    return radius_ * largest;
}

bool SphereCollider::IntersectRay(const Ray& ray, float& distance, Vector3& normal) const {
    const Vector3 center = WorldCenter();
    const float r = WorldRadius();
    const Vector3 fromCenter = ray.origin - center;
    const float c = fromCenter.SqrLength() - r * r;
    if (c <= 0) return false;  // starts inside (or on) the sphere
    const float b = Vector3::Dot(fromCenter, ray.direction);
    if (b > 0) return false;  // outside and pointing away
    // With a unit direction the quadratic's leading factor is 1. From 5 units away, straight at a
    // sphere of radius 1, c is 24, b is -5 and disc is 1, so the nearer root is 5 - 1 = 4.
    const float disc = b * b - c;
    if (disc < 0) return false;
    distance = -b - std::sqrt(disc);
    const Vector3 point = ray.GetPoint(distance);
    // A zero radius has no surface direction, and dividing by it must be avoided.
    normal = r > 0 ? (point - center) / r : Vector3{};
    return true;
}

}  // namespace Velm
