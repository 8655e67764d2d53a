#pragma once

#include <string_view>

#include "engine/core/Math.h"

namespace Velm::UI {

// The part of the screen that no notch, rounded corner or system bar covers, in screen pixels
// from the bottom-left. On the desktop it is the whole window. A simulated notch (insets in
// pixels from each edge) lets layouts be tried as on a notched phone; it stays in force until
// cleared and follows the screen size.
class SafeArea {
public:
    struct Insets {
        float left = 0, top = 0, right = 0, bottom = 0;
        constexpr bool operator==(const Insets&) const = default;
    };

    static Rect Get();
    static Rect Get(Vector2 screenSize);

    static void SimulateNotch(Insets insets);
    static void ClearSimulation();
    static bool Simulating();
    static Insets SimulatedInsets();
    // A tall phone with a notch at the top and a gesture bar at the bottom, scaled to the
    // screen width (a 1080-pixel-wide screen loses 132 px at the top and 102 px at the bottom).
    static Insets NotchedPhone(Vector2 screenSize);

    // "none", "phone", or four numbers "left,top,right,bottom" in pixels; false when unreadable.
    static bool Configure(std::string_view setting);
};

}  // namespace Velm::UI
