#pragma once

#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Sequence.h"

namespace Velm {
class Sprite;
class SpriteRenderer;
class TextMesh;
}  // namespace Velm

namespace Quillmoor {

class FoodController;

// The bomb overlay: a burning fuse and the seconds left. Its countdown and fuse run only while the
// overlay is shown; hiding it (a defused bomb, a piece that left the board) ends them for good.
class BombStateController : public Velm::Component {
public:
    Velm::SpriteRenderer* flameRenderer = nullptr;
    Velm::TextMesh* countdownText = nullptr;  // may be missing
    std::vector<std::shared_ptr<Velm::Sprite>> flameSprites;
    FoodController* owner = nullptr;
    Velm::SequenceHandle countdownRoutine;
    Velm::SequenceHandle flameAnimRoutine;
    float flameAnimSpeed = 0.1f;
    float bombTimer = 0;

    void OnInit(FoodController* foodOwer, float time);

private:
    Velm::Sequence CRCountdown();
    Velm::Sequence CRAnimateFlame();
};

}  // namespace Quillmoor
