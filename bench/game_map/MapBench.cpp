// The level map of the "Level" scene with 100 levels: building it, a frame at rest and a frame of
// a drag, with their heap allocations and the frames actually drawn.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/scenes/AppScenes.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInput.h"
#include "engine/platform/Prefs.h"
#include "engine/render/Graphics.h"
#include "game/progress/PlayerData.h"
#include "game/progress/PlayerDataHandler.h"
#include "game/screens/map/MapManager.h"
#include "support/AllocationCounter.h"

using namespace Quillmoor;
namespace fs = std::filesystem;

namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr int kLevels = 100;

// A resource root like the build's with 100 levels, and a player on level 50.
struct MapWorld {
    fs::path folder = fs::temp_directory_path() / ("quillmoor-map-bench-" + std::to_string(::getpid()));

    MapWorld() {
        Velm::Log::SetStderrLevel(Velm::LogLevel::Error);
        const fs::path real = QUILLMOOR_RESOURCE_ROOT_DIR;
        fs::remove_all(folder);
        fs::create_directories(folder / "root" / "Levels");
        for (const auto& entry : fs::directory_iterator(real))
            if (entry.path().filename() != "Levels") fs::create_directory_symlink(entry.path(), folder / "root" / entry.path().filename());
        for (int level = 1; level <= kLevels; ++level)
            fs::copy_file(real / "Levels" / "Level_1.json", folder / "root" / "Levels" / ("Level_" + std::to_string(level) + ".json"));
        Velm::Prefs::Open(folder / "preferences.db");
        PlayerDataHandler::ResetCache();
        PlayerData record = PlayerData::CreateFresh(500);
        record.CurrentLevel = 50;
        PlayerDataHandler::SaveData(record, true, false);
    }
    ~MapWorld() {
        Velm::Prefs::Close();
        fs::remove_all(folder);
    }

    void Start(Velm::Engine& engine) {
        engine.GetResources().SetRoot(folder / "root");
        Velm::InputSystem::Install(engine);
        RegisterAppScenes(engine.Scenes());
        engine.Scenes().LoadScene(LEVEL_SCENE);
        engine.Scenes().ProcessPendingLoad();
    }
};

void Count(benchmark::State& state, long allocationsBefore, std::int64_t frames, Velm::Graphics* graphics, std::int64_t drawnBefore) {
    state.counters["allocs_per_frame"] =
        static_cast<double>(BenchSupport::HeapAllocations() - allocationsBefore) / static_cast<double>(frames);
    if (graphics)
        state.counters["drawn_per_frame"] = static_cast<double>(graphics->FramesDrawn() - drawnBefore) / static_cast<double>(frames);
    state.counters["stops"] = MapManager::Instance ? static_cast<double>(MapManager::Instance->levelItems.size()) : 0;
}

// Loading the scene and its first frame, in which the map is built.
void BM_MapBuild(benchmark::State& state) {
    MapWorld world;
    for (auto _ : state) {
        Velm::Engine engine;
        world.Start(engine);
        engine.Step(kFrame);
        benchmark::DoNotOptimize(MapManager::Instance);
        state.PauseTiming();
        state.counters["stops"] = static_cast<double>(MapManager::Instance->levelItems.size());
        engine.Scenes().UnloadAll();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MapBuild)->Unit(benchmark::kMillisecond)->Iterations(20);

// The map resting on the player's level, as the window runs it: nothing moves, nothing is drawn.
void BM_MapAtRest(benchmark::State& state) {
    MapWorld world;
    Velm::Graphics graphics{Velm::GraphicsOptions{.headless = true}};
    Velm::Engine engine;
    graphics.Attach(engine);
    world.Start(engine);
    engine.RunFrames(180, kFrame);
    const long before = BenchSupport::HeapAllocations();
    const std::int64_t drawn = graphics.FramesDrawn();
    std::int64_t frames = 0;
    for (auto _ : state) {
        engine.Step(kFrame);
        ++frames;
    }
    Count(state, before, frames, &graphics, drawn);
}
BENCHMARK(BM_MapAtRest)->Unit(benchmark::kMicrosecond)->Iterations(3000);

// A finger dragging up and down without letting go, every frame drawn.
void BM_MapDragDrawn(benchmark::State& state) {
    MapWorld world;
    Velm::Graphics graphics{Velm::GraphicsOptions{.headless = true}};
    Velm::Engine engine;
    graphics.Attach(engine);
    world.Start(engine);
    engine.RunFrames(180, kFrame);
    Velm::ScriptedInput& pointer = Velm::InputSystem::Get().Scripted();
    Velm::Vector2 at{8, 300};
    pointer.Press(at);
    engine.Step(kFrame);
    float step = 12;
    // Warm up the text and picture caches of the stops the drag brings into view.
    for (int i = 0; i < 120; ++i) {
        if (at.y > 700 || at.y < 200) step = -step;
        at.y += step;
        pointer.Move(at);
        engine.Step(kFrame);
    }
    const long before = BenchSupport::HeapAllocations();
    const std::int64_t drawn = graphics.FramesDrawn();
    std::int64_t frames = 0;
    for (auto _ : state) {
        if (at.y > 700 || at.y < 200) step = -step;
        at.y += step;
        pointer.Move(at);
        engine.Step(kFrame);
        ++frames;
    }
    Count(state, before, frames, &graphics, drawn);
    state.counters["dragging"] = MapManager::Instance && MapManager::Instance->dragging;
}
BENCHMARK(BM_MapDragDrawn)->Unit(benchmark::kMillisecond)->Iterations(600);

}  // namespace

BENCHMARK_MAIN();
