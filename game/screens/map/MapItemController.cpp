/*
 * Spreads a piece's stops along a half sine path over its picture. MapManager positions the piece
 * before calling OnInit, because the stops get their world positions from its transform, and
 * afterwards reads Length to place the next piece.
 */
#include "game/screens/map/MapItemController.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Transform.h"
#include "engine/render/SpriteRenderer.h"
#include "game/screens/map/LevelItemController.h"

namespace Quillmoor {

float MapItemController::Length() const { return mapSprite ? mapSprite->WorldBounds().extents.z * 2.0f : 0.0f; }

void MapItemController::OnInit(std::span<const int> levels) {
    if (!levelItemTemplate.Valid()) {
        Velm::Log::Error("The map piece '" + gameObject().Name() + "' has no stop template; it shows no levels");
        return;
    }
    const std::size_t n = levels.size();
    if (n == 0) return;
    const float length = Length();
    const float start = levels.front() == 1 ? 0.2f : 0.4f;
    levelItems.reserve(levelItems.size() + n);
    for (std::size_t k = 0; k < n; ++k) {
        // A lone stop sits at the start of the path, which also avoids dividing by n - 1 = 0. For
        // levels 1 to 5 on a piece 10 long, z runs from -2 to 4 in steps of 1.5 while x goes 0,
        // 1.41, 2, 1.41, 0.
        const float a = n < 2 ? 0.0f : static_cast<float>(k) / static_cast<float>(n - 1);
        const Velm::Vector3 local{2.0f * std::sin(Velm::Pi * a), 0, -start * length + a * (0.4f * length + start * length)};
        const Velm::Vector3 world = transform().TransformPoint(local);
        Velm::GameObject& o = levelItemTemplate.Instantiate(&transform());
        o.transform().SetPosition(world);
        auto* item = o.GetComponent<LevelItemController>();
        if (!item) {
            Velm::Log::Error("The stop template '" + levelItemTemplate.Name() + "' has no stop; the map shows no levels");
            Velm::GameObject::DestroyImmediate(&o);
            return;
        }
        item->OnInit(levels[k]);
        levelItems.push_back(item);
    }
}

LevelItemController* MapItemController::FindLevelItem(int level) const {
    for (LevelItemController* item : levelItems)
        if (item->Level() == level) return item;
    return nullptr;
}

}  // namespace Quillmoor
