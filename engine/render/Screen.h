#pragma once

#include "engine/core/Math.h"

namespace Velm {

// The size of the drawing surface in pixels. The window's renderer keeps it up to date every
// frame; without a window it is the default portrait size (540 x 960) or what a test sets.
class Screen {
public:
    static constexpr int ReferenceWidth = 1080;
    static constexpr int ReferenceHeight = 1920;
    static constexpr int DefaultWidth = 540;
    static constexpr int DefaultHeight = 960;

    static int Width();
    static int Height();
    static Vector2 Size() { return {static_cast<float>(Width()), static_cast<float>(Height())}; }
    static void SetSize(int width, int height);
};

}  // namespace Velm
