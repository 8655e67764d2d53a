// Steady play of the real game scene: cost and heap allocations of a frame while a level runs
// (timer counting, customers animating, pieces idle), without and with drawing, and the same in
// the whole app with the in-game screen over the board.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "app/scenes/AppScenes.h"
#include "app/scenes/ingame/IngameScene.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/Prefs.h"
#include "engine/render/Graphics.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "game/progress/PlayerData.h"
#include "game/progress/PlayerDataHandler.h"
#include "game/rules/IngameManager.h"
#include "game/screens/ViewManager.h"
#include "support/AllocationCounter.h"

using namespace Quillmoor;

namespace {

constexpr double kFrame = 1.0 / 60.0;

// Play settles once every digit of the clocks has been drawn: the first drawing of a glyph in a
// face loads and keeps it (allocating), every later one draws it from the cache.
constexpr int kSettleFrames = 11 * 60;

// Level 1 as shipped, eleven seconds into play.
void StartLevel(Velm::Engine& engine) {
    Velm::InputSystem::Install(engine);
    RegisterIngameScene(engine.Scenes());
    engine.Scenes().LoadScene(INGAME_SCENE);
    engine.RunFrames(kSettleFrames);
}

// With graphics and everyFrame, every frame is drawn whole; with graphics alone, only the frames
// in which something visible changed and only where it changed, as in the window.
void Measure(benchmark::State& state, Velm::Engine& engine, Velm::Graphics* graphics = nullptr, bool everyFrame = false) {
    const long before = BenchSupport::HeapAllocations();
    const long beforeHere = BenchSupport::HeapAllocationsOnThisThread();
    const std::int64_t drawnBefore = graphics ? graphics->FramesDrawn() : 0;
    std::int64_t frames = 0;
    for (auto _ : state) {
        if (everyFrame) {
            graphics->RequestDraw();
            graphics->GetRenderer().InvalidateAll();
        }
        engine.Step(kFrame);
        ++frames;
    }
    const long all = BenchSupport::HeapAllocations() - before, here = BenchSupport::HeapAllocationsOnThisThread() - beforeHere;
    state.counters["allocs_per_frame"] = static_cast<double>(all) / static_cast<double>(frames);
    // Worker threads: pictures decoding meanwhile.
    state.counters["worker_allocs"] = static_cast<double>(all - here);
    if (graphics) {
        state.counters["drawn_per_frame"] = static_cast<double>(graphics->FramesDrawn() - drawnBefore) / static_cast<double>(frames);
        // Of the last frame, the share of the screen drawn again.
        const Velm::Renderer& r = graphics->GetRenderer();
        state.counters["redrawn_share"] = static_cast<double>(r.PixelsRedrawn()) / (static_cast<double>(r.Width()) * r.Height());
    }
    state.counters["playing"] = IngameManager::Instance &&
                                IngameManager::Instance->IngameState == IngameState::Ingame_Playing;
}

void BM_SteadyPlayFrame(benchmark::State& state) {
    Velm::Engine engine;
    StartLevel(engine);
    Measure(state, engine);
}
BENCHMARK(BM_SteadyPlayFrame)->Unit(benchmark::kMicrosecond)->Iterations(600);

// Every frame drawn in full: the cost of the busiest steady frame and its allocations.
void BM_SteadyPlayFrameDrawn(benchmark::State& state) {
    Velm::Graphics graphics{Velm::GraphicsOptions{.headless = true}};
    Velm::Engine engine;
    graphics.Attach(engine);
    StartLevel(engine);
    Measure(state, engine, &graphics, true);
}
BENCHMARK(BM_SteadyPlayFrameDrawn)->Unit(benchmark::kMillisecond)->Iterations(600);

// As the window runs it: frames without a visible change are not drawn.
void BM_SteadyPlayFrameAsShown(benchmark::State& state) {
    Velm::Graphics graphics{Velm::GraphicsOptions{.headless = true}};
    Velm::Engine engine;
    graphics.Attach(engine);
    StartLevel(engine);
    Measure(state, engine, &graphics);
}
BENCHMARK(BM_SteadyPlayFrameAsShown)->Unit(benchmark::kMillisecond)->Iterations(600);

// The app's own scenes and screens with a player who has seen the hints, in level 1 eleven seconds
// after play began: the in-game screen's timer, stars, coins and booster buttons over the board.
class AppInPlay {
public:
    AppInPlay() {
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        Velm::Log::SetStderrLevel(Velm::LogLevel::Error);
        Velm::Screen::SetSize(540, 960);
        Velm::InputSystem::SetScreenSize(540, 960);
        Velm::Application::SetPersistentDataPath(folder_);
        Velm::Prefs::Open(folder_ / "preferences.db");
        PlayerDataHandler::ResetCache();
        PlayerData record = PlayerData::CreateFresh(500);
        record.WatchedTutorial = 1;
        PlayerDataHandler::SaveData(record, true, false);
    }
    ~AppInPlay() {
        engine.Scenes().UnloadAll();
        Velm::Prefs::Close();
        std::filesystem::remove_all(folder_);
    }
    // False when the level did not come into play with its screen shown.
    bool Start() {
        Velm::InputSystem::Install(engine);
        RegisterAppScenes(engine.Scenes());
        engine.Scenes().LoadScene(INGAME_SCENE);
        engine.Scenes().ProcessPendingLoad();
        const bool playing = engine.RunUntil(
            [] {
                return IngameManager::Instance && IngameManager::Instance->IngameState == IngameState::Ingame_Playing &&
                       ViewManager::Instance && ViewManager::Instance->ActiveViewType() == ViewType::INGAME_VIEW;
            },
            600, kFrame);
        engine.RunFrames(kSettleFrames, kFrame);
        return playing;
    }

    Velm::Engine engine;

private:
    std::filesystem::path folder_ =
        std::filesystem::temp_directory_path() / ("quillmoor-steady-bench-" + std::to_string(::getpid()));
};

// Every frame drawn in full, in the whole app: the frame's cost and its allocations.
void BM_SteadyPlayAppFrameDrawn(benchmark::State& state) {
    Velm::Graphics graphics{Velm::GraphicsOptions{.headless = true}};
    AppInPlay app;
    graphics.Attach(app.engine);
    if (!app.Start()) state.SkipWithError("the level did not come into play");
    Measure(state, app.engine, &graphics, true);
}
BENCHMARK(BM_SteadyPlayAppFrameDrawn)->Unit(benchmark::kMillisecond)->Iterations(600);

// The whole app as the window runs it: only frames with a visible change are drawn.
void BM_SteadyPlayAppFrameAsShown(benchmark::State& state) {
    Velm::Graphics graphics{Velm::GraphicsOptions{.headless = true}};
    AppInPlay app;
    graphics.Attach(app.engine);
    if (!app.Start()) state.SkipWithError("the level did not come into play");
    Measure(state, app.engine, &graphics);
}
BENCHMARK(BM_SteadyPlayAppFrameAsShown)->Unit(benchmark::kMillisecond)->Iterations(600);

}  // namespace

BENCHMARK_MAIN();
