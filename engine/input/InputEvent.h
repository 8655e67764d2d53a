/*
 * Defines the plain value that carries one input change from a source to InputSystem, which queues
 * it and may hold it for a later frame. The factory functions fill just the fields their kind uses
 * and leave the rest zero or empty.
 */
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Math.h"

namespace Velm {

// One change of input, as every source delivers it. Positions are pixels from the bottom-left
// of the screen; `id` is the pointer button or the finger.
struct InputEvent {
    enum class Kind : std::uint8_t {
        PointerDown,
        PointerUp,
        PointerMove,
        TouchDown,
        TouchMove,
        TouchUp,
        TouchCancel,
        KeyDown,
        KeyUp,
        Text,
    };

    // Decides which of the other fields count: a reader must check it before using them.
    Kind kind = Kind::PointerMove;
    int id = 0;
    int key = 0;
    Vector2 position;
    std::string text;

    // These initialisers list values by position, so they must follow the order of the fields
    // above.
    static InputEvent PointerDown(Vector2 position, int button = 0) { return {Kind::PointerDown, button, 0, position, {}}; }
    static InputEvent PointerUp(Vector2 position, int button = 0) { return {Kind::PointerUp, button, 0, position, {}}; }
    static InputEvent PointerMove(Vector2 position) { return {Kind::PointerMove, 0, 0, position, {}}; }
    static InputEvent TouchDown(int finger, Vector2 position) { return {Kind::TouchDown, finger, 0, position, {}}; }
    static InputEvent TouchMove(int finger, Vector2 position) { return {Kind::TouchMove, finger, 0, position, {}}; }
    static InputEvent TouchUp(int finger, Vector2 position) { return {Kind::TouchUp, finger, 0, position, {}}; }
    static InputEvent TouchCancel(int finger, Vector2 position) { return {Kind::TouchCancel, finger, 0, position, {}}; }
    static InputEvent KeyDown(int keycode) { return {Kind::KeyDown, 0, keycode, {}, {}}; }
    static InputEvent KeyUp(int keycode) { return {Kind::KeyUp, 0, keycode, {}, {}}; }
    // Owns its text, so the event can wait in a queue after the source's buffer is gone.
    static InputEvent Text(std::string utf8) { return {Kind::Text, 0, 0, {}, std::move(utf8)}; }
};

}  // namespace Velm
