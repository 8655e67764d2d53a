#pragma once

#include "app/scenes/level/LevelSceneSettings.h"
#include "engine/core/Template.h"

namespace Quillmoor {

// The templates of the "Level" scene: a map piece (an island with its stops) and a stop.
Velm::Template MapItemTemplate(const LevelSceneSettings& s, const std::string& island);
Velm::Template LevelItemTemplate(const LevelSceneSettings& s);

}  // namespace Quillmoor
