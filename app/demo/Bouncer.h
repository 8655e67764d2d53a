#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace Quillmoor::Demo {

// Drifts across a rectangle of the world, bouncing off its edges and turning as it goes.
class Bouncer : public Velm::Component {
public:
    Velm::Vector2 velocity{1, 1};
    float spin = 0;  // degrees per second
    float speed = 1;  // multiplies both the drift and the spin
    Velm::Rect area{-4, -8, 8, 16};

protected:
    void Update() override;
};

}  // namespace Quillmoor::Demo
