// The game started headless as a process: wall time from launch to its first picture saved, and
// the most memory it held; the bot playing a shipped level, with the memory that took.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Run {
    double seconds = 0;
    double maxResidentMb = 0;
    bool ok = false;
};

// Runs a command to its end, its output thrown away.
Run Spawn(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
    Run run;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        rusage usage{};
        if (wait4(pid, &status, 0, &usage) == pid) {
            run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
            run.maxResidentMb = static_cast<double>(usage.ru_maxrss) / 1024.0;
        }
    }
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    posix_spawn_file_actions_destroy(&files);
    return run;
}

fs::path Scratch(const std::string& name) {
    const fs::path path = fs::temp_directory_path() / ("quillmoor-bench-" + std::to_string(::getpid()) + "-" + name);
    fs::remove_all(path);
    return path;
}

// The run's time, and the largest resident memory of any run so far.
void Report(benchmark::State& state, const Run& run) {
    if (!run.ok) state.SkipWithError("the command failed");
    state.SetIterationTime(run.seconds);
    double& most = state.counters["max_resident_MB"].value;
    most = std::max(most, run.maxResidentMb);
}

// A fresh player's first start, to the first frame saved as a picture.
void BM_StartUpToFirstPicture(benchmark::State& state) {
    const fs::path data = Scratch("start"), shot = data / "first.png";
    for (auto _ : state) {
        fs::remove_all(data);
        fs::create_directories(data);
        Report(state, Spawn({QUILLMOOR_GAME, "--headless", "--frames", "1", "--screenshot", shot.string(), "--data", data.string()}));
    }
    fs::remove_all(data);
}
BENCHMARK(BM_StartUpToFirstPicture)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// The bot playing a shipped level to its end, start-up included.
void BM_BotLevelWithMemory(benchmark::State& state) {
    const std::string level = QUILLMOOR_RESOURCE_ROOT_DIR "/Levels/Level_" + std::to_string(state.range(0)) + ".json";
    const fs::path data = Scratch("bot");
    for (auto _ : state) {
        fs::remove_all(data);
        Report(state, Spawn({QUILLMOOR_PLAY, "--level", level, "--bot", "--data", data.string()}));
    }
    fs::remove_all(data);
}
BENCHMARK(BM_BotLevelWithMemory)->Arg(1)->Arg(12)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// Ten seconds of the game headless (the first screens), the memory it holds at most.
void BM_GameTenSecondsHeadless(benchmark::State& state) {
    const fs::path data = Scratch("run");
    for (auto _ : state) {
        fs::remove_all(data);
        fs::create_directories(data);
        Report(state, Spawn({QUILLMOOR_GAME, "--headless", "--frames", "600", "--data", data.string()}));
    }
    fs::remove_all(data);
}
BENCHMARK(BM_GameTenSecondsHeadless)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// 3000 headless frames (50 s of game time), most of them in level 1 played from the home screen
// as a player enters it; with state.range(0), the last frame is saved as a picture too.
void BM_HeadlessLevelFrames(benchmark::State& state) {
    const fs::path data = Scratch("level"), script = Scratch("level.events"), shot = Scratch("level.png");
    {
        std::ofstream out(script);
        out << "at 1.6 click 270 570   # Play\n"
               "at 4.1 click 192 600   # the first stop\n"
               "at 4.6 click 270 565   # Start\n";
        if (state.range(0)) out << "at 49.9 screenshot " << shot.string() << "\n";
        // A script ends its run a second after its last command; this one lets --frames end it.
        out << "at 60 quit\n";
    }
    for (auto _ : state) {
        fs::remove_all(data);
        fs::create_directories(data);
        Report(state, Spawn({QUILLMOOR_GAME, "--headless", "--frames", "3000", "--events", script.string(), "--data", data.string()}));
        if (state.range(0) && !fs::exists(shot)) state.SkipWithError("the level's picture was not saved");
        fs::remove(shot);
    }
    fs::remove_all(data);
    fs::remove(script);
}
BENCHMARK(BM_HeadlessLevelFrames)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The taps of the bot's winning play of a shipped level, as window pixels of a 540 x 960 window
// (the level's board is centred, 60 pixels a cell); empty when the bot did not win.
std::vector<std::pair<int, int>> WinningTaps(int level, const fs::path& folder) {
    const std::string file = QUILLMOOR_RESOURCE_ROOT_DIR "/Levels/Level_" + std::to_string(level) + ".json";
    const fs::path trace = folder / ("bot" + std::to_string(level) + ".jsonl");
    std::vector<std::pair<int, int>> taps;
    if (!Spawn({QUILLMOOR_PLAY, "--level", file, "--bot", "--trace", trace.string(), "--data", (folder / "bot").string()}).ok)
        return taps;
    std::ifstream levelFile(file);
    const std::string record((std::istreambuf_iterator<char>(levelFile)), {});
    const auto at = record.find("\"gridWidth\"");
    const int width = at == std::string::npos ? 6 : std::atoi(record.c_str() + record.find(':', at) + 1);
    std::ifstream in(trace);
    for (std::string line; std::getline(in, line);) {
        const auto tap = line.find("\"tap\":[");
        if (tap == std::string::npos) continue;
        int x = 0, y = 0;
        if (std::sscanf(line.c_str() + tap + 7, "%d,%d", &x, &y) != 2) continue;
        taps.push_back({static_cast<int>(std::lround(270 + (x - (width - 1) / 2.0) * 60)),
                        static_cast<int>(std::lround(480 - (1.4 - y) * 60))});
        if (line.find("\"state\":\"Ingame_CompleteLevel\"") != std::string::npos) return taps;
    }
    return {};
}

