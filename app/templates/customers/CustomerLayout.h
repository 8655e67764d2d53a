#pragma once

#include "engine/core/Math.h"

namespace Quillmoor::CustomerLayout {

// World layout of the counter, above the board (whose top row lies at y = -1, centred on x = 0;
// the camera shows x from about -3.9 to 3.9 and y up to 4.8). Customers come in from the left and
// leave to the right, off screen.
inline constexpr Velm::Vector3 InitPoint{-5.6f, 2.1f, 0};
inline constexpr Velm::Vector3 ExitPoint{5.6f, 2.1f, 0};
inline constexpr Velm::Vector3 FirstPoint{-1.55f, 2.1f, 0};
inline constexpr Velm::Vector3 SecondPoint{1.55f, 2.1f, 0};

// Drawing order: in front of the background, behind the pieces flying to them and the effects.
inline constexpr int SortingLayer = 1;

}  // namespace Quillmoor::CustomerLayout
