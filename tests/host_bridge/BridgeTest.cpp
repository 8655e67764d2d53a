/*
 * Checks the static OrvexSdkVelm bridge and SnapshotProxy against a scripted host that records the
 * calls it receives and can be told to throw. Calls from the game go straight through to the host,
 * while events and catalogue answers sent from host threads wait for a frame on the main thread,
 * so the tests run frames before they look at results. Snapshot calls go the other way: a host
 * thread waits while the main loop does the work. Bridge state is static and outlives a test, so
 * the fixture resets it on the way in and on the way out.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "host/bridge/OrvexSdkVelm.h"
#include "host/bridge/SdkEvents.h"
#include "host/bridge/SnapshotProxy.h"
#include "host/common/InvalidOperationError.h"
#include "host/dispatch/VelmMainThreadDispatcher.h"
#include "support/ScriptedHost.h"
#include "support/StepUntil.h"
#include "support/TextSnapshotProvider.h"

using namespace OrvexSDK;
using VelmTest::ScriptedHost;
using namespace std::chrono_literals;

namespace {

using TextProvider = VelmTest::TextSnapshotProvider;

struct BridgeTest : ::testing::Test {
    Velm::Engine engine;
    // Replaced each time the factory runs, so a test that still needs the earlier host has to keep
    // its own copy of the pointer first.
    std::shared_ptr<ScriptedHost> host;
    int made = 0;
    std::vector<std::string> events;
    // Kept as a member because removing a handler takes the same reference that was added. Name
    // and payload are joined into one string, so a single list comparison checks events, payloads
    // and order together.
    SdkEventHandlerRef recorder = std::make_shared<SdkEventHandler>(
        [this](const std::string& e, const std::string& p) { events.push_back(e + " " + p); });

    // The reset comes first so that nothing from an earlier test is still attached. The thread
    // that runs this becomes the main thread for the dispatcher, and it has to be known before
    // host threads post work to it.
    void SetUp() override {
        OrvexSdkVelm::ResetForColdStart();
        ASSERT_TRUE(VelmMainThreadDispatcher::InitializeOnMainThread());
        OrvexSdkVelm::SetBridgeFactory([this] {
            ++made;
            host = std::make_shared<ScriptedHost>();
            return host;
        });
        OrvexSdkVelm::AddOnEvent(recorder);
    }
    // The recorder captures this fixture, so it must be removed before the fixture goes. The
    // closing frames let work still queued on the main thread run while the engine and the members
    // exist.
    void TearDown() override {
        OrvexSdkVelm::RemoveOnEvent(recorder);
        OrvexSdkVelm::ResetForColdStart();
        OrvexSdkVelm::SetBridgeFactory(nullptr);
        Frames(2);
    }
    void Frames(int n) { engine.RunFrames(n); }
};

TEST_F(BridgeTest, WithoutABridgeEveryOperationAnswersItsNeutralValue) {
    EXPECT_FALSE(OrvexSdkVelm::InstallBuiltinUi());
    EXPECT_EQ(OrvexSdkVelm::GetUserId(), "");
    EXPECT_EQ(OrvexSdkVelm::GetDisplayName(), "");
    EXPECT_EQ(OrvexSdkVelm::GetCachedRemoteSnapshot(), "{}");
    EXPECT_FALSE(OrvexSdkVelm::CanUsePayments());
    EXPECT_FALSE(OrvexSdkVelm::StartConsumablePurchase("coins_1", "p"));
    EXPECT_FALSE(OrvexSdkVelm::SignOut());
    EXPECT_FALSE(OrvexSdkVelm::RestartApplication());
    OrvexSdkVelm::SaveCloudNow("x");
    // None of the calls above may create a bridge as a side effect; only Initialize runs the
    // factory.
    EXPECT_EQ(made, 0);

    std::vector<std::string> answers;
    OrvexSdkVelm::RequestStoreCatalog([&](const std::string& a) { answers.push_back(a); });
    EXPECT_TRUE(answers.empty());  // never inside the call
    Frames(1);
    EXPECT_EQ(answers, std::vector<std::string>{std::string(OrvexSdkVelm::StoreCatalogNotReadyJson)});
}

// The second call passes a different configuration, so the unchanged call count also shows that it
// is not handed to the host.
TEST_F(BridgeTest, InitializeMakesOneBridgeAndASecondCallTouchesNothing) {
    ASSERT_TRUE(OrvexSdkVelm::Initialize(R"({"app":"quillmoor"})"));
    EXPECT_EQ(host->calls, (std::vector<std::string>{"attachVelm", R"(initialize {"app":"quillmoor"})"}));
    EXPECT_TRUE(OrvexSdkVelm::Initialize("{}"));
    EXPECT_EQ(made, 1);
    EXPECT_EQ(host->calls.size(), 2u);

    // Forwarding; null answers become "".
    EXPECT_EQ(OrvexSdkVelm::GetUserId(), "");
    host->userId = "player-7";
    EXPECT_EQ(OrvexSdkVelm::GetUserId(), "player-7");
    EXPECT_EQ(OrvexSdkVelm::GetLocalizedProductPrice("coins_1"), "");
    // The fallback here is "{}" and not "", so the answer still parses as a JSON object.
    EXPECT_EQ(OrvexSdkVelm::GetCachedRemoteSnapshot(), "{}");
    EXPECT_TRUE(OrvexSdkVelm::StartConsumablePurchase("coins_1", "abc"));
    OrvexSdkVelm::FinishPurchase("tk", false);
    OrvexSdkVelm::TrackEvent("game_home_entered", "{}");
    // Only the last three calls are compared, which leaves out the attach and initialize entries
    // checked earlier.
    EXPECT_EQ(std::vector<std::string>(host->calls.end() - 3, host->calls.end()),
              (std::vector<std::string>{"startConsumablePurchase coins_1 abc", "finishPurchase tk false",
                                        "trackEvent game_home_entered {}"}));

    // An exception from the host must not reach the game: it turns into false, and its text is
    // kept in the log line.
    Velm::LogCapture log;
    host->throwOnRestart = true;
    EXPECT_FALSE(OrvexSdkVelm::RestartApplication());
    EXPECT_TRUE(log.Contains(Velm::LogLevel::Error, "[OrvexSDK] restartApplication failed: no launcher"));
}

TEST_F(BridgeTest, AFailedInitializeReportsOnInitResultAtOnce) {
    Velm::LogCapture log;
    // This replaces the factory from SetUp, so the made counter does not move in this test.
    OrvexSdkVelm::SetBridgeFactory([this] {
        host = std::make_shared<ScriptedHost>();
        host->throwOnInitialize = true;
        return host;
    });
    EXPECT_FALSE(OrvexSdkVelm::Initialize("{}"));
    EXPECT_TRUE(log.Contains(Velm::LogLevel::Error, "[OrvexSDK] init failed: config rejected"));
    // No frame has run since Initialize, so the event was delivered inside the call and not
    // through the queue.
    EXPECT_EQ(events, std::vector<std::string>{R"(OnInitResult {"ok":false,"errorCode":"CONFIG_INVALID"})"});
    EXPECT_FALSE(OrvexSdkVelm::Initialized());

    // The bridge would fail here on the main thread too, so false alone proves little; the log
    // text checked below shows that the wrong thread was the reason.
    auto other = std::async(std::launch::async, [] { return OrvexSdkVelm::Initialize("{}"); });
    EXPECT_FALSE(other.get());
    EXPECT_TRUE(log.Contains(Velm::LogLevel::Error, "[OrvexSDK] Initialize must be called from the Velm main thread."));
}

TEST_F(BridgeTest, CatalogueAnswersCompleteOnceAndOnlyForTheirOwnRequest) {
    ASSERT_TRUE(OrvexSdkVelm::Initialize("{}"));
    std::vector<std::string> answers;
    OrvexSdkVelm::RequestStoreCatalog([&](const std::string& a) { answers.push_back(a); });
    ASSERT_EQ(host->catalogRequests.size(), 1u);
    // A copy of the recorded pair, so it stays usable when a later request makes the list grow.
    const auto [id, callback] = host->catalogRequests[0];
    EXPECT_EQ(id.size(), 32u);

    // An answer with an unknown id is dropped and must not use up the request that is waiting.
    ScriptedHost::OnHostThread([&] { callback->onStoreCatalogResult("someone-else", R"({"httpStatus":200})"); });
    Frames(1);
    EXPECT_TRUE(answers.empty());
    EXPECT_EQ(OrvexSdkVelm::PendingStoreCatalogRequests(), 1u);  // still waiting for its own answer

    // Both answers are sent before a frame runs. The first completes the request, its empty text
    // turned into "{}", and the second finds nothing waiting. Had the second won, the list would
    // hold the status 200 text.
    ScriptedHost::OnHostThread([&] {
        callback->onStoreCatalogResult(id, "");
        callback->onStoreCatalogResult(id, R"({"httpStatus":200})");  // delivered twice
    });
    Frames(1);
    EXPECT_EQ(answers, std::vector<std::string>{"{}"});
    EXPECT_EQ(OrvexSdkVelm::PendingStoreCatalogRequests(), 0u);

    Velm::LogCapture log;
    // A host that throws while taking the request still leaves the caller with one answer on the
    // next frame, and the request is not left pending.
    host->throwOnCatalog = true;
    answers.clear();
    OrvexSdkVelm::RequestStoreCatalog([&](const std::string& a) { answers.push_back(a); });
    EXPECT_TRUE(log.Contains(Velm::LogLevel::Error, "[OrvexSDK] requestStoreCatalog failed: catalogue service down"));
    Frames(1);
    EXPECT_EQ(answers, std::vector<std::string>{std::string(OrvexSdkVelm::StoreCatalogNotReadyJson)});
    EXPECT_EQ(OrvexSdkVelm::PendingStoreCatalogRequests(), 0u);
}

// "Retry" resets the bridge for a cold start: nothing the old host object still sends may reach
// the game, and a catalogue request it never answered still ends once.
TEST_F(BridgeTest, AfterAColdStartResetTheOldBridgeIsNotHeard) {
    ASSERT_TRUE(OrvexSdkVelm::Initialize("{}"));
    std::shared_ptr<ScriptedHost> old = host;
    auto provider = std::make_shared<TextProvider>();
    OrvexSdkVelm::SetSnapshotProvider(provider);
    std::vector<std::string> answers;
    OrvexSdkVelm::RequestStoreCatalog([&](const std::string& a) { answers.push_back(a); });
    // Sent while the old bridge is still current, but no frame runs before the reset. Being queued
    // in time does not save it: the event must be dropped when its turn comes.
    ScriptedHost::OnHostThread([&] { old->listener->onVelmEvent("PurchaseVerified", "{}"); });  // queued before the reset

    OrvexSdkVelm::ResetForColdStart();
    EXPECT_FALSE(OrvexSdkVelm::Initialized());
    ASSERT_TRUE(OrvexSdkVelm::Initialize("{}"));
    EXPECT_EQ(made, 2);
    // Old and new hosts send in the same batch, so the single event seen at the end shows that the
    // sender decides what is heard, not the moment of sending.
    ScriptedHost::OnHostThread([&] {
        old->listener->onVelmEvent("BootstrapReady", "{}");
        old->catalogRequests[0].second->onStoreCatalogResult(old->catalogRequests[0].first, R"({"httpStatus":200})");
        host->listener->onVelmEvent("BootstrapProgress", "{}");
    });
    // The old host may still hold its snapshot object. Using it must throw and leave the provider
    // alone. The call runs on another thread because the main thread has to keep stepping the
    // engine meanwhile.
    auto stale = std::async(std::launch::async, [&]() -> std::string {
        try {
            old->snapshots->applySnapshot("{}");
        } catch (const InvalidOperationError& e) {
            return e.what();
        }
        return "applied";
    });
    EXPECT_EQ(VelmTest::StepUntilReady(engine, stale), "Snapshot provider is no longer attached.");
    Frames(1);
    EXPECT_EQ(events, std::vector<std::string>{"BootstrapProgress {}"});
    // One entry only: the reset ended the request with the not-ready answer, and the old host's
    // late status 200 did not add a second.
    EXPECT_EQ(answers, std::vector<std::string>{std::string(OrvexSdkVelm::StoreCatalogNotReadyJson)});
    EXPECT_TRUE(provider->applied.empty());
}

struct SnapshotProxyTest : BridgeTest {
    std::shared_ptr<TextProvider> provider = std::make_shared<TextProvider>();
    std::shared_ptr<SnapshotProxy> proxy;
    // The base set-up resets the bridge, so it must run before the epoch is read; the proxy is
    // tied to the epoch it is given here.
    void SetUp() override {
        BridgeTest::SetUp();
        proxy = std::make_shared<SnapshotProxy>(provider, OrvexSdkVelm::BridgeEpoch(), 300);
    }
    // Runs a proxy call on a host thread while the main loop runs; the error text, or "ok:" and
    // the result.
    template <typename F>
    std::string FromHost(F call, bool pumpFrames = true) {
        // The async policy forces a real second thread. With a deferred call, get() would run the
        // proxy call on the main thread itself.
        auto result = std::async(std::launch::async, [call]() -> std::string {
            try {
                return "ok:" + call();
            } catch (const std::exception& e) {
                return e.what();
            }
        });
        // Blocking in get() keeps the main thread from running frames, which is how a paused main
        // loop is imitated. The wait ends only because the proxy gives up.
        if (!pumpFrames) return result.get();
        return VelmTest::StepUntilReady(engine, result);
    }
};

TEST_F(SnapshotProxyTest, CallsRunOnTheMainThread) {
    EXPECT_EQ(FromHost([this] { return proxy->buildSnapshot(); }), R"(ok:{"TotalCoins":500})");
    // The call began on a host thread, yet the provider saw the test's own thread.
    EXPECT_EQ(provider->ranOn, std::this_thread::get_id());
    EXPECT_EQ(FromHost([this] { return proxy->migrateSnapshot("{}"); }), "ok:{}!");
    EXPECT_EQ(FromHost([this] { return std::string(proxy->hasPersistableData("{}") ? "yes" : "no"); }), "ok:no");
}

TEST_F(SnapshotProxyTest, GuardedApplyNeedsTheExactLocalText) {
    const std::string current = provider->local;
    std::string oneOff = current;
    // Same length, only the last character differs, so a comparison by length or by prefix would
    // wrongly accept it.
    oneOff.back() = ' ';
    EXPECT_EQ(FromHost([&] { return std::string(proxy->tryApplySnapshot(oneOff, "remote") ? "t" : "f"); }), "ok:f");
    EXPECT_TRUE(provider->applied.empty());
    EXPECT_EQ(FromHost([&] { return std::string(proxy->tryApplySnapshot(current, "remote") ? "t" : "f"); }), "ok:t");
    EXPECT_EQ(provider->applied, std::vector<std::string>{"remote"});
}

TEST_F(SnapshotProxyTest, FailuresComeBackWithTheirMessages) {
    // Whitespace alone counts as an empty snapshot, for building and for migration alike.
    provider->local = "  \n";
    EXPECT_EQ(FromHost([this] { return proxy->buildSnapshot(); }), "Snapshot provider returned an empty snapshot.");
    EXPECT_EQ(FromHost([this] { return proxy->migrateSnapshot("blank"); }), "Snapshot migration returned an empty snapshot.");
    EXPECT_EQ(FromHost([this] {
                  proxy->applySnapshot("boom");
                  return std::string();
              }),
              "Velm main-thread dispatch failed.");
}

// The main loop does not run (the app is in the background): each call gives up after the
// time-out with its own message, and none of the work runs when the loop resumes.
TEST_F(SnapshotProxyTest, EachCallTimesOutWithItsOwnMessageWhileTheMainLoopIsPaused) {
    // The calls return text so that bool and void operations fit in one table. The returned values
    // do not matter here, since each call is expected to end in an exception.
    struct Case {
        std::function<std::string()> call;
        const char* message;
    };
    const Case cases[] = {
        {[this] { return proxy->buildSnapshot(); }, "Velm main-thread snapshot build timed out."},
        {[this] { return proxy->migrateSnapshot("{}"); }, "Velm main-thread snapshot migration timed out."},
        {[this] { return std::to_string(proxy->tryApplySnapshot(provider->local, "x")); }, "Velm guarded snapshot apply timed out."},
        {[this] {
             proxy->applySnapshot("x");
             return std::string();
         },
         "Velm main-thread snapshot apply timed out."},
        {[this] { return std::to_string(proxy->hasPersistableData("{}")); }, "Velm main-thread snapshot data check timed out."},
    };
    for (const Case& c : cases) EXPECT_EQ(FromHost(c.call, false), c.message);
    // A timed-out request may still sit in the queue. This frame gives it the chance to run, and
    // the empty list shows that an abandoned apply does nothing.
    Frames(1);
    EXPECT_TRUE(provider->applied.empty());
}

}  // namespace
