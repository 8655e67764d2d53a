/*
 * Keeps the registry of enabled world renderers that ActiveRenderers exposes. OnEnable appends a
 * renderer and stores its slot in index_, which lets OnDisable remove it without a search.
 */
#include "engine/render/WorldRenderer.h"

#include "engine/core/Transform.h"
#include "engine/core/VisibleChanges.h"

namespace Velm {

namespace {
std::vector<WorldRenderer*> renderers;
std::uint64_t nextCreation = 1;
}  // namespace

const std::vector<WorldRenderer*>& WorldRenderer::ActiveRenderers() { return renderers; }

void WorldRenderer::SetSortingLayer(int layer) {
    if (layer == sortingLayer_) return;
    sortingLayer_ = layer;
    VisibleChanges::Mark();
}

void WorldRenderer::SetSortingOrder(int order) {
    if (order == sortingOrder_) return;
    sortingOrder_ = order;
    VisibleChanges::Mark();
}

Vector3 WorldRenderer::SortPoint() const { return transform().Position(); }

void WorldRenderer::OnEnable() {
    // Zero means no number yet. It is given at the first enable only, so a renderer switched off
    // and on keeps its creation order.
    if (creation_ == 0) creation_ = nextCreation++;
    index_ = renderers.size();
    renderers.push_back(this);
}

void WorldRenderer::OnDisable() {
    if (index_ >= renderers.size() || renderers[index_] != this) return;
    // Swap-remove: the draw list is sorted every frame, so the registry's order does not matter.
    renderers[index_] = renderers.back();
    renderers[index_]->index_ = index_;
    renderers.pop_back();
    // Reset last, because when this renderer is the final entry the swap above writes its own
    // index_ again.
    index_ = static_cast<std::size_t>(-1);
}

}  // namespace Velm
