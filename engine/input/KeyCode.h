#pragma once

namespace Velm {

// Key identifiers for Input::GetKey and friends, so that game code needs no platform header.
// Printable keys are their lower-case ASCII character ('a', '1', ' ').
namespace KeyCode {
constexpr int Backspace = 8;
constexpr int Tab = 9;
constexpr int Return = 13;
constexpr int Escape = 27;
constexpr int Space = 32;
constexpr int Delete = 127;
constexpr int Right = (1 << 30) | 79;
constexpr int Left = (1 << 30) | 80;
constexpr int Down = (1 << 30) | 81;
constexpr int Up = (1 << 30) | 82;
constexpr int KeypadEnter = (1 << 30) | 88;
constexpr int F1 = (1 << 30) | 58;
constexpr int F12 = (1 << 30) | 69;
constexpr int AcBack = (1 << 30) | 270;  // the Android back button
}  // namespace KeyCode

}  // namespace Velm
