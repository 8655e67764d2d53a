#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "host/common/InvalidOperationError.h"
#include "host/dispatch/DispatcherDriver.h"
#include "host/dispatch/VelmMainThreadDispatcher.h"
#include "support/StepUntil.h"

using OrvexSDK::DispatcherDriver;
using OrvexSDK::InvalidOperationError;
using OrvexSDK::VelmMainThreadDispatcher;
using namespace std::chrono_literals;

namespace {

// An engine with the dispatcher started on this (the test's main) thread. Whatever a test leaves
// queued is drained before the engine goes, so tests in one process do not see each other's work.
struct DispatcherTest : ::testing::Test {
    Velm::Engine engine;

    void SetUp() override { ASSERT_TRUE(VelmMainThreadDispatcher::InitializeOnMainThread()); }
    void TearDown() override {
        while (VelmMainThreadDispatcher::PendingCount() > 0) engine.Step(1.0 / 60);
    }

    void Frame() { engine.Step(1.0 / 60); }
};

TEST_F(DispatcherTest, NothingToRunIsNoWork) {
    VelmMainThreadDispatcher::Enqueue(nullptr);
    EXPECT_EQ(VelmMainThreadDispatcher::PendingCount(), 0u);
    EXPECT_TRUE(VelmMainThreadDispatcher::TryEnqueueBlocking(nullptr, 0));
    auto fromWorker = std::async(std::launch::async, [] { return VelmMainThreadDispatcher::TryEnqueueBlocking(nullptr, 0); });
    EXPECT_TRUE(fromWorker.get());
    EXPECT_EQ(VelmMainThreadDispatcher::PendingCount(), 0u);
}

TEST_F(DispatcherTest, QueuedWorkRunsInQueueOrderAtTheNextDrainNeverInline) {
    std::vector<std::string> ran;
    VelmMainThreadDispatcher::Enqueue([&] {
        ran.push_back("first");
        // Work queued by work runs in the same drain.
        VelmMainThreadDispatcher::Enqueue([&] { ran.push_back("queued by first"); });
    });
    VelmMainThreadDispatcher::Enqueue([&] { ran.push_back("second"); });
    EXPECT_TRUE(ran.empty());
    Frame();
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second", "queued by first"}));
}

// A main thread holding its frame for a host thread wakes when work arrives, not a nap later.
TEST_F(DispatcherTest, AWaitForWorkEndsWhenAHostThreadQueuesWork) {
    EXPECT_FALSE(VelmMainThreadDispatcher::WaitForWork(5ms)) << "nothing queued: the limit passes";
    bool ran = false;
    auto host = std::async(std::launch::async, [&] {
        std::this_thread::sleep_for(20ms);
        VelmMainThreadDispatcher::Enqueue([&] { ran = true; });
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(VelmMainThreadDispatcher::WaitForWork(10s));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
    host.get();
    EXPECT_FALSE(ran) << "waiting runs nothing";
    VelmMainThreadDispatcher::RunPendingWork();
    EXPECT_TRUE(ran);
}

TEST_F(DispatcherTest, AThrowingItemIsLoggedAndTheRestOfTheFrameStillRuns) {
    Velm::LogCapture log;
    int ran = 0;
    VelmMainThreadDispatcher::Enqueue([] { throw std::runtime_error("payload broken"); });
    VelmMainThreadDispatcher::Enqueue([&] { ++ran; });
    Frame();
    EXPECT_EQ(ran, 1);
    EXPECT_TRUE(log.Contains(Velm::LogLevel::Error, "[OrvexSDK] dispatch error: payload broken"));
}

// Work that queues itself again must not hold the frame for ever: the drain stops after its
// bound and the chain goes on next frame.
TEST_F(DispatcherTest, WorkThatKeepsQueuingItselfIsSpreadOverFrames) {
    int runs = 0;
    std::function<void()> again = [&] {
        ++runs;
        VelmMainThreadDispatcher::Enqueue(again);
    };
    VelmMainThreadDispatcher::Enqueue(again);
    Frame();
    EXPECT_EQ(runs, VelmMainThreadDispatcher::MaxActionsPerDrain);
    Frame();
    EXPECT_EQ(runs, 2 * VelmMainThreadDispatcher::MaxActionsPerDrain);
    again = [&] { ++runs; };  // the last queued copy ends the chain
    // ...here, while `again` and `runs` still exist; the fixture's drain would run it after.
    while (VelmMainThreadDispatcher::PendingCount() > 0) Frame();
}

TEST_F(DispatcherTest, BlockingOnTheMainThreadRunsAtOnceAndPassesItsExceptionUnchanged) {
    bool ran = false;
    EXPECT_TRUE(VelmMainThreadDispatcher::TryEnqueueBlocking([&] { ran = true; }, 0));
    EXPECT_TRUE(ran);
    EXPECT_THROW(VelmMainThreadDispatcher::TryEnqueueBlocking([] { throw std::out_of_range("x"); }, 10000),
                 std::out_of_range);
}

TEST_F(DispatcherTest, BlockingFromAHostThreadRunsOnTheMainThreadAndReturnsItsOutcome) {
    const std::thread::id main = std::this_thread::get_id();
    std::thread::id ranOn;
    auto ok = std::async(std::launch::async, [&] {
        return VelmMainThreadDispatcher::TryEnqueueBlocking([&] { ranOn = std::this_thread::get_id(); }, 10000);
    });
    EXPECT_TRUE(VelmTest::StepUntilReady(engine, ok));
    EXPECT_EQ(ranOn, main);

    auto failed = std::async(std::launch::async, [&]() -> std::string {
        try {
            VelmMainThreadDispatcher::EnqueueBlocking([] { throw std::runtime_error("provider broke"); });
        } catch (const InvalidOperationError& e) {
            try {
                std::rethrow_exception(e.Inner());
            } catch (const std::runtime_error& inner) {
                return std::string(e.what()) + " / " + inner.what();
            }
        }
        return "no error";
    });
    EXPECT_EQ(VelmTest::StepUntilReady(engine, failed), "Velm main-thread dispatch failed. / provider broke");
}

// A main loop suspended for one and a half times the time-out (15 s against 10 s in the app,
// scaled down here): the host thread gets false after the time-out, and when the loop resumes the
// abandoned work is skipped and its record released.
TEST_F(DispatcherTest, APausedMainLoopTimesTheCallerOutAndSkipsTheWorkOnResume) {
    constexpr int timeoutMs = 400;
    Velm::LogCapture log;
    auto token = std::make_shared<int>(0);
    std::atomic<bool> ran{false};
    const auto begin = std::chrono::steady_clock::now();
    auto result = std::async(std::launch::async, [&, token]() mutable {
        std::shared_ptr<int> held = std::move(token);
        return VelmMainThreadDispatcher::TryEnqueueBlocking([&ran, held] { ran = true; }, timeoutMs);
    });
    // Paused: no frames for 1.5 times the time-out.
    ASSERT_EQ(result.wait_for(std::chrono::milliseconds(timeoutMs * 3 / 2)), std::future_status::ready);
    EXPECT_FALSE(result.get());
    EXPECT_GE(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(timeoutMs));
    EXPECT_TRUE(log.Contains(Velm::LogLevel::Warning,
                             "[OrvexSDK] main-thread dispatch timed out after 400ms (the engine main loop is probably "
                             "paused); the queued work is discarded on resume"));
    EXPECT_GT(token.use_count(), 1);  // the queued record still holds the work

    Frame();  // resume
    EXPECT_FALSE(ran);
    EXPECT_EQ(token.use_count(), 1);
}

// The time-out fires while the main thread is already running the work: the caller must not
// report a time-out (the host would believe the data unchanged) but wait for the real outcome.
TEST_F(DispatcherTest, ATimeOutDuringStartedWorkWaitsForItsOutcome) {
    std::atomic<int> value{0};
    auto result = std::async(std::launch::async, [&] {
        return VelmMainThreadDispatcher::TryEnqueueBlocking(
            [&] {
                std::this_thread::sleep_for(300ms);
                value = 7;
            },
            50);
    });
    while (VelmMainThreadDispatcher::PendingCount() == 0) std::this_thread::sleep_for(1ms);
    Frame();  // runs the work, well past the caller's time-out
    EXPECT_TRUE(result.get());
    EXPECT_EQ(value, 7);
}

TEST_F(DispatcherTest, OnlyTheRecordedThreadMayInitialize) {
    Velm::LogCapture log;
    auto other = std::async(std::launch::async, [] {
        const bool accepted = VelmMainThreadDispatcher::InitializeOnMainThread();
        VelmMainThreadDispatcher::EnsureExists();
        return accepted;
    });
    EXPECT_FALSE(other.get());
    EXPECT_TRUE(log.Contains(Velm::LogLevel::Error, "[OrvexSDK] dispatcher initialization requires Velm main thread."));
    EXPECT_TRUE(VelmMainThreadDispatcher::IsMainThread());
    EXPECT_TRUE(VelmMainThreadDispatcher::InitializeOnMainThread());
}

TEST_F(DispatcherTest, TheDriverIsOnePersistentObjectThatSurvivesSceneLoads) {
    ASSERT_TRUE(VelmMainThreadDispatcher::InitializeOnMainThread());
    EXPECT_EQ(engine.FindObjectsOfType<DispatcherDriver>(true).size(), 1u);
    Velm::GameObject* object = Velm::GameObject::Find(DispatcherDriver::ObjectName);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetScene(), &engine.Scenes().PersistentScene());

    engine.Scenes().Register("Next", [](Velm::Scene&) {});
    engine.Scenes().LoadScene("Next");
    Frame();
    int ran = 0;
    VelmMainThreadDispatcher::Enqueue([&] { ++ran; });
    Frame();
    EXPECT_EQ(ran, 1);
}

// Without a live driver nothing can run the work: fire-and-forget work is dropped, blocking work
// refused, until the dispatcher is started again and makes a new driver.
TEST_F(DispatcherTest, ADestroyedDriverDropsWorkUntilStartedAgain) {
    Velm::GameObject::DestroyImmediate(Velm::GameObject::Find(DispatcherDriver::ObjectName));
    EXPECT_FALSE(VelmMainThreadDispatcher::DriverAlive());
    int ran = 0;
    VelmMainThreadDispatcher::Enqueue([&] { ++ran; });
    EXPECT_EQ(VelmMainThreadDispatcher::PendingCount(), 0u);
    auto refused = std::async(std::launch::async, [] {
        try {
            VelmMainThreadDispatcher::TryEnqueueBlocking([] {}, 100);
        } catch (const InvalidOperationError& e) {
            return std::string(e.what());
        }
        return std::string("accepted");
    });
    EXPECT_EQ(refused.get(), "OrvexSDK dispatcher is not initialized on Velm main thread.");

    ASSERT_TRUE(VelmMainThreadDispatcher::InitializeOnMainThread());
    VelmMainThreadDispatcher::Enqueue([&] { ++ran; });
    Frame();
    EXPECT_EQ(ran, 1);
}

// Many host threads at once, each mixing both kinds of dispatch, while the main loop runs.
TEST_F(DispatcherTest, ManyHostThreadsAtOnce) {
    constexpr int threads = 6, perThread = 200;
    int fired = 0, blocked = 0;  // main thread only
    std::vector<std::future<void>> workers;
    for (int t = 0; t < threads; ++t)
        workers.push_back(std::async(std::launch::async, [&] {
            for (int i = 0; i < perThread; ++i) {
                VelmMainThreadDispatcher::Enqueue([&] { ++fired; });
                VelmMainThreadDispatcher::TryEnqueueBlocking([&] { ++blocked; }, 10000);
            }
        }));
    for (auto& w : workers) VelmTest::StepUntilReady(engine, w);
    Frame();
    EXPECT_EQ(fired, threads * perThread);
    EXPECT_EQ(blocked, threads * perThread);
}

}  // namespace
