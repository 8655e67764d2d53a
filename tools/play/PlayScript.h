#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "game/rules/FoodType.h"
#include "game/rules/PowerUpType.h"

namespace Quillmoor::Play {

// One command of a play script.
struct PlayCommand {
    enum class Kind { Tap, Wait, Booster, Basket };
    Kind kind = Kind::Tap;
    int x = 0;             // Tap, Booster: column from the left
    int y = 0;             // Tap, Booster: row from the top
    double seconds = 0;    // Wait: game time to let pass
    PowerUpType booster = PowerUpType::Swap;  // Booster: the one aimed at (x, y)
    FoodType food = FoodType::None;           // Basket: the food dropped
    int line = 0;          // where it stands in the script, for messages
};

struct PlayScript {
    std::vector<PlayCommand> commands;
};

// Reads a script: one command per line, "tap X Y", "wait S", "booster swap|hammer|cooler|disruptor
// X Y" (the booster aimed at a cell) or "basket FOOD" (a food by name, such as Apple); '#' starts a
// comment that runs to the end of the line; blank lines are skipped. False with `error` naming the
// line on anything else. The board's size and the basket's foods are checked by the runner, which
// knows the level.
bool ParsePlayScript(std::string_view text, std::string_view source, PlayScript& script, std::string& error);

}  // namespace Quillmoor::Play
