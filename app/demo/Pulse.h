#pragma once

#include "engine/core/Component.h"

namespace Quillmoor::Demo {

// Breathes the object's scale around its base size.
class Pulse : public Velm::Component {
public:
    float baseScale = 1;
    float amount = 0.08f;
    float speed = 2;  // radians per second
    float phase = 0;

protected:
    void Update() override;
};

}  // namespace Quillmoor::Demo
