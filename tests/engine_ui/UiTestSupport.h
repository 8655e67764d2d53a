#pragma once

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/input/InputSystem.h"
#include "engine/render/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SafeArea.h"

namespace UiTest {

using namespace Velm;
using namespace Velm::UI;

// An engine with a screen of the given size and no window.
struct UiWorld {
    Engine engine;
    explicit UiWorld(int width = 1080, int height = 1920) {
        Resize(width, height);
        SafeArea::ClearSimulation();
    }
    ~UiWorld() { SafeArea::ClearSimulation(); }
    static void Resize(int width, int height) {
        Velm::Screen::SetSize(width, height);
        InputSystem::SetScreenSize(width, height);
    }
};

inline Canvas& MakeCanvas(const std::string& name, int sortingOrder = 0, float match = 0) {
    GameObject& o = GameObject::Create(name);
    Canvas& c = o.AddComponent<Canvas>();
    c.SetSortingOrder(sortingOrder);
    o.AddComponent<CanvasScaler>().SetMatchWidthOrHeight(match);
    return c;
}

// A child with a point anchor at the parent's centre unless told otherwise.
inline RectTransform& MakeRect(const std::string& name, Transform& parent, Vector2 size, Vector2 position = {}) {
    GameObject& o = GameObject::Create(name, &parent);
    RectTransform& rt = o.AddComponent<RectTransform>();
    rt.SetSizeDelta(size);
    rt.SetAnchoredPosition(position);
    return rt;
}

// An image of a size at a canvas position (canvas centre is (0, 0)).
inline UI::Image& MakeImage(const std::string& name, Transform& parent, Vector2 size, Vector2 position = {}) {
    RectTransform& rt = MakeRect(name, parent, size, position);
    return rt.gameObject().AddComponent<UI::Image>();
}

// Screen pixels of a canvas point on a root canvas with the given scale.
inline Vector2 Px(Vector2 canvasPoint, float scale = 1, Vector2 screen = {1080, 1920}) {
    return {screen.x * 0.5f + canvasPoint.x * scale, screen.y * 0.5f + canvasPoint.y * scale};
}

// The scripted pointer; every call takes effect on the next frame.
inline ScriptedInput& Pointer() { return InputSystem::Get().Scripted(); }

inline EventSystem& MakeEventSystem() { return GameObject::Create("EventSystem").AddComponent<EventSystem>(); }

}  // namespace UiTest
