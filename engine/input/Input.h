#pragma once

#include <string>

#include "engine/core/Math.h"

namespace Velm {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vector2 position;  // pixels from the bottom-left of the screen
    TouchPhase phase = TouchPhase::Began;
    Vector2 deltaPosition;  // movement since the previous frame
};

// The current input state, the same whether it came from window events or a scripted source.
// Mouse button 0 is the primary pointer. Touches also drive the primary pointer (the first
// finger down presses button 0), so that a tap on a phone reads like a click; the mouse never
// creates touches. The state changes only at the start of a frame (InputSystem).
class Input {
public:
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);  // pressed on this frame
    static bool GetMouseButtonUp(int button);    // released on this frame
    static Vector2 MousePosition();              // pixels from the bottom-left
    static Vector2 MouseDelta();                 // pointer movement since the previous frame
    static int TouchCount();
    // A touch in the order the fingers went down; out of range: finger -1, phase Canceled.
    static Touch GetTouch(int index);
    static bool GetKey(int keycode);
    static bool GetKeyDown(int keycode);
    static bool GetKeyUp(int keycode);
    // Text typed this frame (UTF-8); backspace arrives as '\b' and return as '\n'.
    static const std::string& InputString();
};

}  // namespace Velm
