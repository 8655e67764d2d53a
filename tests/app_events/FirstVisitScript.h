#pragma once
// The script of a new player's first visit: the home screen, the daily reward claimed, the music
// turned down in the settings, the map, level 1 won with the bot's taps, and the end screen's
// Home back to the home screen with the new coins. A picture of each screen is saved.

#include <algorithm>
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
    };
    std::string text;
    // In the order they are taken.
    std::vector<Shot> shots;
};

// Where a board cell drawn at a window pixel of the plain 540 × 960 layout is on a notched phone:
// the camera fits the board into the band between the in-game bars, which is the plain picture
// squeezed about the middle.
inline std::pair<int, int> OnNotchedPhone(int x, int y) {
    const auto insets = Velm::UI::SafeArea::NotchedPhone({540, 960});
    const float scale = (960.0f - insets.top - insets.bottom) / 960.0f;
    return {static_cast<int>(std::lround(270 + (x - 270) * scale)), static_cast<int>(std::lround(insets.top + y * scale))};
}

// Where a control at a window pixel of the plain 540 × 960 layout is on the screen the script
// runs on, by what holds it: the middle of the screen, which keeps it in place; the safe area's
// top edge, which moves it down by the notch; the middle of the safe area, which moves it by half
// the difference of the insets; or the daily reward's cards, centred at (270, 540) in the plain
// layout, which shrink with the safe area's height about their centre in it.
struct Placement {
    bool notched = false;

    using Point = std::pair<int, int>;
    Velm::UI::SafeArea::Insets Insets() const {
        return notched ? Velm::UI::SafeArea::NotchedPhone({540, 960}) : Velm::UI::SafeArea::Insets{};
    }
    static Point Round(float x, float y) { return {static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y))}; }
    Point Fixed(int x, int y) const { return {x, y}; }
    Point AtSafeTop(int x, int y) const { return Round(static_cast<float>(x), static_cast<float>(y) + Insets().top); }
    Point InSafeMiddle(int x, int y) const {
        const auto in = Insets();
        return Round(static_cast<float>(x), static_cast<float>(y) + (in.top - in.bottom) / 2);
    }
    Point OnDailyCard(int x, int y) const {
        const auto in = Insets();
        const float scale = std::min(1.0f, (960.0f - in.top - in.bottom) / 960.0f);
        const auto [cx, cy] = InSafeMiddle(270, 540);
        return Round(static_cast<float>(cx) + static_cast<float>(x - 270) * scale, static_cast<float>(cy) + static_cast<float>(y - 540) * scale);
    }
};

inline FirstVisitScript MakeFirstVisitScript(const std::filesystem::path& folder, const std::string& tag, const BotTaps& level,
                                             bool notched) {
    FirstVisitScript script;
    std::ostringstream s;
    const auto at = [&](double t) -> std::ostream& { return s << "at " << t << " "; };
    const auto click = [&](double t, int x, int y, const char* what) { at(t) << "click " << x << " " << y << "   # " << what << "\n"; };
    const auto shot = [&](double t, const std::string& screen) {
        const std::filesystem::path file = folder / (tag + "-" + screen + ".png");
        at(t) << "screenshot " << file.string() << "\n";
        script.shots.push_back({screen, file});
    };
    const auto tap = [&](double t, Placement::Point p, const char* what) { click(t, p.first, p.second, what); };
    const Placement place{notched};
    shot(1.5, "home");
    tap(1.6, place.Fixed(205, 705), "the daily reward");
    tap(2.5, place.OnDailyCard(105, 397), "Claim the first day");
    shot(5.0, "daily");  // the coins have flown
    tap(5.2, place.AtSafeTop(482, 80), "close");
    tap(6.5, place.Fixed(335, 705), "the settings");
    tap(7.6, place.InSafeMiddle(240, 415), "music at about a fifth");
    shot(8.0, "settings");
    tap(8.2, place.InSafeMiddle(480, 220), "close");

    const double t = AppendFirstLevel(s, 9.6, level, notched ? OnNotchedPhone : nullptr);
    shot(11.9, "map");
    shot(t - 0.5, "level");
    // The end screen opens a second after the win; its stars take a second more.
    shot(t + 3.0, "end");
    tap(t + 3.5, place.Fixed(133, 645), "Home");
    shot(t + 7.0, "home-again");
    at(t + 7.1) << "quit\n";
    script.text = s.str();
    return script;
}

}  // namespace QuillmoorTest
