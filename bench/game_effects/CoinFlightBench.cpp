// Coin flights over toasts: the cost and heap allocations of a frame with thirty coins in flight
// and three toasts on screen once the pools are warm, without and with drawing; and, apart, the
// frames in which the coins land (each credits its share, saves the record and counts the coin
// toast on); and the landing sounds of a payout, a burst of one clip.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "app/templates/sound/SoundManagerTemplate.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/Graphics.h"
#include "engine/render/Screen.h"
#include "game/audio/SoundManager.h"
#include "game/effects/CoinEffectController.h"
#include "game/effects/CoinFlightManager.h"
#include "game/progress/CoinManager.h"
#include "game/ui/toast/ToastOverlay.h"
#include "support/AllocationCounter.h"
#include "tests/support/CoinFlightLayer.h"

using namespace Quillmoor;

namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr Velm::Vector2 kPayoutPoint{270, 300};  // screen pixels, over the board
// A payout's first coin lands after about 28 frames; restarting every 20 keeps all thirty in the air.
constexpr int kFramesInFlight = 20;

struct World {
    CoinFlightManager* flights = nullptr;

    explicit World(Velm::Engine& engine) {
        Velm::Screen::SetSize(540, 960);
        Velm::GameObject::Create("Services").AddComponent<CoinManager>();
        flights = &VelmTest::MakeCoinFlightLayer();

        // Three toasts that stay, one of them the coin toast the landings count on.
        ToastOptions stay;
        stay.HoldDuration = 1e9f;
        ToastOverlay::Show("Purchase complete", stay);
        ToastOverlay::Show("You were signed out. Sign in again to keep your progress in the cloud.", stay);
        ToastOptions coin = CoinManager::CoinToastOptions();
        coin.HoldDuration = 1e9f;
        coin.MergeWindow = 1e9f;
        ToastOverlay::ShowNumeric(25, CoinManager::FormatCoinGain, coin);

        // Warm the pools: one payout of thirty flights flown to its end.
        flights->CreateCoinEffectAt(kPayoutPoint, 60);
        engine.RunFrames(90, kFrame);
    }

    void Launch() { flights->CreateCoinEffectAt(kPayoutPoint, 60); }
    // Coins still in the air are credited while the coin manager is there.
    ~World() { flights->FinishAll(); }
};

void FramesInFlight(benchmark::State& state, Velm::Engine& engine) {
    World world(engine);
    // The first frame after a payout starts is counted apart: drawn, it collects the coins just
    // shown.
    long allocations = 0, firstFrameAllocations = 0;
    std::int64_t frames = 0, payouts = 0;
    int inFlight = kFramesInFlight;
    for (auto _ : state) {
        if (inFlight == kFramesInFlight) {
            state.PauseTiming();
            world.flights->FinishAll();
            world.Launch();
            inFlight = 0;
            state.ResumeTiming();
        }
        const long before = BenchSupport::HeapAllocations();
        engine.Step(kFrame);
        const long made = BenchSupport::HeapAllocations() - before;
        if (inFlight == 0) {
            firstFrameAllocations += made;
            ++payouts;
        } else {
            allocations += made;
            ++frames;
        }
        ++inFlight;
    }
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
    state.counters["allocs_first_frame"] = static_cast<double>(firstFrameAllocations) / static_cast<double>(payouts);
    state.counters["flights"] = world.flights->FlightsUnderWay();
    state.counters["toasts"] = static_cast<double>(ToastOverlay::Instance()->Visible().size());
    state.counters["pool"] = static_cast<double>(world.flights->listCoinEffect.Size());
}

void BM_FrameWithThirtyCoinsAndThreeToasts(benchmark::State& state) {
    Velm::Engine engine;
    FramesInFlight(state, engine);
}
BENCHMARK(BM_FrameWithThirtyCoinsAndThreeToasts)->Unit(benchmark::kMicrosecond)->Iterations(3000);

void BM_FrameWithThirtyCoinsAndThreeToastsDrawn(benchmark::State& state) {
    Velm::Graphics graphics{Velm::GraphicsOptions{.headless = true}};
    Velm::Engine engine;
    graphics.Attach(engine);
    FramesInFlight(state, engine);
}
BENCHMARK(BM_FrameWithThirtyCoinsAndThreeToastsDrawn)->Unit(benchmark::kMillisecond)->Iterations(600);

// The frames of a payout in which its thirty coins land, per landed coin.
void BM_CoinLandings(benchmark::State& state) {
    Velm::Engine engine;
    World world(engine);
    long allocations = 0;
    std::int64_t landed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        world.Launch();
        engine.RunFrames(26, kFrame);  // up to just before the first landing
        state.ResumeTiming();
        const long before = BenchSupport::HeapAllocations();
        while (world.flights->FlightsUnderWay() > 0) engine.Step(kFrame);
        allocations += BenchSupport::HeapAllocations() - before;
        landed += 30;
    }
    state.counters["allocs_per_landing"] = static_cast<double>(allocations) / static_cast<double>(landed);
    state.SetItemsProcessed(landed);
}
BENCHMARK(BM_CoinLandings)->Unit(benchmark::kMillisecond)->Iterations(50);

// Thirty landing sounds started within a frame, frame after frame, on the silent mixer: the clip
// keeps to its share of the effect channels and no play allocates.
void BM_LandingSoundBursts(benchmark::State& state) {
    Velm::AudioSystem::Open(Velm::AudioBackend::Silent);
    Velm::Engine engine;
    SoundManager& sound = AddSoundManager(Velm::GameObject::Create("Sound"));
    engine.RunFrames(2, kFrame);
    long allocations = 0;
    std::int64_t plays = 0;
    for (auto _ : state) {
        const long before = BenchSupport::HeapAllocations();
        for (int i = 0; i < CoinFlightManager::MAX_FLIGHTS; ++i) sound.PlaySound(sound.CollectCoin());
        allocations += BenchSupport::HeapAllocations() - before;
        plays += CoinFlightManager::MAX_FLIGHTS;
        state.PauseTiming();
        engine.Step(kFrame);
        state.ResumeTiming();
    }
    state.counters["allocs_per_play"] = static_cast<double>(allocations) / static_cast<double>(plays);
    state.counters["channels"] = Velm::AudioSystem::PlayingChannelCount();
    state.counters["started"] = sound.soundSource->ClipsStarted();
    state.SetItemsProcessed(plays);
    Velm::GameObject::DestroyImmediate(&sound.gameObject());
    Velm::AudioSystem::Close();
}
BENCHMARK(BM_LandingSoundBursts)->Unit(benchmark::kMicrosecond)->Iterations(300);

}  // namespace

BENCHMARK_MAIN();
