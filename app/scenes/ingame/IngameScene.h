#pragma once

#include "app/scenes/ingame/IngameSceneSettings.h"

namespace Velm {
class Scene;
class SceneManager;
}  // namespace Velm

namespace Quillmoor {

class IngameManager;

inline constexpr const char* INGAME_SCENE = "Ingame";

// Builds the scene of a level being played: camera, background, session with its turn, board,
// tray, customers, pools and effects. The app, the tools and the tests all build it through here.
// Returns the session (it wakes, and becomes IngameManager::Instance, once the scene stands).
IngameManager& BuildIngameScene(Velm::Scene& scene, const IngameSceneSettings& settings);
// Registers the builder as the "Ingame" scene on its own, without the app's screens: payouts fly
// as coins to the top-right corner and are credited as they land.
void RegisterIngameScene(Velm::SceneManager& scenes, IngameSceneSettings settings = {});

}  // namespace Quillmoor
