#pragma once

#include "app/scenes/ingame/IngameSceneSettings.h"

namespace Velm {
class Scene;
class SceneManager;
}  // namespace Velm

namespace Quillmoor {

inline constexpr const char* INGAME_SCENE = "Ingame";

// Builds the scene of a level being played: camera, background, session with its turn, board,
// tray, customers, pools and effects. The app, the tools and the tests all build it through here.
void BuildIngameScene(Velm::Scene& scene, const IngameSceneSettings& settings);
// Registers the builder as the "Ingame" scene.
void RegisterIngameScene(Velm::SceneManager& scenes, IngameSceneSettings settings = {});

}  // namespace Quillmoor
