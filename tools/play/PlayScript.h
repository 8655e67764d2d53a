#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Quillmoor::Play {

// One command of a play script.
struct PlayCommand {
    enum class Kind { Tap, Wait };
    Kind kind = Kind::Tap;
    int x = 0;             // Tap: column from the left
    int y = 0;             // Tap: row from the top
    double seconds = 0;    // Wait: game time to let pass
    int line = 0;          // where it stands in the script, for messages
};

struct PlayScript {
    std::vector<PlayCommand> commands;
};

// Reads a script: one command per line, "tap X Y" or "wait S"; '#' starts a comment that runs to
// the end of the line; blank lines are skipped. False with `error` naming the line on anything
// else. The board's size is checked by the runner, which knows the level.
bool ParsePlayScript(std::string_view text, std::string_view source, PlayScript& script, std::string& error);

}  // namespace Quillmoor::Play
