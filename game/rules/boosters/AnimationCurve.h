#pragma once

#include <functional>

namespace Quillmoor {

// An easing curve over the progress 0…1 of a tool's move. Empty means linear.
using AnimationCurve = std::function<float(float)>;

}  // namespace Quillmoor
