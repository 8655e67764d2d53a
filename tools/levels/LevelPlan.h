#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "LevelGenerator.h"

namespace Quillmoor::LevelTool {

// The authored table the shipped levels are generated from: one line per level, its number, an
// optional "breather" mark (an easier level after hard ones) and the generator's knobs as on the
// command line. "#" starts a comment.
//   12 breather --seed 1207 --width 6 --foods Apple,Kiwi,Lemon --customers 3 --time 150
class LevelPlan {
public:
    struct Entry {
        int level = 0;
        bool breather = false;
        GeneratorKnobs knobs;
        std::vector<std::string> arguments;  // the knobs as written
        int line = 0;
    };

    // False with `error` naming the line on a bad entry, a level given twice or a missing seed.
    static bool Read(const std::filesystem::path& file, std::vector<Entry>& entries, std::string& error);
    static bool Parse(const std::string& text, const std::string& source, std::vector<Entry>& entries, std::string& error);
};

}  // namespace Quillmoor::LevelTool
