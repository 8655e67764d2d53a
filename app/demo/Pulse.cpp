/*
 * Sets the scale from a sine of the running time rather than adding to it, so no error builds up.
 */
#include "app/demo/Pulse.h"

#include <cmath>

#include "engine/core/Clock.h"
#include "engine/core/Transform.h"

namespace Quillmoor::Demo {

void Pulse::Update() {
    const float s = baseScale * (1 + amount * std::sin(Velm::Time::TimeSinceStart() * speed + phase));
    transform().SetLocalScale(s);
}

}  // namespace Quillmoor::Demo
