#include "game/ui/toast/ToastBackground.h"

#include <algorithm>
#include <cmath>

namespace Quillmoor {

void ToastBackground::SetRadius(float value) {
    if (value == radius) return;
    radius = value;
    SetVerticesDirty();
}

void ToastBackground::PopulateMesh(Velm::UI::UIMesh& mesh, Velm::Rect rect, Velm::Color color) {
    const float r = std::clamp(radius, 0.0f, std::max(0.0f, std::min(rect.width, rect.height) * 0.5f));
    const float left = rect.x, right = rect.XMax(), bottom = rect.y, top = rect.YMax();
    mesh.AddVert(rect.Center(), color);
    // Counter-clockwise from the bottom of the right edge: bottom-right, top-right, top-left,
    // bottom-left corner, each from the end of one edge to the start of the next.
    const Velm::Vector2 centres[4] = {{right - r, bottom + r}, {right - r, top - r}, {left + r, top - r}, {left + r, bottom + r}};
    constexpr int perCorner = SegmentsPerCorner + 1;
    for (int k = 0; k < 4; ++k)
        for (int j = 0; j < perCorner; ++j) {
            const float a = (static_cast<float>(k - 1) + static_cast<float>(j) / SegmentsPerCorner) * Velm::Pi * 0.5f;
            mesh.AddVert(centres[k] + Velm::Vector2{std::cos(a), std::sin(a)} * r, color);
        }
    constexpr int outline = 4 * perCorner;
    for (int i = 1; i < outline; ++i) mesh.AddTriangle(0, i + 1, i);
    mesh.AddTriangle(0, 1, outline);
}

}  // namespace Quillmoor
