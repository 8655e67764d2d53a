#pragma once

#include <cstdint>
#include <vector>

#include "engine/input/InputSource.h"

union SDL_Event;

namespace Velm {

// Input from the window: mouse buttons and motion, touch fingers (normalised coordinates turned
// into pixels), keys and text. The app loop hands it every SDL event; positions are flipped to
// the bottom-left origin with the screen size given to InputSystem::SetScreenSize.
//
// SDL's own emulation (mouse events made from touches, touches made from the mouse) is ignored:
// the input system derives the pointer from touches itself, the same way for every source.
class SdlInputSource : public InputSource {
public:
    SdlInputSource() { pending_.reserve(64); }

    // True when the event was input and was taken.
    bool ProcessEvent(const SDL_Event& event);
    void Collect(std::int64_t frame, std::vector<InputEvent>& out) override;

private:
    struct Finger {
        std::int64_t device;
        std::int64_t finger;
        int id;
    };
    // Small finger ids (0, 1, ...) for SDL's 64-bit ones, reused once a finger lifts.
    int FingerId(std::int64_t device, std::int64_t finger, bool began);
    void ForgetFinger(int id);

    std::vector<InputEvent> pending_;
    std::vector<Finger> fingers_;
};

}  // namespace Velm
