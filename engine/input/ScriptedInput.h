#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/input/InputSource.h"

namespace Velm {

// Input from code: tests, tools, bots and replays. The convenience calls take effect at the
// start of the next frame; Schedule places an event on a given frame (the clock's frame count;
// a frame already past means the next one). Events due together apply in the order queued.
// A press and its release queued for the same frame are spread over two frames by the input
// system, so a Tap is down on one frame and up on the next.
class ScriptedInput : public InputSource {
public:
    void Press(Vector2 screenPoint, int button = 0);
    void Move(Vector2 screenPoint);
    // Releases where the pointer is now, or moves there first.
    void Release(int button = 0);
    void Release(Vector2 screenPoint, int button = 0);
    void Tap(Vector2 screenPoint, int button = 0);

    void TouchBegin(int fingerId, Vector2 screenPoint);
    void TouchMove(int fingerId, Vector2 screenPoint);
    void TouchEnd(int fingerId, Vector2 screenPoint);
    void TouchCancel(int fingerId, Vector2 screenPoint);

    void KeyDown(int keycode);
    void KeyUp(int keycode);
    void KeyPress(int keycode);  // down, then up on the following frame
    void Type(std::string_view utf8);

    void Schedule(std::int64_t frame, InputEvent event);
    std::size_t PendingCount() const { return queue_.size(); }
    void Clear() { queue_.clear(); }

    void Collect(std::int64_t frame, std::vector<InputEvent>& out) override;

private:
    static constexpr std::int64_t kNextFrame = -1;
    struct Timed {
        std::int64_t frame;
        InputEvent event;
    };
    void Queue(InputEvent event) { queue_.push_back({kNextFrame, std::move(event)}); }

    std::vector<Timed> queue_;
    Vector2 pointer_;
};

}  // namespace Velm
