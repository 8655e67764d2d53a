#pragma once
// The script of a whole visit: home, Play, the map's first stop and Start, the first-play hints,
// level 1 played to its win by the bot's taps, the end screen, Next, level 2. The taps come from the play tool's bot on the same level, so the script
// follows the level as it is authored; they land on the board where the game's camera puts it.

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/scenes/ingame/IngameSceneSettings.h"
#include "engine/platform/Json.h"
#include "game/rules/BoardGeometry.h"

namespace QuillmoorTest {

struct WinScript {
    std::string text;
    int taps = 0;
    std::string endShot, nextShot;
};

// Window pixels of a board cell in a 540 × 960 window.
inline std::pair<int, int> CellPixel(int x, int y) {
    const Quillmoor::IngameSceneSettings scene;
    const Quillmoor::BoardGeometry board(scene.cellSize, 6);
    const Velm::Vector3 c = board.CellCenter(x, y);
    const float perUnit = 960.0f / (2.0f * scene.cameraSize);
    return {static_cast<int>(std::lround(270 + (c.x - scene.cameraPosition.x) * perUnit)),
            static_cast<int>(std::lround(480 - (c.y - scene.cameraPosition.y) * perUnit))};
}

// Runs the bot on level 1 and writes the script; empty text when the bot did not win.
inline WinScript MakeWinScript(const std::filesystem::path& folder, const std::string& playTool, const std::string& level) {
    const std::filesystem::path trace = folder / "bot.jsonl";
    const std::string command = "'" + playTool + "' --level '" + level + "' --bot --trace '" + trace.string() + "' --data '" +
                                (folder / "bot-data").string() + "' > /dev/null 2>&1";
    WinScript script;
    if (std::system(command.c_str()) != 0) return script;
    std::ifstream in(trace);
    std::ostringstream s;
    s << "# home, Play, the first stop and Start on the map, level 1 to its win, the end screen, Next\n";
    s << "at 1.6 click 270 570\n";
    s << "at 4 click 192 600\n";
    s << "at 4.5 click 270 565\n";
    // A new player's first level opens with its two hints; a tap on each.
    s << "at 7.5 click 270 200\nat 8 click 270 200\n";
    double t = 9.0;
    bool won = false, served = false;
    for (std::string line; std::getline(in, line);) {
        auto record = Velm::ParseJson(line);
        if (!record || !record->contains("tap")) continue;
        won = won || (*record)["state"].get<std::string>() == "Ingame_CompleteLevel";
        // The bot taps on while the last customer walks off; a second between taps lets the win
        // come first, and a tap after it would land on the end screen.
        if (served) continue;
        const auto& tap = (*record)["tap"];
        const auto [px, py] = CellPixel(tap[0].get<int>(), tap[1].get<int>());
        s << "at " << t << " click " << px << " " << py << "\n";
        t += 1.0;
        ++script.taps;
        served = true;
        for (const auto& customer : (*record)["customers"]) {
            if (customer.is_null()) continue;
            for (const auto& entry : customer["entries"])
                served = served && entry["current"].get<int>() >= entry["required"].get<int>();
        }
    }
    if (!won) return script;
    script.endShot = (folder / "end.png").string();
    script.nextShot = (folder / "next.png").string();
    // The end screen opens a second after the win; its stars take a second more.
    s << "at " << t + 3.0 << " screenshot " << script.endShot << "\n";
    s << "at " << t + 3.5 << " click 340 645   # Next\n";
    s << "at " << t + 7.0 << " screenshot " << script.nextShot << "\n";
    s << "at " << t + 7.1 << " quit\n";
    script.text = s.str();
    return script;
}

}  // namespace QuillmoorTest
