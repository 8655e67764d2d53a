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

// The hammer booster's tool: swings back, strikes, runs its end action and hides itself, which
// gives it back to its pool. About 0.8 s.
class HammerController : public Velm::Component {
public:
    static constexpr float SWING_BACK_ANGLE = -40;
    static constexpr float STRIKE_ANGLE = 10;
    static constexpr float TURN_DURATION = 0.2f;
    static constexpr float PAUSE = 0.2f;

    AnimationCurve animationCurve;
    Velm::Transform* hammerTrans = nullptr;  // the part that swings
    Velm::ParticleSystem* particle = nullptr;
    // The swinging part's local position and rotation, remembered at the start of each use.
    Velm::Vector3 initialPosition{};
    Velm::Vector3 initialRotation{};

    // Start it on this tool once it stands over the piece and is shown.
    Velm::Sequence CRHammerAnim(std::function<void()> callback);
};

}  // namespace Quillmoor
