#pragma once

#include <cstddef>
#include <string_view>

#include "engine/core/Math.h"

namespace Velm {

class GameObject;

// Position, rotation (Euler degrees) and scale of an object, local to its parent, with the world
// matrix cached until something above or here changes. The hierarchy itself is owned by the
// objects; the transform is their view of it.
class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& gameObject() const { return owner_; }

    Vector3 LocalPosition() const { return localPosition_; }
    void SetLocalPosition(Vector3 p);
    Vector3 LocalEulerAngles() const { return localEuler_; }
    void SetLocalEulerAngles(Vector3 degrees);
    Vector3 LocalScale() const { return localScale_; }
    void SetLocalScale(Vector3 s);
    void SetLocalScale(float uniform) { SetLocalScale(Vector3{uniform, uniform, uniform}); }

    Vector3 Position() const { return LocalToWorld().GetTranslation(); }
    void SetPosition(Vector3 world);
    // World rotation as Euler angles; exact for rotations about z only (all 2D content).
    Vector3 EulerAngles() const;
    void SetEulerAngles(Vector3 worldDegrees);
    Vector3 LossyScale() const;

    const Matrix4& LocalToWorld() const;
    Matrix4 WorldToLocal() const { return LocalToWorld().Inverse(); }
    Vector3 TransformPoint(Vector3 local) const { return LocalToWorld().MultiplyPoint3x4(local); }
    Vector3 InverseTransformPoint(Vector3 world) const { return WorldToLocal().MultiplyPoint3x4(world); }
    Vector3 TransformDirection(Vector3 v) const { return LocalToWorld().MultiplyVector(v); }

    // Hierarchy, delegated to the objects.
    Transform* Parent() const;
    // Moves the object below a new parent (nullptr: the root of its scene). With worldPositionStays
    // the world position, rotation about z and scale are kept; otherwise the local values are.
    void SetParent(Transform* parent, bool worldPositionStays = false);
    std::size_t ChildCount() const;
    Transform* GetChild(std::size_t index) const;
    std::size_t GetSiblingIndex() const;
    void SetSiblingIndex(std::size_t index);
    void SetAsLastSibling();
    void SetAsFirstSibling();
    // A child by name, or a path of names separated by '/'.
    Transform* Find(std::string_view path) const;
    bool IsChildOf(const Transform& ancestor) const;

private:
    friend class GameObject;
    void MarkDirty();

    GameObject& owner_;
    Vector3 localPosition_{};
    Vector3 localEuler_{};
    Vector3 localScale_{1, 1, 1};
    mutable Matrix4 world_{};
    mutable bool dirty_ = true;
};

}  // namespace Velm
