#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace Velm {

class RenderView;

// Something drawn in the world through the cameras: sprites, world text, particles. Every active
// one is drawn once per camera, in the order of its sorting layer, then its order in the layer,
// then farther from the camera first, then grouped by texture so that equal-order draws of one
// picture follow each other, then creation order.
class WorldRenderer : public Component {
public:
    int SortingLayer() const { return sortingLayer_; }
    void SetSortingLayer(int layer);
    int SortingOrder() const { return sortingOrder_; }
    void SetSortingOrder(int order);

    virtual void Draw(RenderView& view) = 0;
    // The texture the renderer draws with, for batching; 0 when it has none or several.
    virtual std::uint32_t BatchTextureId() const { return 0; }
    // The point whose depth orders this renderer among equal sorting orders.
    virtual Vector3 SortPoint() const;
    std::uint64_t CreationIndex() const { return creation_; }

    static const std::vector<WorldRenderer*>& ActiveRenderers();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    int sortingLayer_ = 0;
    int sortingOrder_ = 0;
    std::uint64_t creation_ = 0;
    std::size_t index_ = static_cast<std::size_t>(-1);
};

}  // namespace Velm
