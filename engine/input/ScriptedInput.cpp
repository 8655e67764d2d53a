/*
 * Queues scripted pointer, touch, key and text events and hands them over when their frame comes.
 * The convenience calls add one or two events carrying a next-frame mark, while Schedule gives an
 * explicit frame; Collect then moves the due ones into the caller's list. The mouse-style calls
 * also remember their last point, so that a release can be given without one.
 */
#include "engine/input/ScriptedInput.h"

#include <cstddef>
#include <string>

namespace Velm {

void ScriptedInput::Press(Vector2 screenPoint, int button) {
    pointer_ = screenPoint;
    Queue(InputEvent::PointerDown(screenPoint, button));
}

void ScriptedInput::Move(Vector2 screenPoint) {
    pointer_ = screenPoint;
    Queue(InputEvent::PointerMove(screenPoint));
}

// Uses the point left by the last Press, Move or Release that had one; touches and scheduled
// events do not change it.
void ScriptedInput::Release(int button) { Queue(InputEvent::PointerUp(pointer_, button)); }

void ScriptedInput::Release(Vector2 screenPoint, int button) {
    pointer_ = screenPoint;
    Queue(InputEvent::PointerUp(screenPoint, button));
}

void ScriptedInput::Tap(Vector2 screenPoint, int button) {
    Press(screenPoint, button);
    Release(screenPoint, button);
}

void ScriptedInput::TouchBegin(int fingerId, Vector2 screenPoint) { Queue(InputEvent::TouchDown(fingerId, screenPoint)); }
void ScriptedInput::TouchMove(int fingerId, Vector2 screenPoint) { Queue(InputEvent::TouchMove(fingerId, screenPoint)); }
void ScriptedInput::TouchEnd(int fingerId, Vector2 screenPoint) { Queue(InputEvent::TouchUp(fingerId, screenPoint)); }
void ScriptedInput::TouchCancel(int fingerId, Vector2 screenPoint) { Queue(InputEvent::TouchCancel(fingerId, screenPoint)); }

void ScriptedInput::KeyDown(int keycode) { Queue(InputEvent::KeyDown(keycode)); }
void ScriptedInput::KeyUp(int keycode) { Queue(InputEvent::KeyUp(keycode)); }

void ScriptedInput::KeyPress(int keycode) {
    KeyDown(keycode);
    KeyUp(keycode);
}

void ScriptedInput::Type(std::string_view utf8) {
    if (!utf8.empty()) Queue(InputEvent::Text(std::string(utf8)));
}

void ScriptedInput::Schedule(std::int64_t frame, InputEvent event) {
    // A negative frame becomes 0, so that a caller's -1 cannot be taken for kNextFrame.
    queue_.push_back({frame < 0 ? 0 : frame, std::move(event)});
}

void ScriptedInput::Collect(std::int64_t frame, std::vector<InputEvent>& out) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < queue_.size(); ++i) {
        Timed& t = queue_[i];
        // Late events are due too: one set for frame 5 goes out at frame 7 if frames 5 and 6 were
        // not collected.
        if (t.frame == kNextFrame || t.frame <= frame)
            out.push_back(std::move(t.event));
        else
            queue_[kept++] = std::move(t);
    }
    queue_.erase(queue_.begin() + static_cast<std::ptrdiff_t>(kept), queue_.end());
}

}  // namespace Velm
