/*
 * Computes a canvas scale factor, falling back to 1 for sizes that are not positive.
 */
#include "engine/ui/CanvasScaler.h"

#include <cmath>

namespace Velm::UI {

float CanvasScaler::ComputeScaleFactor(Vector2 screenSize) const {
    if (mode_ == ScaleMode::ConstantPixelSize) return constantScale_ > 0 ? constantScale_ : 1.0f;
    if (screenSize.x <= 0 || screenSize.y <= 0 || reference_.x <= 0 || reference_.y <= 0) return 1.0f;
    const float logWidth = std::log2(screenSize.x / reference_.x);
    const float logHeight = std::log2(screenSize.y / reference_.y);
    // Ratios 2 and 0.5 with match 0.5 have logs 1 and -1, so the factor is 1.
    return std::exp2(logWidth + (logHeight - logWidth) * match_);
}

}  // namespace Velm::UI
