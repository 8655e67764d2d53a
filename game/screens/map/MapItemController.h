#pragma once

#include <span>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Template.h"

namespace Velm {
class SpriteRenderer;
}

namespace Quillmoor {

class LevelItemController;

// One piece of the level map: a picture lying along +z with up to a handful of stops on a half
// sine path across it.
class MapItemController : public Velm::Component {
public:
    // The piece's picture; its bounds give the piece's length.
    Velm::SpriteRenderer* mapSprite = nullptr;
    // The stop template (editor-supplied).
    Velm::Template levelItemTemplate;
    // The stops this piece made, in level order; they live and die with the piece.
    std::vector<LevelItemController*> levelItems;

    // Makes one stop per level. The path runs from -0.2 (first piece of the map) or -0.4 of the
    // length to 0.4 of it along z while x swings out to 2 and back.
    void OnInit(std::span<const int> levels);
    LevelItemController* FindLevelItem(int level) const;
    // Depth of the picture along z; 0 without one.
    float Length() const;
};

}  // namespace Quillmoor
