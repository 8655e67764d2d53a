#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "LevelGenerator.h"

namespace Quillmoor::LevelTool {

// The authored table the shipped levels are generated from: one line per level, its number, an
// optional "breather" mark (an easier level after hard ones) and the generator's knobs as on the
// command line. "#" starts a comment. "--left S" is no knob but the mean time left on a win that
// the author wants of the level; `plan --fit-time` sets the line's --time from it.
//   12 breather --seed 1207 --width 6 --foods Apple,Kiwi,Lemon --customers 3 --time 150 --left 60
class LevelPlan {
public:
    struct Entry {
        int level = 0;
        bool breather = false;
        GeneratorKnobs knobs;
        std::vector<std::string> arguments;  // the knobs as written
        double left = -1;                    // the wanted mean time left; below 0 when not given
        int line = 0;
    };

    // False with `error` naming the line on a bad entry, a level given twice or a missing seed.
    static bool Read(const std::filesystem::path& file, std::vector<Entry>& entries, std::string& error);
    static bool Parse(const std::string& text, const std::string& source, std::vector<Entry>& entries, std::string& error);

    // The table's text with line `line` (from 1) given `--time seconds`: its --time value is
    // replaced, or the option added before the line's comment. Other lines stay as they are.
    static std::string WithTime(const std::string& text, int line, int seconds);
};

}  // namespace Quillmoor::LevelTool
