/*
 * Turns the engine's polled pointer into press and release edges, tests screen points against the
 * user interface and projects them onto planes. Update moves the last sample into wasPressed and
 * reads a new one into isPressed; the button queries compare the two, so they change only when
 * Update runs. Position, key and touch-list queries read the engine directly. Hit tests share
 * _raycastResults, so its contents must be used before the next test refills it.
 */
#include "game/input/InputManager.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/ui/EventSystem.h"

namespace Quillmoor {

bool InputManager::wasPressed = false;
bool InputManager::isPressed = false;
bool InputManager::isInitialized = false;
// -1 matches no real frame, so the first update on frame 0 is not skipped.
std::int64_t InputManager::lastUpdateFrame = -1;
std::vector<Velm::UI::RaycastResult> InputManager::_raycastResults;
// Written only when a press begins and kept until the next one, so it is still valid on the frame
// of the release.
bool InputManager::pressStartedOverUI = false;

namespace {

// The engine whose frames the press state follows. The token lives in a slot of that engine's
// frame hook, so it expires with the engine even when a later engine takes the same address.
const Velm::Engine* followedEngine = nullptr;
std::weak_ptr<int> followedAlive;
// A touchscreen shows itself by reporting a touch; the engine has no device list to ask.
bool touchSeen = false;

}  // namespace

void InputManager::FollowEngine() {
    if (!Velm::Engine::HasCurrent()) return;
    Velm::Engine& engine = Velm::Engine::Current();
    // The address alone is not enough: a later engine may be created at the same one, and then
    // only the expired token shows the change.
    if (followedEngine == &engine && !followedAlive.expired()) return;
    auto token = std::make_shared<int>(0);
    // The connected slot holds the lasting reference to the token, as the local one ends with this
    // function. Only a weak reference is kept here, so the token goes when the engine's hook drops
    // its slot.
    engine.BeforeUpdate().Connect([token] {});
    followedEngine = &engine;
    followedAlive = token;
    // A press held under the previous engine would otherwise appear as a release in the new one,
    // and an equal frame number would make Update skip its first sample.
    wasPressed = false;
    isPressed = false;
    pressStartedOverUI = false;
    lastUpdateFrame = -1;
}

void InputManager::Initialize() {
    if (isInitialized) return;
    // The engine's input layer tracks every finger at all times; there is nothing to switch on.
    isInitialized = true;
}

void InputManager::Update() {
    FollowEngine();
    const std::int64_t frame = Velm::Engine::HasCurrent() ? Velm::Time::FrameCount() : 0;
    // A second sample on the same frame would copy isPressed into wasPressed and wipe out the edge
    // before other readers saw it.
    if (frame == lastUpdateFrame) return;
    lastUpdateFrame = frame;
    if (!isInitialized) {
        Velm::Log::Warning(
            "[InputManager] Update() called before Initialize(). Call InputManager.Initialize() when the "
            "scene object that reads input is created.");
        Initialize();
    }
    // Remembered because the touch count falls back to 0 once the finger lifts, while
    // IsTouchSupported must go on answering true.
    if (Velm::Input::TouchCount() > 0) touchSeen = true;
    // The old sample must be saved before the new one is read. Samples of up, down, down, up give
    // GetMouseButtonDown on the second update and GetMouseButtonUp on the fourth.
    wasPressed = isPressed;
    isPressed = Velm::Input::GetMouseButton(0);
    if (isPressed && !wasPressed) pressStartedOverUI = IsPointerOverUI();
}

bool InputManager::GetMouseButtonDown(bool checkUI) {
    if (!(isPressed && !wasPressed)) return false;
    return !(checkUI && IsPointerOverUI());
}

bool InputManager::GetMouseButton(bool checkUI) {
    if (!isPressed) return false;
    return !(checkUI && IsPointerOverUI());
}

bool InputManager::GetMouseButtonUp(bool checkUI) {
    if (!(!isPressed && wasPressed)) return false;
    // Uses where the press began, not where the pointer is now: a drag from a button onto the
    // board is ignored, while one from the board onto a button still counts.
    return !(checkUI && pressStartedOverUI);
}

Velm::Vector2 InputManager::GetMousePosition() { return Velm::Input::MousePosition(); }

bool InputManager::RaycastAt(Velm::Vector2 screenPoint) {
    // Cleared before the event system is looked up, so a failed test leaves an empty list and not
    // the hits of an earlier point.
    _raycastResults.clear();
    Velm::UI::EventSystem* events = Velm::UI::EventSystem::Current();
    if (!events) return false;
    events->RaycastAll(screenPoint, _raycastResults);
    return true;
}

bool InputManager::IsPointerOverUI() { return RaycastAt(GetMousePosition()) && !_raycastResults.empty(); }

Velm::Vector3 InputManager::WorldPositionAt(Velm::Vector2 screenPoint, const Plane& plane, const Velm::Camera* camera) {
    if (!camera) camera = Velm::Camera::Main();
    if (!camera) return {};
    const Velm::Ray ray = camera->ScreenPointToRay(screenPoint);
    // Putting the ray into the plane's equation gives the distance along it. From (0, 10, 0)
    // straight down to the plane y = 2 (normal (0, 1, 0), distance -2), the denominator is -1 and
    // the distance is -(10 - 2) / -1 = 8, which lands at y = 2.
    const float denominator = Velm::Vector3::Dot(plane.normal, ray.direction);
    // A ray almost parallel to the plane would divide by nearly zero.
    if (std::fabs(denominator) < 1e-6f) return {};
    const float distance = -(Velm::Vector3::Dot(plane.normal, ray.origin) + plane.distance) / denominator;
    // A negative distance means the plane lies behind the ray's start. Written as a negation so
    // that NaN is rejected too.
    if (!(distance > 0)) return {};
    return ray.GetPoint(distance);
}

Velm::Vector3 InputManager::GetWorldPosition(const Plane& plane, const Velm::Camera* camera) {
    return WorldPositionAt(GetMousePosition(), plane, camera);
}

Velm::Vector3 InputManager::GetWorldPosition(float yHeight, const Velm::Camera* camera) {
    return GetWorldPosition(Plane::Through({0, 1, 0}, {0, yHeight, 0}), camera);
}

Velm::GameObject* InputManager::GetCurrentUIObject() {
    if (!RaycastAt(GetMousePosition()) || _raycastResults.empty()) return nullptr;
    return _raycastResults.front().gameObject;
}

bool InputManager::IsTouchingUIObject(const Velm::GameObject* uiObject) {
    if (!uiObject || !RaycastAt(GetMousePosition())) return false;
    // Looks through all the hits, so an object covered by another one still counts, unlike
    // GetCurrentUIObject, which takes the first hit only.
    return std::any_of(_raycastResults.begin(), _raycastResults.end(),
                       [uiObject](const Velm::UI::RaycastResult& r) { return r.gameObject == uiObject; });
}

int InputManager::GetTouchCount() { return Velm::Input::TouchCount(); }

std::vector<Velm::Vector2> InputManager::GetAllTouchPositions() {
    std::vector<Velm::Vector2> positions;
    const int count = GetTouchCount();
    positions.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) positions.push_back(Velm::Input::GetTouch(i).position);
    return positions;
}

