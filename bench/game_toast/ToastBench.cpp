// The toast overlay in steady use: the cost and heap allocations of a frame while three toasts
// are on screen with more waiting behind them, without and with drawing, and the cost of a coin
// gain merging into the visible coin toast.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "engine/core/Engine.h"
#include "engine/render/Graphics.h"
#include "engine/render/Screen.h"
#include "game/ui/toast/ToastOverlay.h"
#include "support/AllocationCounter.h"

using Quillmoor::ToastOptions;
using Quillmoor::ToastOverlay;

namespace {

constexpr double kFrame = 1.0 / 60.0;

// Three toasts that stay, and three more queued behind them, then a second of frames so that
// every card, text and mesh has been built.
void ShowThree(Velm::Engine& engine) {
    Velm::Screen::SetSize(540, 960);
    ToastOptions stay;
    stay.HoldDuration = 1e9f;
    ToastOverlay::Show("Purchase complete", stay);
    ToastOverlay::Show("You were signed out. Sign in again to keep your progress in the cloud.", stay);
    ToastOptions coin = stay;
    coin.MergeKey = "currency.coin";
    coin.MergeWindow = 1e9f;
    ToastOverlay::ShowNumeric(25, [](std::int64_t n) { return "coin +" + std::to_string(n); }, coin);
    for (int i = 0; i < 3; ++i) ToastOverlay::Show("waiting " + std::to_string(i), stay);
    engine.RunFrames(60, kFrame);
}

void Measure(benchmark::State& state, Velm::Engine& engine) {
    const long before = BenchSupport::HeapAllocations();
    std::int64_t frames = 0;
    for (auto _ : state) {
        engine.Step(kFrame);
        ++frames;
    }
    state.counters["allocs_per_frame"] = static_cast<double>(BenchSupport::HeapAllocations() - before) / static_cast<double>(frames);
    state.counters["visible"] = static_cast<double>(ToastOverlay::Instance()->Visible().size());
}

void BM_FrameWithThreeToasts(benchmark::State& state) {
    Velm::Engine engine;
    ShowThree(engine);
    Measure(state, engine);
}
BENCHMARK(BM_FrameWithThreeToasts)->Unit(benchmark::kMicrosecond)->Iterations(3000);

void BM_FrameWithThreeToastsDrawn(benchmark::State& state) {
    Velm::Graphics graphics{Velm::GraphicsOptions{.headless = true}};
    Velm::Engine engine;
    graphics.Attach(engine);
    ShowThree(engine);
    Measure(state, engine);
}
BENCHMARK(BM_FrameWithThreeToastsDrawn)->Unit(benchmark::kMillisecond)->Iterations(600);

// One coin gain merged into the visible coin toast: the sum is formatted, the card refitted and
// the stack reflowed.
void BM_CoinGainMerge(benchmark::State& state) {
    Velm::Engine engine;
    ShowThree(engine);
    ToastOptions coin;
    coin.HoldDuration = 1e9f;
    coin.MergeWindow = 1e9f;
    coin.MergeKey = "currency.coin";
    const ToastOverlay::Format format = [](std::int64_t n) { return "coin +" + std::to_string(n); };
    for (auto _ : state) benchmark::DoNotOptimize(ToastOverlay::ShowNumeric(5, format, coin));
}
BENCHMARK(BM_CoinGainMerge)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
