#pragma once

#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Renderer.h"

namespace Velm {

class Camera;
class Texture;

// One camera's view while a frame is drawn: projects world points to screen points and draws
// world quads and billboards through the renderer. Perspective quads whose depth varies are
// subdivided (so that the picture does not bend along the diagonal) and clipped at the near
// plane. Owned by the frame drawer and reused, so drawing allocates nothing in steady state.
class RenderView {
public:
    void Begin(Renderer& renderer, const Camera& camera);

    Renderer& GetRenderer() const { return *renderer_; }
    const Camera& GetCamera() const { return *camera_; }
    bool Orthographic() const { return orthographic_; }

    Vector3 ToCamera(Vector3 world) const { return worldToCamera_.MultiplyPoint3x4(world); }
    float Depth(Vector3 world) const { return ToCamera(world).z; }
    // The screen point of a world point and its depth; false when it is not in front of the
    // camera (perspective only).
    bool Project(Vector3 world, Vector2& screen, float& depth) const;
    // Screen pixels per world unit at a depth.
    float PixelsPerUnit(float depth) const;

    // A picture onto four world corners (bottom-left, bottom-right, top-right, top-left).
    void DrawWorldQuad(Texture* texture, Rect source, const Vector3 corners[4], Color tint);
    // A camera-facing picture of a world size centred on a world point, turned by degrees.
    void DrawBillboard(Texture& texture, Rect source, Vector3 world, Vector2 worldSize, float degrees, Color tint);

private:
    Vector2 CameraToScreen(Vector3 p) const;
    void DrawSubdivided(Texture* texture, Rect source, const Vector3 cam[4], int divisions, Color tint);

    Renderer* renderer_ = nullptr;
    const Camera* camera_ = nullptr;
    Matrix4 worldToCamera_;
    Vector2 half_{1, 1};
    float width_ = 1;
    float height_ = 1;
    float near_ = 0.3f;
    float far_ = 1000;
    bool orthographic_ = true;
    std::vector<Vertex> vertices_;
    std::vector<int> indices_;
};

}  // namespace Velm
