/*
 * Keeps the list of enabled cameras and converts points between world, camera and screen space.
 * The conversions combine CameraToWorld with ViewHalfExtents, both worked out on each call from
 * the transform, the fields and the screen size, so there is no cached matrix to refresh after a
 * change. Setters report to VisibleChanges.
 */
#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/VisibleChanges.h"
#include "engine/render/Screen.h"

namespace Velm {

namespace {
std::vector<Camera*> cameras;
// Starts at 1 because a creation_ of 0 means not yet numbered.
std::uint64_t nextCreation = 1;
}  // namespace

Camera* Camera::Main() { return cameras.empty() ? nullptr : cameras.front(); }
// This is the live list: enabling or disabling a camera while looping over it invalidates the
// iterators.
const std::vector<Camera*>& Camera::AllCameras() { return cameras; }

void Camera::OnEnable() {
    // The number is given at the first enable and kept, so a camera returns to its old place: with
    // 1 and 3 listed, number 2 goes in before 3.
    if (creation_ == 0) creation_ = nextCreation++;
    auto at = std::find_if(cameras.begin(), cameras.end(), [this](const Camera* c) { return c->creation_ > creation_; });
    cameras.insert(at, this);
}

void Camera::OnDisable() { std::erase(cameras, this); }

bool Camera::Orthographic() const { return orthographic_; }
void Camera::SetOrthographic(bool orthographic) {
    orthographic_ = orthographic;
    VisibleChanges::Mark();
}
float Camera::OrthographicSize() const { return size_; }
void Camera::SetOrthographicSize(float size) {
    if (size == size_) return;
    size_ = size;
    VisibleChanges::Mark();
}
float Camera::FieldOfView() const { return fov_; }
void Camera::SetFieldOfView(float degrees) {
    // At 180 degrees the tangent of the half angle has no finite value, and at 0 the half extents
    // would be zero and WorldToScreenPoint would divide by them.
    fov_ = std::clamp(degrees, 1e-3f, 179.0f);
    VisibleChanges::Mark();
}
float Camera::Aspect() const { return aspect_ > 0 ? aspect_ : PixelWidth() / PixelHeight(); }
void Camera::SetBackgroundColor(Color color) {
    if (color == background_) return;
    background_ = color;
    VisibleChanges::Mark();
}
void Camera::SetAspect(float aspect) {
    aspect_ = aspect;
    VisibleChanges::Mark();
}
void Camera::SetNearClipPlane(float distance) {
    near_ = distance;
    VisibleChanges::Mark();
}
void Camera::SetFarClipPlane(float distance) {
    far_ = distance;
    VisibleChanges::Mark();
}
void Camera::SetClearsBackground(bool clear) {
    clear_ = clear;
    VisibleChanges::Mark();
}
void Camera::SetDepth(float depth) {
    depth_ = depth;
    VisibleChanges::Mark();
}
float Camera::PixelWidth() const { return static_cast<float>(Screen::Width()); }
float Camera::PixelHeight() const { return static_cast<float>(Screen::Height()); }

Matrix4 Camera::CameraToWorld() const {
    const Matrix4& m = transform().LocalToWorld();
    Matrix4 r;
    for (int col = 0; col < 3; ++col) {
        // Unit axes keep the object's scale out of the view: a column (0, 2, 0) becomes (0, 1, 0),
        // so depths stay in world units.
        const Vector3 axis = Vector3{m.At(0, col), m.At(1, col), m.At(2, col)}.Normalized();
        r.At(0, col) = axis.x;
        r.At(1, col) = axis.y;
        r.At(2, col) = axis.z;
    }
    r.At(0, 3) = m.At(0, 3);
    r.At(1, 3) = m.At(1, 3);
    r.At(2, 3) = m.At(2, 3);
    return r;
}

Matrix4 Camera::WorldToCamera() const { return CameraToWorld().Inverse(); }

Vector2 Camera::ViewHalfExtents() const {
    const float aspect = Aspect();
    if (orthographic_) return {size_ * aspect, size_};
    const float t = std::tan(fov_ * Deg2Rad * 0.5f);
    return {t * aspect, t};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    const Vector3 p = WorldToCamera().MultiplyPoint3x4(world);
    const Vector2 half = ViewHalfExtents();
    float nx = p.x / half.x, ny = p.y / half.y;
    if (!orthographic_) {
        // Keeps a point in the camera's own plane from dividing by zero. Behind the camera z is
        // negative and mirrors the position, which the caller can tell from the returned z.
        const float z = std::fabs(p.z) < 1e-12f ? 1e-12f : p.z;
        nx /= z;
        ny /= z;
    }
    // Maps -1..1 to pixels: on a screen 800 wide, nx = 0.5 lands at 600.
    return {(nx + 1) * 0.5f * PixelWidth(), (ny + 1) * 0.5f * PixelHeight(), p.z};
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
    const Vector2 half = ViewHalfExtents();
    const float nx = screen.x / PixelWidth() * 2 - 1;
    const float ny = screen.y / PixelHeight() * 2 - 1;
    Vector3 local{nx * half.x, ny * half.y, screen.z};
    if (!orthographic_) {
        // The perspective view widens in proportion to depth, so at depth 0 every pixel gives the
        // camera's position.
        local.x *= screen.z;
        local.y *= screen.z;
    }
    return CameraToWorld().MultiplyPoint3x4(local);
}

Ray Camera::ScreenPointToRay(Vector2 screen) const {
    const Matrix4 toWorld = CameraToWorld();
    const Vector3 origin = ScreenToWorldPoint({screen.x, screen.y, near_});
    if (orthographic_) return {origin, toWorld.MultiplyVector({0, 0, 1}).Normalized()};
    // Perspective rays fan out from the camera through the near plane. near_ must be above zero,
    // or the two points coincide and leave no direction.
    return {origin, (origin - toWorld.GetTranslation()).Normalized()};
}

}  // namespace Velm
