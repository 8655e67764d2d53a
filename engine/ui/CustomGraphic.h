#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/VisibleChanges.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UIMesh.h"

namespace Velm {
class Texture;
}

namespace Velm::UI {

// A graphic whose shape a subclass describes in PopulateMesh, from the rectangle and colour.
// The mesh is rebuilt only when the rectangle or the colour changed or the subclass marked its
// geometry dirty; moving, scaling, tinting or fading the graphic only re-projects it.
class CustomGraphic : public Graphic {
public:
    // Samples this texture with the mesh's texture coordinates; none fills with the colours.
    void SetTexture(std::shared_ptr<Texture> texture) {
        texture_ = std::move(texture);
        VisibleChanges::Mark();
    }
    const std::shared_ptr<Texture>& GetTexture() const { return texture_; }

    // The subclass's shape inputs changed.
    void SetVerticesDirty() {
        dirty_ = true;
        VisibleChanges::Mark();
    }
    // Rebuilds the mesh now if it is out of date.
    void UpdateMesh();
    const UIMesh& Mesh() { UpdateMesh(); return mesh_; }
    // How often PopulateMesh ran (tests and benchmarks).
    std::uint64_t RebuildCount() const { return rebuilds_; }

    void Draw(Renderer& renderer, float groupAlpha) override;

protected:
    // Fill the mesh (it arrives empty) for the current rectangle and colour.
    virtual void PopulateMesh(UIMesh& mesh, Rect rect, Color color) = 0;
    void OnColorChanged() override { dirty_ = true; }

private:
    UIMesh mesh_;
    std::shared_ptr<Texture> texture_;
    std::vector<Vertex> screen_;
    std::vector<int> indices_;
    Rect builtRect_{};
    Color builtColor_{};
    bool dirty_ = true;
    std::uint64_t rebuilds_ = 0;
};

}  // namespace Velm::UI
