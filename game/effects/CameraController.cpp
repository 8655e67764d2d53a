#include "game/effects/CameraController.h"

#include <algorithm>

#include "engine/core/Clock.h"
#include "engine/core/GameObject.h"
#include "engine/core/RandomGenerator.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/ui/SafeArea.h"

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
    const Velm::Vector2 screen{static_cast<float>(width), static_cast<float>(height)};
    const auto size = OrthographicSizeFor(gridWidth_, gridHeight_, screen);
    if (!mainCam || !size) return;
    if (!baseKnown_) {
        basePosition_ = activeShakes_ > 0 ? restPosition_ : transform().LocalPosition();
        baseKnown_ = true;
    }
    // A notch or a system bar covers part of the screen and the screen's bars move out of it: the
    // view widens so that the uncovered band shows what the whole screen would, centred on it.
    float half = *size;
    Velm::Vector3 position = basePosition_;
    const Velm::Rect safe = Velm::UI::SafeArea::Get(screen);
    if (safe.height > 0 && safe.height < screen.y) {
        half = *size * screen.y / safe.height;
        const float centreBelowPixels = screen.y * 0.5f - (safe.y + safe.height * 0.5f);
        position.y += centreBelowPixels * 2.0f * half / screen.y;
    }
    mainCam->SetOrthographicSize(half);
    if (activeShakes_ > 0) restPosition_ = position;
    else transform().SetLocalPosition(position);
    if (backdrop && backdropSize.x > 0 && backdropSize.y > 0) {
        const float viewHeight = 2.0f * half, viewWidth = viewHeight * screen.x / screen.y;
        const float cover = std::max({1.0f, viewWidth / backdropSize.x, viewHeight / backdropSize.y});
        backdrop->SetLocalScale({cover, cover, 1.0f});
        const Velm::Vector3 at = backdrop->LocalPosition();
        backdrop->SetLocalPosition({position.x, position.y, at.z});
    }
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
