/*
 * Plays the wrench's use as one coroutine: it remembers the world pose, turns back and forth, runs
 * the callback, restores the pose and hides the object.
 */
#include "game/rules/boosters/DisruptorController.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/ParticleSystem.h"
#include "game/rules/boosters/ToolMotion.h"

namespace Quillmoor {

Velm::Sequence DisruptorController::CRDisruptorAnim(std::function<void()> callback) {
    if (particle) particle->Play();
    if (wrenchTrans) {
        initialPosition = wrenchTrans->Position();
        initialRotation = wrenchTrans->EulerAngles();
    }
    const Velm::Vector3 start = initialRotation;
    // An absolute angle, not an offset: a wrench starting at 10 degrees turns only 20.
    const Velm::Vector3 end{0, 0, TURN_ANGLE};
    // Each pass takes about 0.5 s. A loopCount of 0 goes straight to the callback.
    for (int i = 0; i < loopCount; ++i) {
        co_await CRRotateOverTime(wrenchTrans, start, end, TURN_DURATION);
        co_await CRRotateOverTime(wrenchTrans, end, start, TURN_DURATION);
    }
    if (callback) callback();
    if (wrenchTrans) {
        wrenchTrans->SetPosition(initialPosition);
        wrenchTrans->SetEulerAngles(initialRotation);
    }
    gameObject().SetActive(false);
}

// Not a coroutine itself; it hands back Turn's sequence for the caller to await.
Velm::Sequence DisruptorController::CRRotateOverTime(Velm::Transform* target, Velm::Vector3 from, Velm::Vector3 to,
                                                     float duration) {
    return ToolMotion::Turn(target, ToolMotion::Space::World, from, to, duration, animationCurve);
}

}  // namespace Quillmoor
