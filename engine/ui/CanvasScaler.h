#pragma once

#include "engine/core/VisibleChanges.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace Velm::UI {

// Chooses the scale factor of the canvas on its object. With ScaleWithScreenSize the canvas keeps
// a reference resolution: matchWidthOrHeight 0 scales by the width ratio, 1 by the height ratio,
// and values between blend the two logarithmically, so that one axis never wins by accident.
class CanvasScaler final : public Component {
public:
    enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };

    ScaleMode GetScaleMode() const { return mode_; }
    void SetScaleMode(ScaleMode mode) {
        mode_ = mode;
        VisibleChanges::Mark();
    }
    Vector2 ReferenceResolution() const { return reference_; }
    void SetReferenceResolution(Vector2 resolution) {
        reference_ = resolution;
        VisibleChanges::Mark();
    }
    float MatchWidthOrHeight() const { return match_; }
    void SetMatchWidthOrHeight(float match) {
        match_ = Mathf::Clamp01(match);
        VisibleChanges::Mark();
    }
    // The factor used in ConstantPixelSize mode.
    float ConstantScaleFactor() const { return constantScale_; }
    void SetConstantScaleFactor(float scale) {
        constantScale_ = scale;
        VisibleChanges::Mark();
    }

    // The scale factor for a screen of this size in pixels.
    float ComputeScaleFactor(Vector2 screenSize) const;

private:
    ScaleMode mode_ = ScaleMode::ScaleWithScreenSize;
    Vector2 reference_{1080, 1920};
    float match_ = 0;
    float constantScale_ = 1;
};

}  // namespace Velm::UI
