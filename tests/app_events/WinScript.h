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

// The bot's taps on a level, as window pixels, up to the one that serves the last customer (the
// bot taps on while that customer walks off, and a tap after the win would land on the end
// screen); `won` when the bot won.
struct BotTaps {
    std::vector<std::pair<int, int>> pixels;
    bool won = false;
};

inline BotTaps RunBot(const std::filesystem::path& folder, const std::string& playTool, const std::string& level) {
    const std::filesystem::path trace = folder / "bot.jsonl";
    const std::string command = "'" + playTool + "' --level '" + level + "' --bot --trace '" + trace.string() + "' --data '" +
                                (folder / "bot-data").string() + "' > /dev/null 2>&1";
    BotTaps taps;
    if (std::system(command.c_str()) != 0) return taps;
    std::ifstream in(trace);
    bool served = false;
    for (std::string line; std::getline(in, line);) {
        auto record = Velm::ParseJson(line);
        if (!record || !record->contains("tap")) continue;
        taps.won = taps.won || (*record)["state"].get<std::string>() == "Ingame_CompleteLevel";
        if (served) continue;
        const auto& tap = (*record)["tap"];
        taps.pixels.push_back(CellPixel(tap[0].get<int>(), tap[1].get<int>()));
        served = true;
        for (const auto& customer : (*record)["customers"]) {
            if (customer.is_null()) continue;
            for (const auto& entry : customer["entries"])
                served = served && entry["current"].get<int>() >= entry["required"].get<int>();
        }
    }
    return taps;
}

// From the home screen at `t`: Play, the first stop and Start on the map, the first-play hints,
// and the bot's taps a second apart (which lets each turn end first), the first of them `idle`
// seconds late (a slower win earns fewer stars). `place` moves each board tap to where another
// layout has that cell. The time after the last tap.
using PlacePoint = std::pair<int, int> (*)(int x, int y);
inline double AppendFirstLevel(std::ostream& s, double t, const BotTaps& taps, PlacePoint place = nullptr, double idle = 0) {
    const auto click = [&](double at, int x, int y) { s << "at " << at << " click " << x << " " << y << "\n"; };
    click(t, 270, 570);
    click(t + 2.4, 192, 600);
    click(t + 2.9, 270, 565);
    // A new player's first level opens with its two hints; a tap on each.
    click(t + 5.9, 270, 200);
    click(t + 6.4, 270, 200);
    t += 7.4 + idle;
    for (const auto& [x, y] : taps.pixels) {
        const auto [px, py] = place ? place(x, y) : std::make_pair(x, y);
        click(t, px, py);
        t += 1.0;
    }
    return t;
}

// Runs the bot on level 1 and writes the script; empty text when the bot did not win. The
// player waits `idle` seconds of the level's time before the first tap.
inline WinScript MakeWinScript(const std::filesystem::path& folder, const std::string& playTool, const std::string& level,
                               double idle = 0) {
    const BotTaps taps = RunBot(folder, playTool, level);
    WinScript script;
    script.taps = static_cast<int>(taps.pixels.size());
    if (!taps.won) return script;
    std::ostringstream s;
    s << "# home, Play, the first stop and Start on the map, level 1 to its win, the end screen, Next\n";
    const double t = AppendFirstLevel(s, 1.6, taps, nullptr, idle);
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
