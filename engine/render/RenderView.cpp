/*
 * Turns world-space quads and billboards into screen-space drawing for one camera. Begin must run
 * first: it stores the renderer and copies the camera's values, which all later projection uses.
 * Quads go to the renderer directly when their projection is exact or nearly so, and otherwise
 * through DrawSubdivided, which cuts them into cells, clips these at the near plane and sends
 * triangles. Billboards project their centre and take their size from its depth.
 */
#include "engine/render/RenderView.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Camera.h"
#include "engine/render/Texture.h"

namespace Velm {

// The camera's values are copied, so changes to it take effect at the next Begin. The renderer and
// camera are kept as pointers and must outlive the drawing.
void RenderView::Begin(Renderer& renderer, const Camera& camera) {
    renderer_ = &renderer;
    camera_ = &camera;
    worldToCamera_ = camera.WorldToCamera();
    half_ = camera.ViewHalfExtents();
    width_ = camera.PixelWidth();
    height_ = camera.PixelHeight();
    near_ = camera.NearClipPlane();
    far_ = camera.FarClipPlane();
    orthographic_ = camera.Orthographic();
    if (vertices_.capacity() == 0) {
        vertices_.reserve(1024);
        indices_.reserve(1536);
    }
}

// In perspective, half_ is the half size of the view at depth 1. With half_ (2, 1) on an 800 x 400
// view, the point (1, 0.5, 2) gives 0.25 on both axes and lands at (500, 250). The division needs
// a z above zero, so callers reject or clip nearer points first.
Vector2 RenderView::CameraToScreen(Vector3 p) const {
    float nx = p.x / half_.x, ny = p.y / half_.y;
    if (!orthographic_) {
        nx /= p.z;
        ny /= p.z;
    }
    return {(nx + 1) * 0.5f * width_, (ny + 1) * 0.5f * height_};
}

// The depth is written even when the result is false; the screen point is not.
bool RenderView::Project(Vector3 world, Vector2& screen, float& depth) const {
    const Vector3 p = ToCamera(world);
    depth = p.z;
    if (!orthographic_ && p.z < near_) return false;
    screen = CameraToScreen(p);
    return true;
}

// At 600 pixels high and a half height of 5, one unit is 60 pixels in parallel projection. In
// perspective with the same values it is 30 at depth 2.
float RenderView::PixelsPerUnit(float depth) const {
    const float ppu = height_ / (2 * half_.y);
    if (orthographic_) return ppu;
    return depth > 1e-6f ? ppu / depth : 0.0f;
}

void RenderView::DrawWorldQuad(Texture* texture, Rect source, const Vector3 corners[4], Color tint) {
    Vector3 cam[4];
    float zMin = 0, zMax = 0;
    for (int i = 0; i < 4; ++i) {
        cam[i] = ToCamera(corners[i]);
        zMin = i == 0 ? cam[i].z : std::min(zMin, cam[i].z);
        zMax = i == 0 ? cam[i].z : std::max(zMax, cam[i].z);
    }
    // Dropped only when all four corners lie before the near plane or beyond the far one; a quad
    // crossing the far plane is drawn whole.
    if (zMax < near_ || zMin > far_) return;
    if (orthographic_ || (zMin >= near_ && zMax - zMin <= 1e-3f * zMin)) {
        // Parallel projection, or a perspective quad at one depth: the projected quad is exact.
        const Vector2 screen[4] = {CameraToScreen(cam[0]), CameraToScreen(cam[1]), CameraToScreen(cam[2]),
                                   CameraToScreen(cam[3])};
        renderer_->DrawQuad(texture, source, screen, tint);
        return;
    }
    // The steeper the depth changes, the finer the grid: depths 2 to 3 give (1.5 - 1) * 4 = 2
    // divisions a side. Raising zMin to the near plane keeps the ratio meaningful when corners lie
    // behind the camera.
    const float ratio = zMax / std::max(zMin, near_);
    const int divisions = std::clamp(static_cast<int>(std::ceil((ratio - 1) * 4)), 1, 16);
    DrawSubdivided(texture, source, cam, divisions, tint);
}

namespace {
struct ClipPoint {
    Vector3 p;
    Vector2 uv;
};
}  // namespace

void RenderView::DrawSubdivided(Texture* texture, Rect source, const Vector3 cam[4], int n, Color tint) {
    // Clearing keeps the capacity, so later quads reuse the memory.
    vertices_.clear();
    indices_.clear();
    Vector2 uv0{0, 1}, uv1{1, 0};  // bottom-left and top-right texture coordinates
    if (texture) {
        const float w = static_cast<float>(texture->Width()), h = static_cast<float>(texture->Height());
        uv0 = {source.x / w, source.YMax() / h};
        uv1 = {source.XMax() / w, source.y / h};
    }
    // Blends the corners in camera space, before projection, so each grid point gets its own
    // correct perspective.
    auto at = [&](float s, float t) {
        const Vector3 bottom = Vector3::Lerp(cam[0], cam[1], s);
        const Vector3 top = Vector3::Lerp(cam[3], cam[2], s);
        return ClipPoint{Vector3::Lerp(bottom, top, t), {uv0.x + (uv1.x - uv0.x) * s, uv0.y + (uv1.y - uv0.y) * t}};
    };
    const float step = 1.0f / static_cast<float>(n);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const float s0 = i * step, s1 = (i + 1) * step, t0 = j * step, t1 = (j + 1) * step;
            const ClipPoint cell[4] = {at(s0, t0), at(s1, t0), at(s1, t1), at(s0, t1)};
            // Clip the cell against the near plane (one plane of Sutherland-Hodgman).
            ClipPoint out[8];
            int count = 0;
            // Walks the cell's edges, keeping corners in front and adding a point where an edge
            // crosses the plane. Each edge adds at most two points, so eight slots are enough.
            for (int k = 0; k < 4; ++k) {
                const ClipPoint& a = cell[k];
                const ClipPoint& b = cell[(k + 1) % 4];
                const bool aIn = a.p.z >= near_, bIn = b.p.z >= near_;
                if (aIn) out[count++] = a;
                if (aIn != bIn) {
                    // The ends lie on opposite sides, so the divisor is not zero. With the plane
                    // at 0.3 and depths 0.1 and 0.5, f is 0.5.
                    const float f = (near_ - a.p.z) / (b.p.z - a.p.z);
                    out[count++] = {Vector3::Lerp(a.p, b.p, f), Vector2::Lerp(a.uv, b.uv, f)};
                }
            }
            if (count < 3) continue;
            const int base = static_cast<int>(vertices_.size());
            for (int k = 0; k < count; ++k) vertices_.push_back({CameraToScreen(out[k].p), tint, out[k].uv});
            // A fan around the first point: five points give the triangles 0-1-2, 0-2-3 and 0-3-4.
            for (int k = 1; k + 1 < count; ++k) {
                indices_.push_back(base);
                indices_.push_back(base + k);
                indices_.push_back(base + k + 1);
            }
        }
    if (!indices_.empty()) renderer_->DrawGeometry(texture, vertices_, indices_);
}

void RenderView::DrawBillboard(Texture& texture, Rect source, Vector3 world, Vector2 worldSize, float degrees, Color tint) {
    Vector2 centre;
    float depth = 0;
    // Project checks the near plane in perspective only, so parallel projection is checked here.
    if (!Project(world, centre, depth) || depth > far_ || (orthographic_ && depth < near_)) return;
    const float ppu = PixelsPerUnit(depth);
    const float w = worldSize.x * ppu, h = worldSize.y * ppu;
    const Rect rect{centre.x - w * 0.5f, centre.y - h * 0.5f, w, h};
    renderer_->DrawTextureRotated(texture, source, rect, degrees, tint);
}

}  // namespace Velm
