#pragma once

#include <string>

namespace Quillmoor {

// One board entry as the game shows it.
struct LeaderboardParams {
    std::string Username;
    int Level = 0;
};

}  // namespace Quillmoor
