/*
 * Plays the hammer's use as one coroutine: swing back, pause, strike, pause, callback, then reset
 * and hide. Both turns go through ToolMotion::Turn, which takes its time even without a swinging
 * part.
 */
#include "game/rules/boosters/HammerController.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/ParticleSystem.h"
#include "game/effects/EffectManager.h"
#include "game/rules/boosters/ToolMotion.h"

namespace Quillmoor {

Velm::Sequence HammerController::CRHammerAnim(std::function<void()> callback) {
    using ToolMotion::Space;
    if (particle) particle->Play();
    if (hammerTrans) {
        initialPosition = hammerTrans->LocalPosition();
        initialRotation = hammerTrans->LocalEulerAngles();
    }
    co_await ToolMotion::Turn(hammerTrans, Space::Local, ToolMotion::RotationOf(hammerTrans, Space::Local),
                              {0, 0, SWING_BACK_ANGLE}, TURN_DURATION, animationCurve);
    co_await Velm::Wait::Seconds(PAUSE);
    // Starts from the angle the swing back reached, so the strike covers about 50 degrees, from
    // -40 to 10, with a curve that ends at 1.
    co_await ToolMotion::Turn(hammerTrans, Space::Local, ToolMotion::RotationOf(hammerTrans, Space::Local),
                              {0, 0, STRIKE_ANGLE}, TURN_DURATION, animationCurve);
    // The effect appears at the tool's own position, one pause before the callback acts.
    if (EffectManager* effects = EffectManager::Instance) effects->CreateHammerEffect(transform().Position());
    co_await Velm::Wait::Seconds(PAUSE);
    if (callback) callback();
    if (hammerTrans) {
        hammerTrans->SetLocalPosition(initialPosition);
        hammerTrans->SetLocalEulerAngles(initialRotation);
    }
    gameObject().SetActive(false);
}

}  // namespace Quillmoor
