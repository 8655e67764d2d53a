// Frame cost of the engine core and allocations in steady play.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Template.h"
#include "support/AllocationCounter.h"

using namespace Velm;

namespace {

struct Idle : Component {
    float t = 0;
    void Update() override { t += Time::DeltaTime(); }
};

// Each pass waits half a second of game time, 30 frames at 1/60 s, and then one frame more, so in
// most frames a waiter is only checked and not resumed.
struct Waiter : Component {
    void Start() override { StartSequence(Loop()); }
    Sequence Loop() {
        for (;;) {
            co_await Wait::Seconds(0.5);
            co_await Wait::NextFrame();
        }
    }
};

void Populate(int idle, int waiting) {
    for (int i = 0; i < idle; ++i) GameObject::Create("idle").AddComponent<Idle>();
    for (int i = 0; i < waiting; ++i) GameObject::Create("waiter").AddComponent<Waiter>();
}

// One frame with 1000 updating components and 200 sequences waiting on game time.
void BM_FrameIdleComponentsAndWaitingSequences(benchmark::State& state) {
    Engine engine;
    Populate(1000, 200);
    // Starts the components and takes the sequences through several waits before the heap count is
    // read, so one-time start-up allocations stay out of allocs_per_frame.
    engine.RunFrames(120);
    long before = BenchSupport::HeapAllocations();
    std::int64_t frames = 0;
    for (auto _ : state) {
        engine.Step(1.0 / 60);
        ++frames;
    }
    state.counters["allocs_per_frame"] = static_cast<double>(BenchSupport::HeapAllocations() - before) / static_cast<double>(frames);
}
BENCHMARK(BM_FrameIdleComponentsAndWaitingSequences)->Unit(benchmark::kMicrosecond);

// Engine start and a scene of 500 objects built from a template.
void BM_StartUpWithScene(benchmark::State& state) {
    // Built once, outside the timed loop. Each instance is a root with an Icon child, both with an
    // Idle, so 500 instances make 1000 updating components.
    Template piece("Piece", [](GameObject& root) {
        root.AddComponent<Idle>();
        GameObject::Create("Icon", &root.transform()).AddComponent<Idle>();
    });
    for (auto _ : state) {
        // Constructed and destroyed within each pass, so the timing includes teardown as well as
        // start.
        Engine engine;
        engine.Scenes().Register("Board", [&](Scene&) {
            for (int i = 0; i < 500; ++i) piece.Instantiate();
        });
        engine.Scenes().LoadScene("Board");
        // LoadScene only requests the load; the scene is built at the end of this frame, so
        // without the step no piece would exist.
        engine.Step(1.0 / 60);
        benchmark::DoNotOptimize(engine.Scenes().ActiveScene().RootObjects().size());
    }
}
BENCHMARK(BM_StartUpWithScene)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
