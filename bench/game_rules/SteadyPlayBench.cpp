// Steady play of the real game scene: cost and heap allocations of a frame while a level runs
// (timer counting, customers animating, pieces idle), without and with drawing.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "app/scenes/ingame/IngameScene.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/InputSystem.h"
#include "engine/render/Graphics.h"
#include "engine/render/Renderer.h"
#include "game/rules/IngameManager.h"
#include "support/AllocationCounter.h"

using namespace Quillmoor;

namespace {

constexpr double kFrame = 1.0 / 60.0;

// Level 1 as shipped, a second into play.
void StartLevel(Velm::Engine& engine) {
    Velm::InputSystem::Install(engine);
    RegisterIngameScene(engine.Scenes());
    engine.Scenes().LoadScene(INGAME_SCENE);
    engine.RunFrames(60);
}

// With graphics and everyFrame, every frame is drawn whole; with graphics alone, only the frames
// in which something visible changed and only where it changed, as in the window.
void Measure(benchmark::State& state, Velm::Engine& engine, Velm::Graphics* graphics = nullptr, bool everyFrame = false) {
    const long before = BenchSupport::HeapAllocations();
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
    state.counters["allocs_per_frame"] = static_cast<double>(BenchSupport::HeapAllocations() - before) / static_cast<double>(frames);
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
BENCHMARK(BM_SteadyPlayFrame)->Unit(benchmark::kMicrosecond)->Iterations(3000);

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

}  // namespace

BENCHMARK_MAIN();
