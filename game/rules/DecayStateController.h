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

// The decay overlay: an animation and the number of taps on other pieces the piece survives.
class DecayStateController : public Velm::Component {
public:
    Velm::SpriteRenderer* flamesRenderer = nullptr;
    Velm::TextMesh* countdownText = nullptr;
    std::vector<std::shared_ptr<Velm::Sprite>> flamesSprites;
    FoodController* owner = nullptr;
    Velm::SequenceHandle flamesAnimRoutine;
    float flamesAnimSpeed = 0.1f;
    int decayCount = 0;

    void OnInit(FoodController* ownerFood, int count);
    // One tap elsewhere; at 0 or less the piece is reported to the board as rotten.
    void DecreaseDecayCount();

private:
    void ShowCount();
    Velm::Sequence CRAnimateFlames();
};

}  // namespace Quillmoor
