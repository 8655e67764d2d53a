#pragma once

#include "app/scenes/ingame/IngameSceneSettings.h"
#include "engine/core/Template.h"

namespace Quillmoor {

// The booster tools that play over a piece on the board, one template each.
Velm::Template HammerTemplate(const IngameSceneSettings& settings);
Velm::Template CoolerTemplate(const IngameSceneSettings& settings);
Velm::Template DisruptorTemplate(const IngameSceneSettings& settings);

}  // namespace Quillmoor
