// The host layer's costs: a fire-and-forget item through the dispatcher's queue and drain, a
// blocking round trip from a host thread to the main loop, and one profile save (validated,
// written with fsync and kept as backup).
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/platform/Prefs.h"
#include "game/progress/PlayerData.h"
#include "game/progress/PlayerDataHandler.h"
#include "game/progress/PlayerDataHost.h"
#include "host/dispatch/VelmMainThreadDispatcher.h"
#include "host/profile/VeskProfile.h"

using OrvexSDK::VelmMainThreadDispatcher;

namespace {

// 1,000 items queued, then one frame drains them.
void BM_EnqueueAndDrain(benchmark::State& state) {
    Velm::Engine engine;
    VelmMainThreadDispatcher::InitializeOnMainThread();
    int ran = 0;
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) VelmMainThreadDispatcher::Enqueue([&ran] { ++ran; });
        engine.Step(1.0 / 60);
    }
    benchmark::DoNotOptimize(ran);
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_EnqueueAndDrain);

// A host thread's blocking call while the main loop steps frames as fast as it can.
void BM_BlockingRoundTrip(benchmark::State& state) {
    Velm::Engine engine;
    VelmMainThreadDispatcher::InitializeOnMainThread();
    // This thread is the recorded main thread and steps frames; a helper thread plays the host.
    std::atomic<long> calls{0};
    std::atomic<bool> hostDone{false};
    const auto iterations = state.max_iterations;
    std::thread host([&] {
        for (long i = 0; i < static_cast<long>(iterations); ++i)
            VelmMainThreadDispatcher::TryEnqueueBlocking([&calls] { ++calls; }, 10000);
        hostDone = true;
    });
    const auto begin = std::chrono::steady_clock::now();
    for (auto _ : state) {
        const long before = calls.load();
        while (calls.load() == before && !hostDone) engine.Step(1.0 / 60);
    }
    host.join();
    state.counters["us_per_call"] =
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - begin).count() /
        static_cast<double>(calls.load() ? calls.load() : 1);
}
BENCHMARK(BM_BlockingRoundTrip)->Iterations(2000)->UseRealTime();

void BM_ProfileSave(benchmark::State& state) {
    const auto folder = std::filesystem::temp_directory_path() / "quillmoor-host-bench";
    std::filesystem::remove_all(folder);
    Velm::Application::SetPersistentDataPath(folder);
    Velm::Prefs::Open(folder / "preferences.db");
    Quillmoor::PlayerDataHost::ConnectCloudProfile(500);
    OrvexSDK::VeskProfile::Bind("bench-player");
    Quillmoor::PlayerData fresh = Quillmoor::PlayerData::CreateFresh(500);
    Quillmoor::PlayerDataHandler::SaveData(fresh, true, false);
    int coins = 0;
    for (auto _ : state) Quillmoor::PlayerDataHandler::UpdateTotalCoin(++coins);
    OrvexSDK::VeskProfile::Unbind();
    Velm::Prefs::Close();
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_ProfileSave)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
