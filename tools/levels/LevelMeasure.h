#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "game/rules/LevelData.h"

namespace Quillmoor::LevelTool {

// What the bot measured on one level over its seeds.
struct LevelSummary {
    std::filesystem::path file;
    int level = 0;
    bool withBoosters = false;  // played with the player's starting stock, else with none
    int plays = 0;
    int wins = 0;
    double meanStars = 0;       // over all plays, a loss counting 0
    double meanTimeLeft = 0;    // over the wins; 0 without one
    double meanBoosters = 0;    // boosters used per play
    double meanTaps = 0;        // taps per play
    std::vector<std::string> losses;  // "seed 7: loss after 41 taps, 12.5 s left"
    std::string error;          // the level could not be played at all
};

// Plays levels with the bot, each with seeds 1 ... n at a player's pace, spread over worker
// processes (the game keeps one session per process).
class LevelMeasure {
public:
    struct Options {
        int seeds = 20;
        int jobs = 2;
        double pace = 0.8;  // the bot's mean pause before each move, in seconds
    };

    // Levels before the first booster unlock beyond the starter one are played with no boosters
    // in stock; from it on with the stock a new player has.
    static bool PlaysWithBoosters(const LevelData& level, int levelNumber);
    // The number in a level file's name ("Level_12.json" gives 12), or 0.
    static int LevelNumberOf(const std::filesystem::path& file);
    // The stars a win with `timeLeft` earns on `level`.
    static int StarsFor(const LevelData& level, float timeLeft);

    static std::vector<LevelSummary> Measure(const std::vector<std::filesystem::path>& files, const Options& options);
};

}  // namespace Quillmoor::LevelTool
