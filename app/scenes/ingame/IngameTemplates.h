#pragma once

#include "app/scenes/ingame/IngameSceneSettings.h"
#include "engine/core/Template.h"

namespace Quillmoor {

class EffectManager;
class PoolManager;

// The templates of the "Ingame" scene, one file each.
Velm::Template CellTemplate(const IngameSceneSettings& settings);
Velm::Template BorderStraightTemplate(const IngameSceneSettings& settings);
Velm::Template BorderCornerTemplate(const IngameSceneSettings& settings);
Velm::Template FoodTemplate(const IngameSceneSettings& settings);
Velm::Template FoodSlotTemplate(const IngameSceneSettings& settings);
// The eleven one-shot effects of the board.
void SetEffectTemplates(EffectManager& effects, const IngameSceneSettings& settings);
// The confetti of a won level.
Velm::Template ConfettiTemplate(const IngameSceneSettings& settings);

}  // namespace Quillmoor
