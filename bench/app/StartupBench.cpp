// The game started headless as a process: wall time from launch to its first picture saved, and
// the most memory it held; the bot playing a shipped level, with the memory that took.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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

}  // namespace

BENCHMARK_MAIN();
