/*
 * Turns anchors, pivot, anchored position and size delta into a local rectangle and a transform
 * position. Setters only store values and raise a dirty flag; RefreshWith does the computing, and
 * skips it when neither the rectangle's own inputs nor the parent's version has changed.
 * ForceUpdateRectTransform walks up to the root first, so parents are resolved before children.
 * The methods named Current read the last result as it stands, while their counterparts update
 * first. A canvas root is placed by DriveAsRoot and ignores any parent rectangle.
 */
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/VisibleChanges.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectMask.h"

namespace Velm::UI {

namespace {
// One counter for every rectangle, so that a version seen once is never handed out again, not
// even by a rectangle that later occupies the same address.
std::uint64_t nextVersion = 1;

Vector2 Mul(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }
}  // namespace

void RectTransform::SetAnchorMin(Vector2 v) {
    // An equal value leaves the rectangle clean, which lets layout code write the same result
    // every frame at no further cost.
    if (anchorMin_ == v) return;
    anchorMin_ = v;
    dirty_ = true;
    VisibleChanges::Mark();
}

void RectTransform::SetAnchorMax(Vector2 v) {
    if (anchorMax_ == v) return;
    anchorMax_ = v;
    dirty_ = true;
    VisibleChanges::Mark();
}

void RectTransform::SetAnchors(Vector2 min, Vector2 max) {
    SetAnchorMin(min);
    SetAnchorMax(max);
}

void RectTransform::SetPivot(Vector2 v) {
    if (pivot_ == v) return;
    pivot_ = v;
    dirty_ = true;
    VisibleChanges::Mark();
}

Vector2 RectTransform::AnchoredPosition() {
    // The transform may have been moved directly since the last refresh; that move has to be in
    // the value before it is read or replaced.
    AdoptTransformEdits();
    return anchoredPosition_;
}

void RectTransform::SetAnchoredPosition(Vector2 v) {
    AdoptTransformEdits();
    if (anchoredPosition_ == v) return;
    anchoredPosition_ = v;
    dirty_ = true;
    VisibleChanges::Mark();
}

void RectTransform::SetSizeDelta(Vector2 v) {
    if (sizeDelta_ == v) return;
    sizeDelta_ = v;
    dirty_ = true;
    VisibleChanges::Mark();
}

// With position 10, size delta 100 and pivot 0.5 on an axis, the minimum offset is -40 and the
// maximum offset 60.
Vector2 RectTransform::OffsetMin() { return AnchoredPosition() - Mul(sizeDelta_, pivot_); }

Vector2 RectTransform::OffsetMax() { return AnchoredPosition() + Mul(sizeDelta_, Vector2{1, 1} - pivot_); }

void RectTransform::SetOffsetMin(Vector2 v) {
    // Moves one corner and leaves the opposite one in place. From position 10, size 100 and pivot
    // 0.5, a new minimum of -20 gives offset 20, size 80 and position 20, so the maximum offset is
    // still 60.
    const Vector2 offset = v - OffsetMin();
    SetSizeDelta(sizeDelta_ - offset);
    SetAnchoredPosition(anchoredPosition_ + Mul(offset, Vector2{1, 1} - pivot_));
}

void RectTransform::SetOffsetMax(Vector2 v) {
    const Vector2 offset = v - OffsetMax();
    SetSizeDelta(sizeDelta_ + offset);
    // The position shifts by the pivot's share of the growth, which holds the minimum corner
    // still.
    SetAnchoredPosition(anchoredPosition_ + Mul(offset, pivot_));
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    RectTransform* parent = rootDriven_ ? nullptr : ParentRect();
    // The parent's size enters the formula, so it must be current first.
    if (parent) parent->ForceUpdateRectTransform();
    // Without a parent this is an empty rectangle, and the size delta becomes the whole size.
    const Rect pr = ParentRectOf(parent);
    Vector2 sd = sizeDelta_;
    if (axis == Axis::Horizontal)
        sd.x = size - pr.width * (anchorMax_.x - anchorMin_.x);
    else
        sd.y = size - pr.height * (anchorMax_.y - anchorMin_.y);
    SetSizeDelta(sd);
}

void RectTransform::SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size) {
    const bool horizontal = edge == Edge::Left || edge == Edge::Right;
    const bool fromEnd = edge == Edge::Right || edge == Edge::Top;
    const float anchor = fromEnd ? 1.0f : 0.0f;
    Vector2 amin = anchorMin_, amax = anchorMax_, sd = sizeDelta_, ap = AnchoredPosition();
    if (horizontal) {
        amin.x = amax.x = anchor;
        sd.x = size;
        // Both anchors sit on the chosen edge and the position refers to the pivot. Inset 10 from
        // the right, size 100 and pivot 0.5 give -60, which puts the right side at -10.
        ap.x = fromEnd ? -inset - size * (1 - pivot_.x) : inset + size * pivot_.x;
    } else {
        amin.y = amax.y = anchor;
        sd.y = size;
        ap.y = fromEnd ? -inset - size * (1 - pivot_.y) : inset + size * pivot_.y;
    }
    SetAnchors(amin, amax);
    SetSizeDelta(sd);
    SetAnchoredPosition(ap);
}

