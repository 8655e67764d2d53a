#pragma once

#include <functional>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Sequence.h"
#include "game/rules/boosters/AnimationCurve.h"

namespace Velm {
class ParticleSystem;
class Transform;
}  // namespace Velm

namespace Quillmoor {

// The disruptor booster's tool: a wrench turned back and forth loopCount times, then its end
// action, and it hides itself, which gives it back to its pool. About 1 s with two turns.
class DisruptorController : public Velm::Component {
public:
    static constexpr float TURN_ANGLE = 30;
    static constexpr float TURN_DURATION = 0.25f;

    AnimationCurve animationCurve;
    Velm::Transform* wrenchTrans = nullptr;  // the part that turns
    Velm::ParticleSystem* particle = nullptr;
    // The turning part's world position and rotation, remembered at the start of each use.
    Velm::Vector3 initialPosition{};
    Velm::Vector3 initialRotation{};
    int loopCount = 2;  // back-and-forth turns

    // Start it on this tool once it stands over the piece and is shown.
    Velm::Sequence CRDisruptorAnim(std::function<void()> callback);
    // Turns `target`'s world rotation from `from` to `to` (Euler degrees) over `duration` seconds.
    Velm::Sequence CRRotateOverTime(Velm::Transform* target, Velm::Vector3 from, Velm::Vector3 to, float duration);
};

}  // namespace Quillmoor
