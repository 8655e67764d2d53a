#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace Velm {

// The view into the world. Orthographic: orthographicSize is half the view height in world
// units. Perspective: field of view in degrees. Screen points are pixels from the bottom-left.
//
// The camera looks along its object's local +z axis with +y up, so a default camera at
// (0, 0, -10) looks at the 2D world on the plane z = 0. Depths ("screen.z") are distances along
// that axis from the camera.
class Camera : public Component {
public:
    static Camera* Main();
    // Every active camera, in creation order.
    static const std::vector<Camera*>& AllCameras();

    bool Orthographic() const;
    void SetOrthographic(bool orthographic);
    float OrthographicSize() const;
    void SetOrthographicSize(float size);
    float FieldOfView() const;
    void SetFieldOfView(float degrees);
    // Width over height: the screen's unless set.
    float Aspect() const;
    void SetAspect(float aspect);
    void ResetAspect() { SetAspect(0); }
    float NearClipPlane() const { return near_; }
    void SetNearClipPlane(float distance);
    float FarClipPlane() const { return far_; }
    void SetFarClipPlane(float distance);
    void SetBackgroundColor(Color color);
    Color BackgroundColor() const { return background_; }
    // Whether the camera clears the screen to its background before drawing (the default).
    bool ClearsBackground() const { return clear_; }
    void SetClearsBackground(bool clear);
    // Cameras draw in increasing depth order; equal depths keep creation order.
    float Depth() const { return depth_; }
    void SetDepth(float depth);
    float PixelWidth() const;
    float PixelHeight() const;

    Vector3 ScreenToWorldPoint(Vector3 screen) const;  // screen.z: distance from the camera
    Vector3 WorldToScreenPoint(Vector3 world) const;
    Ray ScreenPointToRay(Vector2 screen) const;

    // World to camera space (+z forward, unscaled), and the camera space half extents of the
    // view at depth 1 (perspective) or at any depth (orthographic).
    Matrix4 WorldToCamera() const;
    Matrix4 CameraToWorld() const;
    Vector2 ViewHalfExtents() const;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    bool orthographic_ = true;
    float size_ = 5;
    float fov_ = 60;
    float aspect_ = 0;
    float near_ = 0.3f;
    float far_ = 1000;
    float depth_ = 0;
    bool clear_ = true;
    Color background_ = Color::FromRgb(0x314D79);
    std::uint64_t creation_ = 0;
};

}  // namespace Velm
