#include "game/effects/CameraController.h"

#include <algorithm>

#include "engine/core/Clock.h"
#include "engine/core/GameObject.h"
#include "engine/core/RandomGenerator.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"

namespace Quillmoor {

std::optional<float> CameraController::OrthographicSizeFor(int gridWidth, int gridHeight, Velm::Vector2 screenSize) {
    if (!(screenSize.x > 0 && screenSize.y > 0)) return std::nullopt;
    const float aspect = screenSize.x / screenSize.y;
    return std::max(static_cast<float>(gridHeight) * 0.5f + GRID_MARGIN,
                    static_cast<float>(gridWidth) * 0.5f / aspect + GRID_MARGIN);
}

void CameraController::Start() { FindCamera(); }

void CameraController::FindCamera() {
    if (!mainCam) mainCam = gameObject().GetComponent<Velm::Camera>();
}

void CameraController::AdjustToGrid(int gridWidth, int gridHeight) {
    gridWidth_ = gridWidth;
    gridHeight_ = gridHeight;
    fitted_ = true;
    Fit();
}

void CameraController::Fit() {
    FindCamera();
    const int width = Velm::Screen::Width();
    const int height = Velm::Screen::Height();
    fittedScreenWidth_ = width;
    fittedScreenHeight_ = height;
    const auto size = OrthographicSizeFor(gridWidth_, gridHeight_, {static_cast<float>(width), static_cast<float>(height)});
    if (mainCam && size) mainCam->SetOrthographicSize(*size);
}

void CameraController::LateUpdate() {
    // A resized window keeps the grid in view.
    if (fitted_ && (Velm::Screen::Width() != fittedScreenWidth_ || Velm::Screen::Height() != fittedScreenHeight_)) Fit();
}

void CameraController::Shake(float delay) {
    if (!gameObject().ActiveInHierarchy()) return;
    StartSequence(CRShake(delay));
}

Velm::Sequence CameraController::CRShake(float delay) {
    if (delay > 0) co_await Velm::Wait::Seconds(delay);
    // Overlapping shakes share the rest point of the first, so the camera never drifts.
    if (activeShakes_++ == 0) restPosition_ = transform().LocalPosition();
    const float factor = decreaseFactor > 0 ? decreaseFactor : 1.0f;
    float budget = shakeDuration;
    while (budget > 0) {
        const Velm::Vector3 r = Velm::Random::InsideUnitSphere();
        transform().SetLocalPosition(
            {restPosition_.x + r.x * shakeAmount, restPosition_.y + r.y * shakeAmount, restPosition_.z});
        budget -= Velm::Time::DeltaTime() * factor;
        co_await Velm::Wait::NextFrame();
    }
    if (--activeShakes_ == 0) transform().SetLocalPosition(restPosition_);
}

void CameraController::OnDisable() {
    // Hiding the camera ends its shakes; it must not stay where the last one left it.
    if (activeShakes_ > 0) transform().SetLocalPosition(restPosition_);
    activeShakes_ = 0;
}

}  // namespace Quillmoor
