/*
 * Plays the cooler's use as one coroutine: two tilts through ToolMotion::Turn, the spray, the
 * callback, then reset and hide. Without a tilting part the waits still pass and the callback
 * still runs.
 */
#include "game/rules/boosters/CoolerController.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/ParticleSystem.h"
#include "game/rules/boosters/ToolMotion.h"

namespace Quillmoor {

Velm::Sequence CoolerController::CRCoolAnim(std::function<void()> callback) {
    using ToolMotion::Space;
    if (coolerTrans) {
        initialPosition = coolerTrans->LocalPosition();
        initialRotation = coolerTrans->LocalEulerAngles();
    }
    if (coolerEffect) coolerEffect->Stop();
    co_await ToolMotion::Turn(coolerTrans, Space::Local, ToolMotion::RotationOf(coolerTrans, Space::Local),
                              {0, 0, TILT_BACK_ANGLE}, TILT_BACK_DURATION, animationCurve);
    co_await Velm::Wait::Seconds(PAUSE);
    // Reads the rotation again, so this tilt starts where the first ended: from about -25 to 25
    // degrees with a curve that ends at 1.
    co_await ToolMotion::Turn(coolerTrans, Space::Local, ToolMotion::RotationOf(coolerTrans, Space::Local),
                              {0, 0, TILT_ANGLE}, TILT_DURATION, animationCurve);
    if (coolerEffect) coolerEffect->Play();
    co_await Velm::Wait::Seconds(SPRAY_DURATION);
    if (coolerEffect) coolerEffect->Stop();
    if (callback) callback();
    // The pose is restored before hiding, so the next use remembers the same starting pose.
    if (coolerTrans) {
        coolerTrans->SetLocalPosition(initialPosition);
        coolerTrans->SetLocalEulerAngles(initialRotation);
    }
    gameObject().SetActive(false);
}

}  // namespace Quillmoor
