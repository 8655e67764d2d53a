/*
 * Forwards each static query to the InputSystem of the current engine, which State looks up anew
 * on every call, so the answers follow a change of engine. The first query may itself create that
 * system, which then has nothing to report until its first BeginFrame.
 */
#include "engine/input/Input.h"

#include "engine/core/Engine.h"
#include "engine/input/InputSystem.h"

namespace Velm {

namespace {
// Without a running engine there is no input: every query answers "nothing".
const InputSystem* State() { return Engine::HasCurrent() ? &InputSystem::Get() : nullptr; }
}  // namespace

bool Input::GetMouseButton(int button) {
    const InputSystem* s = State();
    return s && s->MouseButton(button);
}

bool Input::GetMouseButtonDown(int button) {
    const InputSystem* s = State();
    return s && s->MouseButtonDown(button);
}

bool Input::GetMouseButtonUp(int button) {
    const InputSystem* s = State();
    return s && s->MouseButtonUp(button);
}

Vector2 Input::MousePosition() {
    const InputSystem* s = State();
    return s ? s->MousePosition() : Vector2{};
}

Vector2 Input::MouseDelta() {
    const InputSystem* s = State();
    return s ? s->MouseDelta() : Vector2{};
}

int Input::TouchCount() {
    const InputSystem* s = State();
    return s ? s->TouchCount() : 0;
}

Touch Input::GetTouch(int index) {
    const InputSystem* s = State();
    // The same answer as for an index out of range, so callers need only one check.
    return s ? s->GetTouch(index) : Touch{-1, {}, TouchPhase::Canceled, {}};
}

bool Input::GetKey(int keycode) {
    const InputSystem* s = State();
    return s && s->Key(keycode);
}

bool Input::GetKeyDown(int keycode) {
    const InputSystem* s = State();
    return s && s->KeyDown(keycode);
}

bool Input::GetKeyUp(int keycode) {
    const InputSystem* s = State();
    return s && s->KeyUp(keycode);
}

const std::string& Input::InputString() {
    // Static because the method returns a reference, which must outlive the call. With an engine
    // the reference is to the system's own text, which changes with the next frame; copy it to
    // keep it.
    static const std::string none;
    const InputSystem* s = State();
    return s ? s->InputString() : none;
}

}  // namespace Velm
