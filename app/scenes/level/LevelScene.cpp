/*
 * Builds the level map scene: a tilted perspective camera, an empty root for the map and the
 * MapManager that fills it. The manager receives its scrolling values and one map piece template
 * per island, in list order.
 */
#include <cmath>

#include "app/scenes/AppScenes.h"
#include "app/scenes/level/MapTemplates.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "game/screens/map/MapManager.h"

namespace Quillmoor {

MapManager& BuildLevelScene(Velm::Scene&, const LevelSceneSettings& s) {
    EnsurePersistentObjects();

    auto& cameraObject = Velm::GameObject::Create("Main Camera");
    const float pitch = s.cameraPitch * Velm::Deg2Rad;
    // With the default pitch of 52 and distance of 13 the camera stands about 10.2 above and 8.0
    // behind the target, so the same pitch as its rotation aims it straight there.
    cameraObject.transform().SetPosition(
        s.cameraTarget + Velm::Vector3{0, std::sin(pitch) * s.cameraDistance, -std::cos(pitch) * s.cameraDistance});
    cameraObject.transform().SetLocalEulerAngles({s.cameraPitch, 0, 0});
    auto& camera = cameraObject.AddComponent<Velm::Camera>();
    camera.SetOrthographic(false);
    camera.SetFieldOfView(s.cameraFieldOfView);
    camera.SetBackgroundColor(s.sea);

    auto& root = Velm::GameObject::Create("Map");
    auto& map = Velm::GameObject::Create("MapManager").AddComponent<MapManager>();
    map.mapTrans = &root.transform();
    map.levelItemPerMap = s.levelItemPerMap;
    map.scrollSpeed = s.scrollSpeed;
    map.elasticity = s.elasticity;
    map.smoothing = s.smoothing;
    for (const std::string& island : s.islands) map.mapItemTemplates.push_back(MapItemTemplate(s, island));
    return map;
}

}  // namespace Quillmoor