// Fills the parent whatever the pivot, because the pivot's reference point lies at the same
// fraction between the anchors.
void RectTransform::Stretch() {
    SetAnchors({0, 0}, {1, 1});
    SetSizeDelta({0, 0});
    SetAnchoredPosition({0, 0});
}

void RectTransform::SetAsLastSibling() { transform().SetAsLastSibling(); }
void RectTransform::SetAsFirstSibling() { transform().SetAsFirstSibling(); }
void RectTransform::SetSiblingIndex(std::size_t index) { transform().SetSiblingIndex(index); }

RectTransform* RectTransform::Of(const GameObject& object) {
    // The exact type is compared, so a class derived from RectTransform would not be found.
    for (const auto& c : object.Components())
        if (typeid(*c) == typeid(RectTransform)) return static_cast<RectTransform*>(c.get());
    return nullptr;
}

RectTransform& RectTransform::Ensure(GameObject& object) {
    if (RectTransform* rt = Of(object)) return *rt;
    return object.AddComponent<RectTransform>();
}

RectTransform* RectTransform::ParentRect() {
    const GameObject* parent = gameObject().Parent();
    // A missing parent ends in this branch, so the code below can use the pointer. A parent that
    // had no rectangle is searched again on each call, which finds one added later.
    if (parent != parentObject_ || !parentRect_) {
        parentObject_ = parent;
        parentRect_ = parent ? Of(*parent) : nullptr;
        return parentRect_;
    }
    // Same address as before: confirm the cached rectangle still belongs to that object.
    for (const auto& c : parent->Components())
        if (c.get() == parentRect_) return parentRect_;
    parentRect_ = Of(*parent);
    return parentRect_;
}

const RectTransform::Parts& RectTransform::GetParts() {
    const auto& components = gameObject().Components();
    // The scan with its casts runs again when the number of components differs from the last scan.
    if (components.size() == partsComponentCount_) return parts_;
    parts_ = Parts{};
    for (const auto& c : components) {
        Component* comp = c.get();
        // The first component of each kind wins; later ones are passed over.
        if (!parts_.graphic) parts_.graphic = dynamic_cast<Graphic*>(comp);
        if (!parts_.group) parts_.group = dynamic_cast<CanvasGroup*>(comp);
        if (!parts_.canvas) parts_.canvas = dynamic_cast<Canvas*>(comp);
        if (!parts_.mask) parts_.mask = dynamic_cast<RectMask*>(comp);
        if (!parts_.layoutGroup) parts_.layoutGroup = dynamic_cast<LayoutGroup*>(comp);
        if (!parts_.layoutElement) parts_.layoutElement = dynamic_cast<LayoutElement*>(comp);
        if (!parts_.fitter) parts_.fitter = dynamic_cast<ContentSizeFitter*>(comp);
    }
    partsComponentCount_ = components.size();
    return parts_;
}

Rect RectTransform::ParentRectOf(RectTransform* parent) const { return parent ? parent->rect_ : Rect{}; }

