#pragma once

#include <string>
#include <vector>

namespace Quillmoor {

class LevelData;

// The checks a level record must pass beyond loading. A level with play problems cannot be played
// sensibly: the game shows the problem instead of the board and the play tool refuses it. Numbers
// are held to ranges far beyond any real level but small enough that play stays quick and no
// arithmetic on them can overflow. Authoring problems (orders the layout cannot fill, no food
// weights) make a level unwinnable or incomplete; the level tool reports both kinds.
class LevelValidator {
public:
    static constexpr int MAX_GRID_WIDTH = 12;
    static constexpr int MAX_GRID_HEIGHT = 200;
    static constexpr int MAX_CUSTOMERS = 100;
    static constexpr int MAX_ORDER_ENTRIES = 10;
    static constexpr int MAX_REQUIRED_AMOUNT = 100;
    static constexpr int MAX_COINS = 100000;
    static constexpr float MAX_SECONDS = 3600.0f;
    static constexpr int MAX_CLICKS_TO_SPAWN_ROW = 1000;
    static constexpr int MAX_DECAY_COUNT = 1000;
    static constexpr float MAX_SPAWN_WEIGHT = 1e6f;
    static constexpr int MAX_LEVEL_NUMBER = 100000;

    LevelValidator() = delete;

    // Each problem names the member, e.g. "totalLevelTime must be above 0 and at most 3600, found -5".
    static std::vector<std::string> PlayProblems(const LevelData& level);
    // PlayProblems and the authoring checks.
    static std::vector<std::string> AuthoringProblems(const LevelData& level);
    // The problems as one line, separated by "; ".
    static std::string Join(const std::vector<std::string>& problems);
};

}  // namespace Quillmoor
