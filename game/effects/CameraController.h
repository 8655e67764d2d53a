#pragma once

#include <optional>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Sequence.h"

namespace Velm {
class Camera;
class Transform;
}

namespace Quillmoor {

// Sizes the orthographic camera on its object to a grid for the screen's aspect, and shakes it.
// The scene decides when to call either.
class CameraController : public Velm::Component {
public:
    // Margin, in world units, kept around the grid on its tighter side.
    static constexpr float GRID_MARGIN = 2.0f;

    float shakeDuration = 0.5f;  // budget at the start of a shake
    float shakeAmount = 0.25f;   // largest offset, world units
    float decreaseFactor = 1.5f; // budget used per second; 0 or less: the budget is seconds
    Velm::Camera* mainCam = nullptr;
    // A picture that must fill the whole view (the scene's backdrop), and its size at scale 1 in
    // world units; a fit that widens the view scales it up and centres it on the camera.
    Velm::Transform* backdrop = nullptr;
    Velm::Vector2 backdropSize{};

    // The orthographic half-height that shows a grid of unit cells with the margin on a screen of
    // that size in pixels; nothing for a screen without size.
    static std::optional<float> OrthographicSizeFor(int gridWidth, int gridHeight, Velm::Vector2 screenSize);

    // Sizes the camera for the screen as it is now, and again whenever the screen's size changes.
    // Nothing happens while the screen has no size.
    void AdjustToGrid(int gridWidth, int gridHeight);
    // One shake after `delay` seconds. Shakes may overlap; the camera comes back to where it stood
    // before the first of them.
    void Shake(float delay);

    bool Shaking() const { return activeShakes_ > 0; }

protected:
    void Start() override;
    void LateUpdate() override;
    void OnDisable() override;

private:
    void FindCamera();
    void Fit();
    Velm::Sequence CRShake(float delay);

    int gridWidth_ = 0;
    int gridHeight_ = 0;
    bool fitted_ = false;
    int fittedScreenWidth_ = 0;
    int fittedScreenHeight_ = 0;
    int activeShakes_ = 0;
    Velm::Vector3 restPosition_{};
    bool baseKnown_ = false;
    Velm::Vector3 basePosition_{};  // where the scene put the camera, before any safe-area shift
};

}  // namespace Quillmoor
