/*
 * Caches a subclass's mesh in local space and projects it on each draw. UpdateMesh remembers the
 * rectangle and colour it built from and filters the triangles into indices_. Draw calls it first,
 * then refills screen_ and submits both.
 */
#include "engine/ui/CustomGraphic.h"

#include "engine/core/GameObject.h"
#include "engine/render/Texture.h"
#include "engine/ui/RectTransform.h"

namespace Velm::UI {

void CustomGraphic::UpdateMesh() {
    const Rect rect = GetRectTransform().GetRect();
    const Color color = GetColor();
    if (!dirty_ && rect == builtRect_ && color == builtColor_) return;
    mesh_.Clear();
    PopulateMesh(mesh_, rect, color);
    builtRect_ = rect;
    builtColor_ = color;
    dirty_ = false;
    ++rebuilds_;
    // Triangles naming missing vertices are dropped here, once, rather than at every draw.
    const auto& verts = mesh_.Vertices();
    const auto& idx = mesh_.Indices();
    indices_.clear();
    const int n = static_cast<int>(verts.size());
    // One or two leftover indices form no triangle and are ignored: with 7, the loop ends after 6.
    for (std::size_t i = 0; i + 2 < idx.size(); i += 3) {
        const int a = idx[i], b = idx[i + 1], c = idx[i + 2];
        if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n) continue;
        indices_.push_back(a);
        indices_.push_back(b);
        indices_.push_back(c);
    }
}

void CustomGraphic::Draw(Renderer& renderer, float groupAlpha) {
    UpdateMesh();
    if (indices_.empty()) return;
    const Matrix4& m = transform().LocalToWorld();
    Color k = Tint();
    k.a *= groupAlpha;
    screen_.clear();
    // Each mesh vertex yields one screen vertex in the same order, so indices_ fits both lists.
    for (const UIMesh::Vert& v : mesh_.Vertices()) {
        const Vector3 p = m.MultiplyPoint3x4({v.position.x, v.position.y, 0});
        screen_.push_back({{p.x, p.y}, v.color * k, v.uv});
    }
    renderer.DrawGeometry(texture_.get(), screen_, indices_);
}

}  // namespace Velm::UI
