#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/input/Input.h"
#include "engine/ui/RaycastResult.h"
#include "game/input/Plane.h"

namespace Velm {
class Camera;
class GameObject;
}  // namespace Velm

namespace Quillmoor {

// The game's view of the pointer: mouse-button style edges of the current pointer (mouse, pen or
// the first finger), measured between two calls of Update(), whether the pointer is over the user
// interface, and touch, world-position and keyboard queries. Everything is static and lives for
// the whole run; main thread only.
class InputManager {
public:
    InputManager() = delete;

    static void Initialize();
    // Advances the press state once per frame; further calls on the same frame do nothing, so
    // several readers may call it.
    static void Update();

    static bool GetMouseButtonDown(bool checkUI = false);
    static bool GetMouseButton(bool checkUI = false);
    // With checkUI: false when the press began over the user interface, wherever it ends.
    static bool GetMouseButtonUp(bool checkUI = false);
    static Velm::Vector2 GetMousePosition();
    static bool IsPointerOverUI();

    // Where the ray from the camera (the main one when null) through the pointer meets the plane;
    // the origin when it does not.
    static Velm::Vector3 GetWorldPosition(const Plane& plane, const Velm::Camera* camera = nullptr);
    static Velm::Vector3 GetWorldPosition(float yHeight = 0, const Velm::Camera* camera = nullptr);
    static Velm::GameObject* GetCurrentUIObject();
    static bool IsTouchingUIObject(const Velm::GameObject* uiObject);

    static int GetTouchCount();
    static std::vector<Velm::Vector2> GetAllTouchPositions();
    static Velm::Vector2 GetTouchPosition(int index);
    // TouchPhase::None when out of range.
    enum class TouchPhase { None, Began, Moved, Ended, Canceled, Stationary };
    static TouchPhase GetTouchPhase(int index);
    static bool IsAnyTouchOverUI();
    static std::vector<Velm::GameObject*> GetAllTouchedUIObjects();
    static bool IsTouchOverUI(int touchIndex);
    static Velm::Vector3 GetTouchWorldPosition(int touchIndex, const Plane& plane, const Velm::Camera* camera = nullptr);
    static Velm::Vector3 GetTouchWorldPosition(int touchIndex, float yHeight = 0, const Velm::Camera* camera = nullptr);
    static bool IsTouchSupported();
    static Velm::Vector2 GetPointerDelta();

    // Keys are Velm::KeyCode identifiers.
    static bool GetKeyDown(int key);
    static bool GetKey(int key);
    static bool GetKeyUp(int key);

private:
    // Hit test at a screen point into _raycastResults; false when there is no event system.
    static bool RaycastAt(Velm::Vector2 screenPoint);
    static Velm::Vector3 WorldPositionAt(Velm::Vector2 screenPoint, const Plane& plane, const Velm::Camera* camera);
    // A new engine (a new run, a test) starts from a released pointer.
    static void FollowEngine();

    static bool wasPressed;
    static bool isPressed;
    static bool isInitialized;
    static std::int64_t lastUpdateFrame;
    static std::vector<Velm::UI::RaycastResult> _raycastResults;
    static bool pressStartedOverUI;
};

}  // namespace Quillmoor