void RectTransform::AdoptTransformEdits() {
    // Before the first refresh there is no written position to compare with.
    if (!wroteLocal_) return;
    const Vector3 lp = transform().LocalPosition();
    const Vector2 now{lp.x, lp.y};
    if (now == writtenLocal_) return;
    // If the last refresh wrote x = 100 and the transform now stands at 110, the anchored position
    // gains 10. The dirty flag can stay as it is: the transform is already there, and position has
    // no part in the rectangle's size.
    anchoredPosition_ += now - writtenLocal_;
    writtenLocal_ = now;
}

void RectTransform::RefreshWith(RectTransform* parent) {
    if (rootDriven_) parent = nullptr;
    AdoptTransformEdits();
    const std::uint64_t parentVersion = parent ? parent->version_ : 0;
    // Version 0 means never resolved, which forces the first pass even with a clean flag.
    if (!dirty_ && parentSeen_ == parent && parentVersionSeen_ == parentVersion && version_ != 0) return;

    const Rect pr = ParentRectOf(parent);
    const Vector2 aMin{pr.x + anchorMin_.x * pr.width, pr.y + anchorMin_.y * pr.height};
    const Vector2 aMax{pr.x + anchorMax_.x * pr.width, pr.y + anchorMax_.y * pr.height};
    // Parent x -200 and width 400, anchors 0 to 1, size delta -20 and pivot 0.5 give anchor points
    // -200 and 200, size 380, a rectangle starting at -190 and local x 0.
    const Vector2 size = aMax - aMin + sizeDelta_;
    // The rectangle is in its own local space, with the pivot at the origin.
    const Rect r{-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
    const Vector2 local = aMin + Mul(aMax - aMin, pivot_) + anchoredPosition_;

    Transform& t = transform();
    const Vector3 lp = t.LocalPosition();
    // The z value belongs to the transform and is kept.
    if (lp.x != local.x || lp.y != local.y) t.SetLocalPosition({local.x, local.y, lp.z});
    // Remembered so that AdoptTransformEdits can tell a later outside move from this write.
    writtenLocal_ = local;
    wroteLocal_ = true;

    // A pure move keeps the version, so children are not recomputed; their local positions depend
    // only on the parent's rectangle.
    if (r != rect_ || version_ == 0) {
        rect_ = r;
        version_ = nextVersion++;
    }
    dirty_ = false;
    parentSeen_ = parent;
    parentVersionSeen_ = parentVersion;
}

void RectTransform::ForceUpdateRectTransform() {
    if (Canvas* canvas = GetParts().canvas) canvas->DriveRootRect();
    // The flag is read after the canvas has had its turn, because DriveAsRoot sets it.
    RectTransform* parent = rootDriven_ ? nullptr : ParentRect();
    if (parent) parent->ForceUpdateRectTransform();
    RefreshWith(parent);
}

void RectTransform::DriveAsRoot(Vector2 size, Vector2 worldCenter, float scale) {
    rootDriven_ = true;
    // With both anchors at zero and no parent rectangle, the anchored position equals the local
    // position.
    SetAnchors({0, 0}, {0, 0});
    SetPivot({0.5f, 0.5f});
    SetSizeDelta(size);
    Transform& t = transform();
    Vector3 local{worldCenter.x, worldCenter.y, 0};
    Vector3 localScale{scale, scale, scale};
    if (Transform* parent = t.Parent()) {
        local = parent->InverseTransformPoint(local);
        const Vector3 ps = parent->LossyScale();
        // A parent scaled to zero on an axis yields a local scale of 0 there instead of a division
        // by zero.
        auto safeDiv = [](float a, float b) { return b == 0 ? 0.0f : a / b; };
        // Divides out the parent's scale: a wanted scale of 2 under a parent scaled 0.5 becomes 4.
        localScale = {safeDiv(scale, ps.x), safeDiv(scale, ps.y), safeDiv(scale, ps.z)};
        if (t.EulerAngles() != Vector3{}) t.SetEulerAngles({});
    } else if (t.LocalEulerAngles() != Vector3{}) {
        t.SetLocalEulerAngles({});
    }
    if (t.LocalScale() != localScale) t.SetLocalScale(localScale);
    SetAnchoredPosition({local.x, local.y});
    const Vector3 lp = t.LocalPosition();
    // Only z is written here; x and y go through the anchored position and reach the transform in
    // RefreshWith.
    if (lp.z != local.z) t.SetLocalPosition({lp.x, lp.y, local.z});
}

Rect RectTransform::GetRect() {
    ForceUpdateRectTransform();
    return rect_;
}

std::array<Vector3, 4> RectTransform::CurrentWorldCorners() const {
    const Rect& r = rect_;
    const Matrix4& m = transform().LocalToWorld();
    // The order runs around the rectangle: minimum corner, then maximum y, maximum corner, then
    // minimum y at maximum x. Rotation keeps this order but not the sides.
    return {m.MultiplyPoint3x4({r.x, r.y, 0}), m.MultiplyPoint3x4({r.x, r.YMax(), 0}),
            m.MultiplyPoint3x4({r.XMax(), r.YMax(), 0}), m.MultiplyPoint3x4({r.XMax(), r.y, 0})};
}

std::array<Vector3, 4> RectTransform::GetWorldCorners() {
    ForceUpdateRectTransform();
    return CurrentWorldCorners();
}

Rect RectTransform::CurrentScreenBounds() const {
    const auto c = CurrentWorldCorners();
    float minX = c[0].x, maxX = c[0].x, minY = c[0].y, maxY = c[0].y;
    // For a rotated rectangle the upright box around all four corners is larger: a square of side
    // 100 turned by 45 degrees gives about 141.
    for (const Vector3& p : c) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

Rect RectTransform::GetScreenBounds() {
    ForceUpdateRectTransform();
    return CurrentScreenBounds();
}

bool RectTransform::CurrentLocalPoint(Vector2 screenPoint, Vector2& localPoint) const {
    // Screen-space canvases look straight down the z axis, so a screen point falls onto the
    // rectangle's plane along z. The plane is spanned by the transform's x and y axes; solving
    // in those two axes also works when the z scale is zero (scale animations set it so).
    const Matrix4& m = transform().LocalToWorld();
    const Vector3 origin = m.GetTranslation();
    const Vector3 ax = m.MultiplyVector({1, 0, 0});
    const Vector3 ay = m.MultiplyVector({0, 1, 0});
    const float det = ax.x * ay.y - ay.x * ax.y;
    // A zero x or y scale collapses the plane to a line or point; no unique answer exists and
    // localPoint stays untouched.
    if (std::fabs(det) < 1e-12f) return false;
    const float dx = screenPoint.x - origin.x, dy = screenPoint.y - origin.y;
    // Cramer's rule. With scale 2, origin (100, 50) and point (120, 60), the determinant is 4 and
    // the result is (40 / 4, 20 / 4) = (10, 5).
    localPoint = {(dx * ay.y - ay.x * dy) / det, (ax.x * dy - dx * ax.y) / det};
    return true;
}

bool RectTransform::CurrentRectContainsScreenPoint(Vector2 screenPoint) const {
    Vector2 local;
    // The order matters: local is filled in only when the first test succeeds.
    return CurrentLocalPoint(screenPoint, local) && rect_.Contains(local);
}

bool RectTransform::ScreenPointToLocalPointInRectangle(RectTransform& rect, Vector2 screenPoint, Vector2& localPoint) {
    rect.ForceUpdateRectTransform();
    return rect.CurrentLocalPoint(screenPoint, localPoint);
}

bool RectTransform::ScreenPointToWorldPointInRectangle(RectTransform& rect, Vector2 screenPoint, Vector3& worldPoint) {
    Vector2 local;
    // On failure worldPoint keeps the caller's value.
    if (!ScreenPointToLocalPointInRectangle(rect, screenPoint, local)) return false;
    worldPoint = rect.transform().TransformPoint({local.x, local.y, 0});
    return true;
}

bool RectTransform::RectangleContainsScreenPoint(RectTransform& rect, Vector2 screenPoint) {
    rect.ForceUpdateRectTransform();
    return rect.CurrentRectContainsScreenPoint(screenPoint);
}

}  // namespace Velm::UI
