#pragma once

#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace Quillmoor {

// Every value of the "Level" scene and its templates that an editor would set, in one place.
struct LevelSceneSettings {
    // The perspective camera looks down at the focus point (z = 0) from behind and above, at the
    // middle of the stops' sideways swing.
    float cameraPitch = 52;
    float cameraDistance = 13;
    Velm::Vector3 cameraTarget{1, 0, 0};
    float cameraFieldOfView = 55;
    Velm::Color sea = Velm::Color::FromRgb(0x4CC1E3);

    // Map pieces: one island each, lying on the water along +z, used in turn.
    std::vector<std::string> islands{"Map/Island_0", "Map/Island_1", "Map/Island_2"};
    Velm::Vector2 islandSize{8, 10};  // x by z
    Velm::Color islandFallback = Velm::Color::FromRgb(0xF4DDA6);
    int levelItemPerMap = 5;
    // The scrolling's feel.
    float scrollSpeed = 10;
    float elasticity = 50;
    float smoothing = 0.2f;

    // Stops, in the visual's units (it is scaled by 0.01, 0.015 in focus).
    float stopSize = 115;
    float tapRadius = 0.7f;
    int numberSize = 52;
    float starSize = 34;
    Velm::Vector2 starOffsets[3] = {{-34, 58}, {0, 68}, {34, 58}};
    Velm::Color numberColor = Velm::Color::FromRgb(0x5A3414);
    float connectorWidth = 0.22f;
};

}  // namespace Quillmoor
