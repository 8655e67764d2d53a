#pragma once

#include <cstddef>
#include <vector>

#include "engine/core/Math.h"

namespace Velm::UI {

// Vertices and triangles of a custom graphic, in the graphic's local units (relative to its
// pivot). Texture coordinates run 0..1 with v from the top of the picture.
class UIMesh {
public:
    struct Vert {
        Vector2 position;
        Color color;
        Vector2 uv;
    };

    void Clear() {
        vertices_.clear();
        indices_.clear();
    }
    void AddVert(Vector2 position, Color color, Vector2 uv = {}) { vertices_.push_back({position, color, uv}); }
    // Indices of vertices added so far; out-of-range triangles are dropped when drawing.
    void AddTriangle(int a, int b, int c) {
        indices_.push_back(a);
        indices_.push_back(b);
        indices_.push_back(c);
    }
    std::size_t VertexCount() const { return vertices_.size(); }
    std::size_t TriangleCount() const { return indices_.size() / 3; }
    const std::vector<Vert>& Vertices() const { return vertices_; }
    const std::vector<int>& Indices() const { return indices_; }

private:
    std::vector<Vert> vertices_;
    std::vector<int> indices_;
};

}  // namespace Velm::UI
