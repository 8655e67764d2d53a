// The game started in a real window under Xvfb, as a player starts it, with a script that goes
// from the home screen through the map to level 1. From the timestamps of its log lines:
//   first_frame_ms  launch to the first frame drawn
//   home_ms         launch to the home screen shown (the first screen that takes a tap)
//   map_ms          the map's scene change: "Loading" loaded to the map shown
//   level_ms        the level's scene change: "Loading" loaded to the in-game screen shown
//   playable_ms     launch to the first playable level for a player who taps at once: home_ms,
//                   the two buttons' 0.25 s before their scene change, map_ms and level_ms; this
//                   is the manual time
// The scene changes include the loading screen's bar, 48 steps of at least a frame each.
//
// Needs Xvfb (scripts/setup.sh installs it). The log lines carry the wall clock to the
// millisecond; the launch is read from the same clock just before the shell that starts the game.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::system_clock;

// The buttons of the home screen and the map wait this long before their scene change.
constexpr double kButtonDelayMs = 250;

fs::path Scratch(const std::string& name) {
    const fs::path path = fs::temp_directory_path() / ("quillmoor-bench-" + std::to_string(::getpid()) + "-" + name);
    fs::remove_all(path);
    fs::create_directories(path);
    return path;
}

// One Xvfb for the whole run, ended with the program.
class VirtualScreen {
public:
    VirtualScreen() : folder_(Scratch("xvfb")) {
        const fs::path display = folder_ / "display", pid = folder_ / "pid";
        const std::string command = "Xvfb -displayfd 3 -screen 0 540x960x24 -nolisten tcp 3>'" + display.string() +
                                    "' >/dev/null 2>&1 & echo $! > '" + pid.string() + "'";
        if (std::system(command.c_str()) != 0) return;
        std::ifstream(pid) >> pid_;
        for (int i = 0; i < 200 && display_.empty(); ++i) {
            std::ifstream in(display);
            std::string number;
            if (in >> number && in.peek() == '\n') display_ = ":" + number;
            if (display_.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    ~VirtualScreen() {
        if (pid_ > 0) ::kill(pid_, SIGTERM);
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }
    // Empty when Xvfb did not start.
    const std::string& Display() const { return display_; }

private:
    fs::path folder_;
    pid_t pid_ = 0;
    std::string display_;
};

// The log line's wall-clock time ("2026-12-24 00:19:51.032 [info] ...") as milliseconds since the
// epoch, read in local time as the log writes it.
std::optional<double> LineTime(const std::string& line) {
    std::tm t{};
    int millis = 0;
    if (std::sscanf(line.c_str(), "%d-%d-%d %d:%d:%d.%d", &t.tm_year, &t.tm_mon, &t.tm_mday, &t.tm_hour, &t.tm_min, &t.tm_sec, &millis) != 7)
        return std::nullopt;
    t.tm_year -= 1900;
    t.tm_mon -= 1;
    t.tm_isdst = -1;
    const std::time_t seconds = std::mktime(&t);
    if (seconds == static_cast<std::time_t>(-1)) return std::nullopt;
    return static_cast<double>(seconds) * 1000.0 + millis;
}

struct Log {
    std::vector<std::string> lines;
    // The time of the first line at or after line `from` that contains `text`; its index in `at`.
    std::optional<double> Find(const std::string& text, std::size_t from = 0, std::size_t* at = nullptr) const {
        for (std::size_t i = from; i < lines.size(); ++i)
            if (lines[i].find(text) != std::string::npos) {
                if (at) *at = i;
                return LineTime(lines[i]);
            }
        return std::nullopt;
    }
};

void BM_WindowStartUpToFirstLevel(benchmark::State& state) {
    static const VirtualScreen screen;
    if (screen.Display().empty()) {
        state.SkipWithError("Xvfb did not start");
        return;
    }
    const fs::path folder = Scratch("window");
    const fs::path script = folder / "script.txt", log = folder / "game.log";
    // Play on the home screen, the first stop on the map, Start on its panel.
    std::ofstream(script) << "at 1.6 click 270 570\nat 4 click 192 600\nat 4.5 click 270 565\nat 8 quit\n";
    for (auto _ : state) {
        const fs::path data = folder / "data";
        fs::remove_all(data);
        const std::string command = "SDL_VIDEODRIVER=x11 DISPLAY=" + screen.Display() + " '" QUILLMOOR_GAME "' --data '" + data.string() +
                                    "' --cloud '" + (folder / "cloud").string() + "' --events '" + script.string() + "' > '" +
                                    log.string() + "' 2>&1";
        const double launch = std::chrono::duration<double, std::milli>(Clock::now().time_since_epoch()).count();
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("the game failed; see its log");
            break;
        }
        Log lines;
        std::ifstream in(log);
        for (std::string line; std::getline(in, line);) lines.lines.push_back(line);
        std::size_t home = 0, map = 0;
        const auto drawn = lines.Find("first frame drawn");
        const auto homeShown = lines.Find("view HOME_VIEW shown", 0, &home);
        const auto mapLoading = lines.Find("scene Loading loaded", home, &map);
        const auto mapShown = lines.Find("view LEVEL_VIEW shown", map);
        std::size_t level = 0;
        const auto levelLoading = lines.Find("scene Loading loaded", map + 1, &level);
        const auto levelShown = lines.Find("view INGAME_VIEW shown", level);
        if (!drawn || !homeShown || !mapLoading || !mapShown || !levelLoading || !levelShown) {
            state.SkipWithError("the log lacks a step on the way to the level");
            break;
        }
        const double mapMs = *mapShown - *mapLoading, levelMs = *levelShown - *levelLoading;
        const double playable = (*homeShown - launch) + 2 * kButtonDelayMs + mapMs + levelMs;
        state.counters["first_frame_ms"] = *drawn - launch;
        state.counters["home_ms"] = *homeShown - launch;
        state.counters["map_ms"] = mapMs;
        state.counters["level_ms"] = levelMs;
        state.counters["playable_ms"] = playable;
        state.SetIterationTime(playable / 1000.0);
    }
    fs::remove_all(folder);
}
BENCHMARK(BM_WindowStartUpToFirstLevel)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
