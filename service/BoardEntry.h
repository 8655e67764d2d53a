#pragma once

#include <string>

namespace Quillmoor::LeaderboardService {

// One line of the board: a player's name and the highest level they submitted.
struct BoardEntry {
    std::string name;
    int level = 0;
};

}  // namespace Quillmoor::LeaderboardService
