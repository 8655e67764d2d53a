#pragma once

#include "engine/core/Math.h"
#include "engine/core/Sequence.h"
#include "game/rules/boosters/AnimationCurve.h"

namespace Velm {
class Transform;
}

namespace Quillmoor {

// The turns shared by the booster tools. The tools are flat, so their parts only ever turn about
// the depth axis: the angle about z is interpolated as a rotation (normalised linear
// interpolation, the short way round) and x and y are interpolated as plain numbers.
namespace ToolMotion {

// The rotation between `from` and `to` (Euler degrees) at `t` in 0…1.
Velm::Vector3 NlerpRotation(Velm::Vector3 from, Velm::Vector3 to, float t);

// `curve`(t) for t clamped to 0…1; t itself when there is no curve.
float Ease(const AnimationCurve& curve, float t);

// Which rotation of the part a turn drives.
enum class Space { Local, World };

// Turns `part` from its rotation now to `to` over `duration` seconds of game time: on every frame
// while the time so far is short of the duration, it grows by the frame's time and the part takes
// the rotation at the eased progress. A missing part still takes the time.
Velm::Sequence Turn(Velm::Transform* part, Space space, Velm::Vector3 from, Velm::Vector3 to, float duration,
                    AnimationCurve curve);

Velm::Vector3 RotationOf(const Velm::Transform* part, Space space);

}  // namespace ToolMotion

}  // namespace Quillmoor
