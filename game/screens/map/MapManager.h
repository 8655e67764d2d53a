#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Template.h"

namespace Velm {
class Transform;
}

namespace Quillmoor {

class LevelItemController;
class MapItemController;

// The start of the "Level" scene and the level map itself: the map pieces lie one after another
// along +z under the map root, which slides along z to scroll. The focus point is z = 0. A drag
// scrolls with a springy pull past the ends; a release glides to the stop nearest the focus and
// enlarges it; a press on an unlocked stop opens the level screen's confirmation panel.
class MapManager : public Velm::Component {
public:
    // The map of the scene being shown; none outside the "Level" scene.
    static MapManager* Instance;

    // Stops per map piece (editor-supplied; below 1 counts as 1).
    int levelItemPerMap = 5;
    // The root moved along z (editor-supplied).
    Velm::Transform* mapTrans = nullptr;
    // Map piece templates, used in turn (editor-supplied).
    std::vector<Velm::Template> mapItemTemplates;

    // Every stop in level order, and the pieces that own them.
    std::vector<LevelItemController*> levelItems;
    std::vector<MapItemController*> mapItems;
    // The stop nearest the focus after the last snap; the stop last enlarged; the player's level.
    LevelItemController* closestItem = nullptr;
    LevelItemController* targetItem = nullptr;
    LevelItemController* currentItem = nullptr;

    Velm::Vector2 lastInputPos{0, 0};
    float scrollSpeed = 10;
    float elasticity = 50;
    // Seconds the glide takes to settle, roughly; values at or below 0 use MinSmoothing.
    float smoothing = 0.2f;
    static constexpr float MinSmoothing = 0.01f;
    // How far past either end a drag may pull the map.
    static constexpr float Overscroll = 5;
    static constexpr float RaycastDistance = 1000;

    float upperLimit = 0;
    float lowerLimit = 0;
    float velocityY = 0;
    float targetZ = 0;
    float originalZ = 0;
    bool dragging = false;

    // Glides back to the player's current level, which is enlarged on arrival.
    void SnapToCurrent();
    // Aims the glide at the stop nearest the focus once the map has arrived, kept inside the map.
    void SnapToClosest();
    // Scrolls by a vertical pointer movement in pixels, pulling back past the ends.
    void ScrollMap(float delta);
    float MapZ() const;

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    // Lays out the levels 1 ... lastLevel and centres currentLevel.
    void BuildMap(int lastLevel, int currentLevel);
    void HandleInput();
    void Glide(float dt);
    // Shrinks the stops in focus but `keep`.
    void ShrinkFocused(LevelItemController* keep);
};

}  // namespace Quillmoor
