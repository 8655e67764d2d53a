#pragma once

#include <cstdint>

namespace Velm {

// Whether anything that can show on screen changed since the last drawn frame. Transforms,
// activation, added and destroyed objects, and the setters of everything drawn (sprites, texts,
// particles, cameras, user-interface graphics and rectangles) mark it; the window skips drawing
// a frame without a mark, and the frame it draws clears it. Marking is a store, cheap enough for
// every setter.
class VisibleChanges {
public:
    static void Mark() {
        pending_ = true;
        ++marks_;
    }
    static bool Pending() { return pending_; }
    static void Clear() { pending_ = false; }
    // Marks since the process started; tests compare it across a call.
    static std::uint64_t Marks() { return marks_; }

private:
    static inline bool pending_ = true;
    static inline std::uint64_t marks_ = 0;
};

}  // namespace Velm
