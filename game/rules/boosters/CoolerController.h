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

// The cooler booster's tool: tilts back, tilts over the piece and sprays for a second, then runs
// its end action and hides itself, which gives it back to its pool. About 1.65 s.
class CoolerController : public Velm::Component {
public:
    static constexpr float TILT_BACK_ANGLE = -25;
    static constexpr float TILT_ANGLE = 25;
    static constexpr float TILT_BACK_DURATION = 0.3f;
    static constexpr float PAUSE = 0.15f;
    static constexpr float TILT_DURATION = 0.2f;
    static constexpr float SPRAY_DURATION = 1.0f;

    AnimationCurve animationCurve;
    Velm::Transform* coolerTrans = nullptr;  // the part that tilts
    Velm::ParticleSystem* coolerEffect = nullptr;  // the cold spray
    // The tilting part's local position and rotation, remembered at the start of each use.
    Velm::Vector3 initialPosition{};
    Velm::Vector3 initialRotation{};

    // Start it on this tool once it stands over the piece and is shown.
    Velm::Sequence CRCoolAnim(std::function<void()> callback);
};

}  // namespace Quillmoor
