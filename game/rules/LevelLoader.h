#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "engine/platform/Json.h"
#include "game/rules/LevelData.h"

namespace Quillmoor {

// Reads and writes level records. A record is one JSON object whose members carry the names of
// the LevelData fields; enumeration values are written by name and the four cell arrays of
// gridData are flat, in cell order x + y * gridWidth. gridData with gridWidth, gridHeight and
// grid must be present; other members that are absent keep the defaults of a new record, and the
// state, decayCount and bombTime arrays may be left out as a whole. Anything else that is wrong
// (syntax, a member of the wrong kind, an unknown name, an array of the wrong length, a member
// the record does not have) fails the load with a message naming the file and the member.
class LevelLoader {
public:
    struct Result {
        std::shared_ptr<LevelData> level;  // null when the load failed
        std::string error;                 // what failed, naming the source and the member
        explicit operator bool() const { return level != nullptr; }
    };

    // The resource name of level n: "Levels/Level_" and n in decimal.
    static std::string ResourceName(int levelNumber);
    // Level n from the resource root; its name becomes "Level_n". A level with play problems
    // (LevelValidator) fails the load with them.
    static Result Load(int levelNumber);
    // A level file on disk (the level tool); its name becomes the file's stem.
    static Result LoadFile(const std::filesystem::path& path);
    // A record from text; `source` names it in messages and becomes the level's name.
    static Result Parse(std::string_view text, std::string_view source);
    static Result FromJson(const Velm::Json& document, std::string_view source);

    static Velm::Json ToJson(const LevelData& level);

    // Empty when `root` is a folder the game can start from: it exists and, when `needLevels`,
    // holds at least one level record; otherwise one line saying what is wrong with it.
    static std::string CheckResourceRoot(const std::filesystem::path& root, bool needLevels);
};

}  // namespace Quillmoor
