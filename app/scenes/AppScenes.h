#pragma once

#include "app/scenes/ingame/IngameSceneSettings.h"
#include "app/scenes/level/LevelSceneSettings.h"

namespace Velm {
class Scene;
class SceneManager;
}  // namespace Velm

namespace Quillmoor {

class MapManager;

inline constexpr const char* SIGNIN_SCENE = "SignIn";
inline constexpr const char* HOME_SCENE = "Home";
inline constexpr const char* LEVEL_SCENE = "Level";

// The app's five scenes. Each carries the persistent screen manager and services holder, made by
// whichever scene comes first; later scenes find them and build only what they show.
void RegisterAppScenes(Velm::SceneManager& scenes, IngameSceneSettings ingame = {});

// Makes the screen manager (the canvas with every screen) and the services holder with its
// managers, unless they already exist.
void EnsurePersistentObjects();

void BuildSignInScene(Velm::Scene& scene);
void BuildHomeScene(Velm::Scene& scene);
// The level map with its camera; the map is built when the scene starts.
MapManager& BuildLevelScene(Velm::Scene& scene, const LevelSceneSettings& settings);
void BuildLoadingScene(Velm::Scene& scene);
// The level being played, with the screens connected to the session.
void BuildAppIngameScene(Velm::Scene& scene, const IngameSceneSettings& settings);

}  // namespace Quillmoor
