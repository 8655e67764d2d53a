/*
 * Keeps an object's local position, angles and scale and derives its world values along the chain
 * of parents. Setters store a changed value and call MarkDirty, which flags the whole subtree;
 * LocalToWorld rebuilds a flagged matrix only when it is read. World setters convert their
 * argument through the parent and end in the local setters. Parents and children are read from the
 * owning objects, whose MoveTo carries out moves.
 */
#include "engine/core/Transform.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/VisibleChanges.h"

namespace Velm {

void Transform::MarkDirty() {
    // Comes before the early return: a transform not read since its last change is still dirty,
    // yet its newest value must also get a frame drawn.
    VisibleChanges::Mark();
    // A clean transform always has clean ancestors, so a dirty one has only dirty descendants:
    // the walk can stop there.
    if (dirty_) return;
    dirty_ = true;
    for (const auto& child : owner_.children_) child->transform_.MarkDirty();
}

void Transform::SetLocalPosition(Vector3 p) {
    // Game code often writes the value a transform already has; that is no change to draw.
    if (p == localPosition_) return;
    localPosition_ = p;
    MarkDirty();
}

void Transform::SetLocalEulerAngles(Vector3 degrees) {
    if (degrees == localEuler_) return;
    localEuler_ = degrees;
    MarkDirty();
}

void Transform::SetLocalScale(Vector3 s) {
    if (s == localScale_) return;
    localScale_ = s;
    MarkDirty();
}

const Matrix4& Transform::LocalToWorld() const {
    if (dirty_) {
        const Matrix4 local = Matrix4::TRS(localPosition_, localEuler_, localScale_);
        // Reading the parent through LocalToWorld cleans the ancestors first, which keeps the rule
        // that MarkDirty's early return rests on.
        world_ = owner_.parent_ ? owner_.parent_->transform_.LocalToWorld() * local : local;
        dirty_ = false;
    }
    return world_;
}

void Transform::SetPosition(Vector3 world) {
    if (owner_.parent_)
        SetLocalPosition(owner_.parent_->transform_.InverseTransformPoint(world));
    else
        SetLocalPosition(world);
}

// Adds the angles up the chain without wrapping: 350 below a parent at 20 gives 370.
Vector3 Transform::EulerAngles() const {
    Vector3 e = localEuler_;
    for (const GameObject* p = owner_.parent_; p; p = p->parent_) e = e + p->transform_.localEuler_;
    return e;
}

void Transform::SetEulerAngles(Vector3 worldDegrees) {
    const Vector3 parentEuler = owner_.parent_ ? owner_.parent_->transform_.EulerAngles() : Vector3{};
    SetLocalEulerAngles(worldDegrees - parentEuler);
}

Vector3 Transform::LossyScale() const {
    Vector3 s = localScale_;
    for (const GameObject* p = owner_.parent_; p; p = p->parent_) s = Vector3::Scale(s, p->transform_.localScale_);
    return s;
}

Transform* Transform::Parent() const { return owner_.parent_ ? &owner_.parent_->transform_ : nullptr; }

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    GameObject* newParent = parent ? &parent->owner_ : nullptr;
    if (newParent == owner_.parent_) return;
    if (newParent && (newParent == &owner_ || parent->IsChildOf(*this))) return;  // no cycles
    // The world values are read before the move, while the old parent still determines them.
    const Vector3 worldPos = Position();
    const Vector3 worldEuler = EulerAngles();
    const Vector3 worldScale = LossyScale();
    Scene* scene = newParent ? newParent->scene_ : owner_.scene_;
    const std::size_t end = newParent ? newParent->children_.size() : (scene ? scene->RootObjects().size() : 0);
    owner_.MoveTo(newParent, scene, end);
    if (worldPositionStays) {
        const Vector3 parentScale = newParent ? newParent->transform_.LossyScale() : Vector3::One();
        auto safeDiv = [](float a, float b) { return b == 0 ? 0 : a / b; };
        // World scale 6 below a parent of scale 2 becomes 3; a parent scale of 0 gives 0 instead
        // of a division. No mark is needed here, as the method ends with one.
        localScale_ = {safeDiv(worldScale.x, parentScale.x), safeDiv(worldScale.y, parentScale.y),
                       safeDiv(worldScale.z, parentScale.z)};
        SetEulerAngles(worldEuler);
        SetPosition(worldPos);
    }
    // Cleared so that MarkDirty cannot return early: the subtree must be flagged for its new place
    // even if this transform was already dirty.
    dirty_ = false;
    MarkDirty();
}

std::size_t Transform::ChildCount() const { return owner_.children_.size(); }

Transform* Transform::GetChild(std::size_t index) const {
    return index < owner_.children_.size() ? &owner_.children_[index]->transform_ : nullptr;
}

std::size_t Transform::GetSiblingIndex() const {
    // An object with neither parent nor scene searches its own children, does not find itself
    // there and gets 0.
    const auto& list = owner_.parent_ ? owner_.parent_->children_
                                      : (owner_.scene_ ? owner_.scene_->RootObjects() : owner_.children_);
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == &owner_) return i;
    return 0;
}

void Transform::SetSiblingIndex(std::size_t index) {
    owner_.MoveTo(owner_.parent_, owner_.scene_, index);
}

void Transform::SetAsLastSibling() { SetSiblingIndex(static_cast<std::size_t>(-1)); }
void Transform::SetAsFirstSibling() { SetSiblingIndex(0); }

// Each step takes the first child of that name and does not go back to try a namesake. An empty
// path gives this transform.
Transform* Transform::Find(std::string_view path) const {
    const Transform* at = this;
    while (!path.empty()) {
        const auto slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (const auto& child : at->owner_.children_)
            if (child->Name() == part) {
                next = &child->transform_;
                break;
            }
        if (!next) return nullptr;
        at = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Transform*>(at);
}

// The walk starts at the object itself, so a transform counts as its own child.
bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const GameObject* o = &owner_; o; o = o->parent_)
        if (&o->transform_ == &ancestor) return true;
    return false;
}

}  // namespace Velm