Velm::Vector2 InputManager::GetTouchPosition(int index) {
    if (index < 0 || index >= GetTouchCount()) return {};
    return Velm::Input::GetTouch(index).position;
}

InputManager::TouchPhase InputManager::GetTouchPhase(int index) {
    if (index < 0 || index >= GetTouchCount()) return TouchPhase::None;
    // Translated by name because the two enums are separate types and this one starts with None; a
    // cast would rely on their numbers matching.
    switch (Velm::Input::GetTouch(index).phase) {
        case Velm::TouchPhase::Began: return TouchPhase::Began;
        case Velm::TouchPhase::Moved: return TouchPhase::Moved;
        case Velm::TouchPhase::Stationary: return TouchPhase::Stationary;
        case Velm::TouchPhase::Ended: return TouchPhase::Ended;
        case Velm::TouchPhase::Canceled: return TouchPhase::Canceled;
    }
    return TouchPhase::None;
}

bool InputManager::IsTouchOverUI(int touchIndex) {
    if (touchIndex < 0 || touchIndex >= GetTouchCount()) return false;
    return RaycastAt(Velm::Input::GetTouch(touchIndex).position) && !_raycastResults.empty();
}

bool InputManager::IsAnyTouchOverUI() {
    const int count = GetTouchCount();
    for (int i = 0; i < count; ++i)
        if (IsTouchOverUI(i)) return true;
    return false;
}

std::vector<Velm::GameObject*> InputManager::GetAllTouchedUIObjects() {
    std::vector<Velm::GameObject*> objects;
    const int count = GetTouchCount();
    for (int i = 0; i < count; ++i) {
        if (!RaycastAt(Velm::Input::GetTouch(i).position) || _raycastResults.empty()) continue;
        Velm::GameObject* top = _raycastResults.front().gameObject;
        // Two fingers on the same object list it once, in the order of the first finger that
        // touched it.
        if (std::find(objects.begin(), objects.end(), top) == objects.end()) objects.push_back(top);
    }
    return objects;
}

Velm::Vector3 InputManager::GetTouchWorldPosition(int touchIndex, const Plane& plane, const Velm::Camera* camera) {
    // An index that is out of range gives the zero vector, the same result as a ray that misses
    // the plane.
    if (touchIndex < 0 || touchIndex >= GetTouchCount()) return {};
    return WorldPositionAt(Velm::Input::GetTouch(touchIndex).position, plane, camera);
}

Velm::Vector3 InputManager::GetTouchWorldPosition(int touchIndex, float yHeight, const Velm::Camera* camera) {
    return GetTouchWorldPosition(touchIndex, Plane::Through({0, 1, 0}, {0, yHeight, 0}), camera);
}

bool InputManager::IsTouchSupported() { return touchSeen || Velm::Input::TouchCount() > 0; }

Velm::Vector2 InputManager::GetPointerDelta() { return Velm::Input::MouseDelta(); }

bool InputManager::GetKeyDown(int key) { return Velm::Input::GetKeyDown(key); }
bool InputManager::GetKey(int key) { return Velm::Input::GetKey(key); }
bool InputManager::GetKeyUp(int key) { return Velm::Input::GetKeyUp(key); }

}  // namespace Quillmoor