// The game headless through every screen (each one saved as a picture, so that its pictures are
// read and drawn) and three levels played to their wins, Home and the map again: the most memory
// it held. The goal is 80 MB after such a visit in a window.
void BM_EveryScreenAndThreeLevels(benchmark::State& state) {
    const fs::path folder = Scratch("visit");
    fs::create_directories(folder);
    std::ostringstream script;
    double t = 0;
    const auto shot = [&](double at, const std::string& name) { script << "at " << at << " screenshot " << (folder / (name + ".png")).string() << "\n"; };
    const auto click = [&](double at, int x, int y) { script << "at " << at << " click " << x << " " << y << "\n"; };
    shot(1.5, "home");
    click(1.6, 205, 700), shot(3.0, "daily"), script << "at 3.1 key escape\n";
    click(4.0, 335, 700), shot(5.0, "settings"), click(5.1, 270, 510), shot(5.9, "leaderboard"), click(6.0, 510, 66);
    click(6.5, 270, 800), shot(8.5, "shop"), click(8.6, 510, 66);
    click(10.1, 270, 570), shot(12.5, "map"), click(12.6, 192, 600), shot(13.5, "panel"), click(13.6, 270, 565);
    shot(16.0, "hints"), click(16.5, 270, 200), click(17.0, 270, 200);
    t = 18;
    for (int level = 1; level <= 3; ++level) {
        const auto taps = WinningTaps(level, folder);
        if (taps.empty()) {
            state.SkipWithError("the bot did not win a level");
            return;
        }
        shot(t, "level" + std::to_string(level));
        for (const auto& [x, y] : taps) click(t += 1, x, y);
        shot(t + 3, "end" + std::to_string(level));
        if (level < 3) click(t + 3.5, 340, 645);
        t += 7;
    }
    click(t - 3.5, 200, 645), shot(t, "home-again"), click(t + 1, 270, 570), shot(t + 4, "map-again");
    script << "at " << t + 4.1 << " quit\n";
    const fs::path file = folder / "visit.txt";
    std::ofstream(file) << script.str();
    for (auto _ : state) {
        fs::remove_all(folder / "data");
        Report(state, Spawn({QUILLMOOR_GAME, "--headless", "--data", (folder / "data").string(), "--events", file.string()}));
    }
    fs::remove_all(folder);
}
BENCHMARK(BM_EveryScreenAndThreeLevels)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
