#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "engine/input/InputEvent.h"
#include "engine/input/ScriptedInput.h"
#include "engine/input/SdlInputSource.h"

union SDL_Event;

namespace Velm {

class Engine;
class InputSource;

// The per-frame input state of one engine. Each engine gets one on first use; it lives as long
// as the engine (it is held by the engine's before-update hook) and, at the start of every
// frame, collects the events of its sources — the window, the script, any added ones — and
// applies them in order. A release (or key up, or finger lift) that would fall on the same
// frame as its press is carried to the next frame, and so is a new press after a release on
// this frame, so that no press is ever lost between two frames.
class InputSystem {
public:
    static constexpr int kMouseButtons = 5;

    // The input system of the engine, made and hooked into its frame on first call.
    static InputSystem& Install(Engine& engine);
    // The current engine's, made on first call. Needs a current engine.
    static InputSystem& Get();
    // The current engine's, or null when there is no engine or it has none yet.
    static InputSystem* Current();

    // The app loop passes every SDL event here; it goes to the current engine's window source.
    // True when the event was input.
    static bool ProcessEvent(const SDL_Event& event);
    // The screen size in the units of the events' coordinates (the renderer's logical size when
    // one is set); flips the y axis and scales finger coordinates. Default 540 x 960.
    static void SetScreenSize(int width, int height);
    static int ScreenWidth();
    static int ScreenHeight();

    explicit InputSystem(Engine& engine);
    InputSystem(const InputSystem&) = delete;
    InputSystem& operator=(const InputSystem&) = delete;

    SdlInputSource& Window() { return window_; }
    ScriptedInput& Scripted() { return scripted_; }
    // Extra sources (a replay, a bot); not owned, must outlive their registration.
    void AddSource(InputSource& source);
    void RemoveSource(InputSource& source);

    // Whether the first finger down also presses pointer button 0 (default on).
    void SetTouchesDrivePointer(bool on) { touchesDrivePointer_ = on; }
    bool TouchesDrivePointer() const { return touchesDrivePointer_; }

    // Collects and applies this frame's events; the engine's before-update hook calls it.
    void BeginFrame();

    bool MouseButton(int button) const;
    bool MouseButtonDown(int button) const;
    bool MouseButtonUp(int button) const;
    Vector2 MousePosition() const { return pointer_; }
    Vector2 MouseDelta() const { return pointer_ - previousPointer_; }
    int TouchCount() const { return static_cast<int>(touches_.size()); }
    Touch GetTouch(int index) const;
    bool Key(int keycode) const;
    bool KeyDown(int keycode) const;
    bool KeyUp(int keycode) const;
    const std::string& InputString() const { return text_; }
    // Events waiting for a later frame (carried over, or not yet collected from the sources).
    std::size_t CarriedCount() const { return events_.size(); }

private:
    struct TouchState {
        Touch touch;
        Vector2 frameStart;  // position at the start of the frame
        bool beganThisFrame = false;
        bool endedThisFrame = false;
    };

    // False when the event must wait for the next frame.
    bool CanApply(const InputEvent& e) const;
    void Apply(const InputEvent& e);
    void PointerDown(int button, Vector2 p);
    void PointerUp(int button, Vector2 p);
    TouchState* FindTouch(int fingerId);
    const TouchState* FindTouch(int fingerId) const;

    Engine& engine_;
    SdlInputSource window_;
    ScriptedInput scripted_;
    std::vector<InputSource*> extraSources_;
    std::vector<InputEvent> events_;

    std::array<bool, kMouseButtons> held_{};
    std::array<bool, kMouseButtons> down_{};
    std::array<bool, kMouseButtons> up_{};
    Vector2 pointer_;
    Vector2 previousPointer_;
    std::vector<TouchState> touches_;
    int pointerFinger_ = -1;  // the finger that holds pointer button 0, or -1
    bool touchesDrivePointer_ = true;
    std::vector<int> keysHeld_;
    std::vector<int> keysDown_;
    std::vector<int> keysUp_;
    std::string text_;
};

}  // namespace Velm
