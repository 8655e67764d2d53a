#pragma once

#include <cstdint>
#include <vector>

#include "engine/input/InputEvent.h"

namespace Velm {

// Where input comes from: the window, a script, a replay. The input system collects from every
// source at the start of each frame and applies the events in order, so game code sees the
// same state whichever source fed it.
class InputSource {
public:
    virtual ~InputSource() = default;
    // Appends, in order, the events due on or before the given frame and forgets them.
    virtual void Collect(std::int64_t frame, std::vector<InputEvent>& out) = 0;
};

}  // namespace Velm
