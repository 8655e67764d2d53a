/*
 * Turns queued events into the input state that game code reads during a frame. Install ties one
 * system to each engine through the before-update hook, which runs BeginFrame: it clears the
 * one-frame flags, collects from the sources and passes events to Apply as long as CanApply
 * agrees. Events that must wait stay in events_ for the next frame. Held buttons and keys last
 * across frames, while down, up and typed text last for one. Fingers can also drive button 0
 * through the same PointerDown and PointerUp as the mouse.
 */
#include "engine/input/InputSystem.h"

#include <algorithm>
#include <memory>

#include "engine/core/Engine.h"
#include "engine/input/KeyCode.h"

namespace Velm {

namespace {

// One input system per engine. The engine's before-update hook holds the only owning pointer,
// so the system ends with its engine; the registry only observes.
struct Entry {
    // Only compared, never followed. A new engine may get the address of one that has ended, so
    // Lookup also checks alive.
    const Engine* engine;
    InputSystem* system;
    std::weak_ptr<InputSystem> alive;
};

std::vector<Entry>& Registry() {
    static std::vector<Entry> registry;
    return registry;
}

InputSystem* Lookup(const Engine& engine) {
    for (const Entry& e : Registry())
        if (e.engine == &engine && !e.alive.expired()) return e.system;
    return nullptr;
}

// Shared by all engines, unlike the rest of the input state.
int screenWidth = 540;
int screenHeight = 960;

bool Contains(const std::vector<int>& keys, int key) { return std::find(keys.begin(), keys.end(), key) != keys.end(); }

}  // namespace

InputSystem& InputSystem::Install(Engine& engine) {
    if (InputSystem* existing = Lookup(engine)) return *existing;
    auto& registry = Registry();
    // Entries of ended engines are dropped here, so the registry does not grow with each engine
    // made.
    std::erase_if(registry, [](const Entry& e) { return e.alive.expired(); });
    auto system = std::make_shared<InputSystem>(engine);
    registry.push_back({&engine, system.get(), system});
    // The copy captured by the hook keeps the system alive once this function returns;
    // disconnecting it would destroy the system and leave returned references dangling.
    engine.BeforeUpdate().Connect([system] { system->BeginFrame(); });
    return *system;
}

InputSystem& InputSystem::Get() { return Install(Engine::Current()); }

InputSystem* InputSystem::Current() { return Engine::HasCurrent() ? Lookup(Engine::Current()) : nullptr; }

bool InputSystem::ProcessEvent(const SDL_Event& event) {
    if (!Engine::HasCurrent()) return false;
    return Get().Window().ProcessEvent(event);
}

void InputSystem::SetScreenSize(int width, int height) {
    screenWidth = std::max(width, 0);
    screenHeight = std::max(height, 0);
}

int InputSystem::ScreenWidth() { return screenWidth; }
int InputSystem::ScreenHeight() { return screenHeight; }

InputSystem::InputSystem(Engine& engine) : engine_(engine) {
    // Room for an ordinary frame, to spare allocations during play; the lists still grow when
    // needed.
    events_.reserve(64);
    touches_.reserve(10);
    keysHeld_.reserve(16);
    keysDown_.reserve(16);
    keysUp_.reserve(16);
    text_.reserve(64);
}

void InputSystem::AddSource(InputSource& source) {
    if (std::find(extraSources_.begin(), extraSources_.end(), &source) == extraSources_.end())
        extraSources_.push_back(&source);
}

void InputSystem::RemoveSource(InputSource& source) { std::erase(extraSources_, &source); }

void InputSystem::BeginFrame() {
    const std::int64_t frame = engine_.GetClock().FrameCount();
    down_.fill(false);
    up_.fill(false);
    keysDown_.clear();
    keysUp_.clear();
    text_.clear();
    // Taken before any event is applied, so that MouseDelta covers all the movement of this frame.
    previousPointer_ = pointer_;
    // A lifted finger stayed listed for the frame of its lift so that game code could see Ended or
    // Canceled; now it goes.
    std::erase_if(touches_, [](const TouchState& t) { return t.endedThisFrame; });
    for (TouchState& t : touches_) {
        t.touch.phase = TouchPhase::Stationary;
        t.touch.deltaPosition = {};
        t.frameStart = t.touch.position;
        t.beganThisFrame = false;
    }

    // Events carried from the last frame come first, then each source's in turn.
    window_.Collect(frame, events_);
    scripted_.Collect(frame, events_);
    for (InputSource* source : extraSources_) source->Collect(frame, events_);

    // Stops at the first event that must wait, and everything behind it waits too, which keeps the
    // order. With down, up and move in one frame, the down applies now; the up and the move apply
    // on the next.
    std::size_t applied = 0;
    while (applied < events_.size() && CanApply(events_[applied])) Apply(events_[applied++]);
    events_.erase(events_.begin(), events_.begin() + static_cast<std::ptrdiff_t>(applied));
}

// Lets a button, key or finger change only once per frame in opposite directions. A double click
// arriving at once, down, up, down, up, thus spreads over four frames.
bool InputSystem::CanApply(const InputEvent& e) const {
    switch (e.kind) {
        case InputEvent::Kind::PointerDown:
            // A button out of range passes, because Apply drops it; holding it back would block
            // the queue for good.
            return e.id < 0 || e.id >= kMouseButtons || !up_[static_cast<std::size_t>(e.id)];
        case InputEvent::Kind::PointerUp:
            return e.id < 0 || e.id >= kMouseButtons || !down_[static_cast<std::size_t>(e.id)];
        case InputEvent::Kind::TouchDown: {
            const TouchState* t = FindTouch(e.id);
            // The finger's old entry is still listed, and Apply would drop the new touch as a
            // duplicate. The next BeginFrame removes the entry first.
            if (t && t->endedThisFrame) return false;
            // Mirrors the condition under which Apply presses button 0, and must change with it.
            // Only such a touch waits for a release on this frame; a second finger can land at
            // once.
            const bool wouldPress = touchesDrivePointer_ && !t && pointerFinger_ < 0 && !held_[0];
            return !(wouldPress && up_[0]);
        }
        case InputEvent::Kind::TouchUp:
        case InputEvent::Kind::TouchCancel: {
            const TouchState* t = FindTouch(e.id);
            return !(t && t->beganThisFrame);
        }
        case InputEvent::Kind::KeyDown:
            return !Contains(keysUp_, e.key);
        case InputEvent::Kind::KeyUp:
            return !Contains(keysDown_, e.key);
        case InputEvent::Kind::PointerMove:
        case InputEvent::Kind::TouchMove:
        case InputEvent::Kind::Text:
            return true;
    }
    return true;
}

// Button must be in range; Apply checks it. A repeated press moves the pointer but raises no
// second down.
void InputSystem::PointerDown(int button, Vector2 p) {
    pointer_ = p;
    const auto b = static_cast<std::size_t>(button);
    if (held_[b]) return;
    held_[b] = true;
    down_[b] = true;
}

void InputSystem::PointerUp(int button, Vector2 p) {
    pointer_ = p;
    const auto b = static_cast<std::size_t>(button);
    if (!held_[b]) return;
    held_[b] = false;
    up_[b] = true;
}

void InputSystem::Apply(const InputEvent& e) {
    const bool fingerHasPointer = pointerFinger_ >= 0;
    switch (e.kind) {
        case InputEvent::Kind::PointerDown:
            // While a finger holds the pointer, button 0 events from elsewhere are ignored, so
            // they cannot release it under the finger.
            if (e.id < 0 || e.id >= kMouseButtons || (e.id == 0 && fingerHasPointer)) return;
            PointerDown(e.id, e.position);
            return;
        case InputEvent::Kind::PointerUp:
            if (e.id < 0 || e.id >= kMouseButtons || (e.id == 0 && fingerHasPointer)) return;
            PointerUp(e.id, e.position);
            return;
        case InputEvent::Kind::PointerMove:
            if (!fingerHasPointer) pointer_ = e.position;
            return;
        case InputEvent::Kind::TouchDown: {
            if (FindTouch(e.id)) return;
            TouchState t;
            t.touch = Touch{e.id, e.position, TouchPhase::Began, {}};
            t.frameStart = e.position;
            t.beganThisFrame = true;
            touches_.push_back(t);
            // Only landing can claim the pointer: when the driving finger lifts, fingers already
            // down do not take over.
            if (touchesDrivePointer_ && !fingerHasPointer && !held_[0]) {
                pointerFinger_ = e.id;
                PointerDown(0, e.position);
            }
            return;
        }
        case InputEvent::Kind::TouchMove: {
            TouchState* t = FindTouch(e.id);
            if (!t || t->endedThisFrame) return;
            t->touch.position = e.position;
            // Measured from the start of the frame, so several moves add up: from 10 to 14 and
            // then 20 gives 10, not 6.
            t->touch.deltaPosition = e.position - t->frameStart;
            // A finger that lands and moves in one frame still reports Began, so its start is not
            // missed.
            if (t->touch.phase != TouchPhase::Began) t->touch.phase = TouchPhase::Moved;
            if (e.id == pointerFinger_) pointer_ = e.position;
            return;
        }
        case InputEvent::Kind::TouchUp:
        case InputEvent::Kind::TouchCancel: {
            TouchState* t = FindTouch(e.id);
            if (!t || t->endedThisFrame) return;
            t->touch.position = e.position;
            t->touch.deltaPosition = e.position - t->frameStart;
            t->touch.phase = e.kind == InputEvent::Kind::TouchUp ? TouchPhase::Ended : TouchPhase::Canceled;
            t->endedThisFrame = true;
            if (e.id == pointerFinger_) {
                // A cancelled touch releases button 0 just as a lifted one does, so the button
                // cannot stay stuck.
                pointerFinger_ = -1;
                PointerUp(0, e.position);
            }
            return;
        }
        case InputEvent::Kind::KeyDown:
            // Repeats of a held key are dropped here, so holding Backspace adds a single '\b'.
            if (Contains(keysHeld_, e.key)) return;
            keysHeld_.push_back(e.key);
            keysDown_.push_back(e.key);
            if (e.key == KeyCode::Backspace) text_ += '\b';
            if (e.key == KeyCode::Return || e.key == KeyCode::KeypadEnter) text_ += '\n';
            return;
        case InputEvent::Kind::KeyUp:
            if (!Contains(keysHeld_, e.key)) return;
            std::erase(keysHeld_, e.key);
            keysUp_.push_back(e.key);
            return;
        case InputEvent::Kind::Text:
            text_ += e.text;
            return;
    }
}

// The pointer holds only until touches_ next gains or loses an entry.
InputSystem::TouchState* InputSystem::FindTouch(int fingerId) {
    for (TouchState& t : touches_)
        if (t.touch.fingerId == fingerId) return &t;
    return nullptr;
}

const InputSystem::TouchState* InputSystem::FindTouch(int fingerId) const {
    for (const TouchState& t : touches_)
        if (t.touch.fingerId == fingerId) return &t;
    return nullptr;
}

bool InputSystem::MouseButton(int button) const {
    return button >= 0 && button < kMouseButtons && held_[static_cast<std::size_t>(button)];
}

bool InputSystem::MouseButtonDown(int button) const {
    return button >= 0 && button < kMouseButtons && down_[static_cast<std::size_t>(button)];
}

bool InputSystem::MouseButtonUp(int button) const {
    return button >= 0 && button < kMouseButtons && up_[static_cast<std::size_t>(button)];
}

// Touches that ended on this frame still count and keep their index until the next one.
Touch InputSystem::GetTouch(int index) const {
    if (index < 0 || index >= TouchCount()) return Touch{-1, {}, TouchPhase::Canceled, {}};
    return touches_[static_cast<std::size_t>(index)].touch;
}

// On the frame of a release Key is already false while KeyUp is true; on that of a press Key and
// KeyDown are both true.
bool InputSystem::Key(int keycode) const { return Contains(keysHeld_, keycode); }
bool InputSystem::KeyDown(int keycode) const { return Contains(keysDown_, keycode); }
bool InputSystem::KeyUp(int keycode) const { return Contains(keysUp_, keycode); }

}  // namespace Velm
