// What a host call costs through the JNI adapter (attach check, local frame, UTF-16 text, the Java
// call) next to the same call on the desktop host, and what one host event costs from the host's
// call to the game's handler on the main thread.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "host/bridge/OrvexSdkVelm.h"
#include "host/dispatch/VelmMainThreadDispatcher.h"
#include "host/jni/JavaVm.h"
#include "host/jni/JniHost.h"
#include "host/sim/SimHost.h"

using namespace OrvexSDK;

namespace {

enum HostKind { Desktop = 0, Java = 1 };

std::shared_ptr<OrvexSdkVelmBridge> MakeHost(HostKind kind) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "quillmoor-jni-bench";
    if (kind == Desktop) {
        SimHostOptions options;
        options.folder = folder;
        options.playerId = "bench";
        return std::make_shared<SimHost>(options);
    }
    std::string error;
    if (!JavaVm::Start(QUILLMOOR_JNI_CLASSPATH, {"-Xmx128m"}, &error)) {
        std::fprintf(stderr, "no Java VM: %s\n", error.c_str());
        return nullptr;
    }
    return std::make_shared<JniHost>();
}

struct Bridge {
    Velm::Engine engine;
    bool ok = false;
    explicit Bridge(HostKind kind) {
        VelmMainThreadDispatcher::InitializeOnMainThread();
        OrvexSdkVelm::SetBridgeFactory([kind] { return MakeHost(kind); });
        ok = OrvexSdkVelm::Initialize("{}");
    }
    ~Bridge() {
        OrvexSdkVelm::ResetForColdStart();
        OrvexSdkVelm::SetBridgeFactory(nullptr);
        engine.RunFrames(2);
    }
};

// A call with a boolean answer and one with a string argument.
void BM_HostCall(benchmark::State& state) {
    Bridge bridge(static_cast<HostKind>(state.range(0)));
    if (!bridge.ok) return state.SkipWithError("no host");
    for (auto _ : state) {
        benchmark::DoNotOptimize(OrvexSdkVelm::IsSignedIn());
        OrvexSdkVelm::MarkCloudDirty("player_change");
    }
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_HostCall)->Arg(Desktop)->Arg(Java);

// 1,000 host events (the host answers "requestBootstrapExit" with an event from the calling
// thread), then the frame that hands them to the game's handler.
void BM_HostEventToHandler(benchmark::State& state) {
    Bridge bridge(static_cast<HostKind>(state.range(0)));
    if (!bridge.ok) return state.SkipWithError("no host");
    long seen = 0;
    auto handler = std::make_shared<SdkEventHandler>([&](const std::string&, const std::string&) { ++seen; });
    OrvexSdkVelm::AddOnEvent(handler);
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) OrvexSdkVelm::RequestBootstrapExit("bench");
        bridge.engine.Step(1.0 / 60);
    }
    OrvexSdkVelm::RemoveOnEvent(handler);
    if (seen != static_cast<long>(state.iterations()) * 1000) state.SkipWithError("events lost");
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_HostEventToHandler)->Arg(Desktop)->Arg(Java);

}  // namespace

BENCHMARK_MAIN();
