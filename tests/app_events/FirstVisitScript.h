#pragma once
// The script of a new player's first visit: the home screen, the daily reward claimed, the music
// turned down in the settings, the map, level 1 won with the bot's taps, and the end screen's
// Home back to the home screen with the new coins. A picture of each screen is saved.

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/ui/SafeArea.h"
#include "tests/app_events/WinScript.h"

namespace QuillmoorTest {

struct FirstVisitScript {
    struct Shot {
        std::string screen;
        std::filesystem::path file;
        bool followsSafeArea;  // the screen lays itself out inside a notched phone's safe area
    };
    std::string text;
    // In the order they are taken.
    std::vector<Shot> shots;
};

// Where a board cell drawn at a window pixel of the plain 540 × 960 layout is on a notched phone:
// the camera fits the board into the band between the in-game bars, which is the plain picture
// squeezed about the middle. The other screens of the visit keep their controls where they are.
inline std::pair<int, int> OnNotchedPhone(int x, int y) {
    const auto insets = Velm::UI::SafeArea::NotchedPhone({540, 960});
    const float scale = (960.0f - insets.top - insets.bottom) / 960.0f;
    return {static_cast<int>(std::lround(270 + (x - 270) * scale)), static_cast<int>(std::lround(insets.top + y * scale))};
}

inline FirstVisitScript MakeFirstVisitScript(const std::filesystem::path& folder, const std::string& tag, const BotTaps& level,
                                             bool notched) {
    FirstVisitScript script;
    std::ostringstream s;
    const auto at = [&](double t) -> std::ostream& { return s << "at " << t << " "; };
    const auto click = [&](double t, int x, int y, const char* what) { at(t) << "click " << x << " " << y << "   # " << what << "\n"; };
    const auto shot = [&](double t, const std::string& screen, bool followsSafeArea = false) {
        const std::filesystem::path file = folder / (tag + "-" + screen + ".png");
        at(t) << "screenshot " << file.string() << "\n";
        script.shots.push_back({screen, file, followsSafeArea});
    };
    shot(1.5, "home");
    click(1.6, 205, 705, "the daily reward");
    click(2.5, 105, 397, "Claim the first day");
    shot(5.0, "daily");  // the coins have flown
    click(5.2, 482, 80, "close");
    click(6.5, 335, 705, "the settings");
    click(7.6, 240, 415, "music at about a fifth");
    shot(8.0, "settings");
    click(8.2, 480, 220, "close");

    const double t = AppendFirstLevel(s, 9.6, level, notched ? OnNotchedPhone : nullptr);
    shot(11.9, "map", true);
    shot(t - 0.5, "level", true);
    // The end screen opens a second after the win; its stars take a second more. It lies over
    // the board, which follows the safe area.
    shot(t + 3.0, "end", true);
    click(t + 3.5, 133, 645, "Home");
    shot(t + 7.0, "home-again");
    at(t + 7.1) << "quit\n";
    script.text = s.str();
    return script;
}

}  // namespace QuillmoorTest
