#include "engine/physics/Collider2D.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Transform.h"
#include "engine/physics/Physics2D.h"

namespace Velm {

namespace {

// The lengths of the world matrix's x and y columns in the plane: the object's scale there.
Vector2 PlaneScale(const Matrix4& m) {
    return {std::sqrt(m.m[0] * m.m[0] + m.m[1] * m.m[1]), std::sqrt(m.m[4] * m.m[4] + m.m[5] * m.m[5])};
}

}  // namespace

Collider2D::~Collider2D() {
    if (registered_) Physics2D::Unregister(*this);
}

Vector2 Collider2D::Offset() const { return offset_; }
void Collider2D::SetOffset(Vector2 offset) { offset_ = offset; }

void Collider2D::OnEnable() {
    if (registered_) return;
    registered_ = true;
    Physics2D::Register(*this);
}

void Collider2D::OnDisable() {
    if (!registered_) return;
    registered_ = false;
    Physics2D::Unregister(*this);
}

Vector2 Collider2D::WorldCenter() const { return transform().TransformPoint(Vector3{offset_}).XY(); }

float CircleCollider2D::Radius() const { return radius_; }
void CircleCollider2D::SetRadius(float radius) { radius_ = std::max(radius, 0.0f); }

float CircleCollider2D::WorldRadius() const {
    const Vector2 s = PlaneScale(transform().LocalToWorld());
    return radius_ * std::max(s.x, s.y);
}

bool CircleCollider2D::OverlapsCircle(Vector2 center, float radius) const {
    const float reach = WorldRadius() + radius;
    return (center - WorldCenter()).SqrLength() <= reach * reach;
}

Vector2 BoxCollider2D::Size() const { return size_; }
void BoxCollider2D::SetSize(Vector2 size) { size_ = {std::max(size.x, 0.0f), std::max(size.y, 0.0f)}; }

bool BoxCollider2D::OverlapsCircle(Vector2 center, float radius) const {
    const Matrix4& m = transform().LocalToWorld();
    const Vector2 scale = PlaneScale(m);
    // The box's own axes in the world; a vanished axis keeps the world's direction.
    const Vector2 u = scale.x > 1e-12f ? Vector2{m.m[0], m.m[1]} / scale.x : Vector2{1, 0};
    const Vector2 v = scale.y > 1e-12f ? Vector2{m.m[4], m.m[5]} / scale.y : Vector2{0, 1};
    const Vector2 half{size_.x * 0.5f * scale.x, size_.y * 0.5f * scale.y};
    const Vector2 d = center - WorldCenter();
    const float du = Vector2::Dot(d, u);
    const float dv = Vector2::Dot(d, v);
    // Distance from the circle's centre to the nearest point of the box, in the box's axes.
    const float eu = du - std::clamp(du, -half.x, half.x);
    const float ev = dv - std::clamp(dv, -half.y, half.y);
    return eu * eu + ev * ev <= radius * radius;
}

}  // namespace Velm
