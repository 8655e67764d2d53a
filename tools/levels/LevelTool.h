#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace Quillmoor::LevelTool {

// Runs the level tool with its arguments (without the program name) and returns the exit
// status: 0 when every level passed, 1 when one failed, 2 for a bad command line.
//   validate FILES|DIR...   loads each level and runs the authoring checks on it
//   stats FILES|DIR...      prints the layout and order figures of each level and what the bot
//                           measures on it over its seeds; a table, CSV and a plot of the curve
//   generate --seed N --out FILE [knobs]   writes a level the bot wins
//   plan TABLE --out DIR    generates the levels of an authored table
int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace Quillmoor::LevelTool
