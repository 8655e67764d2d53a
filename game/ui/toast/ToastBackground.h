#pragma once

#include "engine/ui/CustomGraphic.h"

namespace Quillmoor {

// The card's rounded rectangle: a fan of triangles from the centre to an outline whose corners
// are quarter circles of `radius`.
class ToastBackground : public Velm::UI::CustomGraphic {
public:
    static constexpr int SegmentsPerCorner = 5;

    float Radius() const { return radius; }
    // Redraws only when the value changes.
    void SetRadius(float value);

protected:
    void PopulateMesh(Velm::UI::UIMesh& mesh, Velm::Rect rect, Velm::Color color) override;

private:
    float radius = 0;
};

}  // namespace Quillmoor
