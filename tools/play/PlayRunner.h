#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>

#include "PlayScript.h"

namespace Quillmoor::Play {

struct PlayOptions {
    std::filesystem::path level;
    std::optional<PlayScript> script;  // played when set; otherwise the bot plays
    std::uint32_t seed = 1;
    std::ostream* trace = nullptr;     // JSON Lines, when set
    // The player data folder; a temporary one (removed afterwards) when empty. A record already
    // stored there is kept, with its tutorial marked as watched; otherwise a fresh one is made. A
    // store that cannot be written is played from, and the result says it was not stored.
    std::filesystem::path dataDir;
    // The bot's pace: before each move it pauses for a time drawn from the seed between half and
    // one and a half times this many seconds, as a player looks before tapping. 0 taps at once.
    double thinkSeconds = 0;
    // With either, the play runs through the host session on the desktop host: the record is the
    // signed-in player's profile and its changes reach the player's cloud copy.
    std::optional<std::string> player;
    std::filesystem::path cloud;
};

struct PlayResult {
    std::string outcome = "none";  // "win", "loss" or "none"
    int turns = 0;                 // finished turns that were not refused
    int taps = 0;                  // taps made, refused ones included (boosters apart)
    int boosters = 0;              // boosters used (aimed ones that acted and baskets that landed)
    float timeLeft = 0;
    std::int64_t frames = 0;       // frames stepped
    double setupSeconds = 0;       // wall time from the call to the start of play
    double playSeconds = 0;        // wall time from the start of play to its end
    // 0 win, 1 loss or none, 2 bad input, 3 the play's result could not be stored in the data
    // folder, 128 + the signal when stopped by one.
    int exitCode = 1;
    std::string error;             // why the input was bad
    bool stored = true;            // every save of the player record during the run succeeded
    int stoppedBy = 0;             // the signal that stopped the play, 0 when none did
};

// Asks a running play to end at its next frame (SIGINT, SIGTERM); safe in a signal handler.
void RequestStop(int signal);

// Whole frames of 1/60 s that `seconds` of game time take, 0 for none or a non-number, and held
// at a bound instead of overflowing for a huge time.
std::int64_t SaturatingFrames(double seconds);

// Plays one level file through the "Ingame" scene at 1/60 s per frame, feeding taps through the
// engine's scripted input source, as a player's would come from the window.
PlayResult RunPlay(const PlayOptions& options);

}  // namespace Quillmoor::Play
