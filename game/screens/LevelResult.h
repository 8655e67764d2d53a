#pragma once

namespace Quillmoor {

// How a level ended, copied from the session when the end-of-level screen opens: the screen's
// animations outlive the session when Play or Home loads another scene.
struct LevelResult {
    bool completed = false;
    int level = 0;
    int stars = 0;
    bool hasNextLevel = false;
};

}  // namespace Quillmoor
