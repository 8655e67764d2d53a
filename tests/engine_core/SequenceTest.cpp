/*
 * Pins down when coroutine sequences start, wake and end, measured in engine frames. A test puts a
 * Host component on a new object, hands coroutines to StartSequence and steps the engine, then
 * checks the Host's log of text@frame entries or counters the coroutines change. The Engine is
 * declared first, since Host::Frame reads the clock of the current engine. Coroutine lambdas are
 * kept in named locals, because their captures live in the closure object and not in the
 * coroutine's own frame.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

using namespace Velm;

namespace {

constexpr double kFrame = 1.0 / 60;

struct Host : Component {
    std::vector<std::string> log;
    std::int64_t Frame() const { return Engine::Current().GetClock().FrameCount(); }
    // The frame number is part of the text, so one comparison of the log checks both order and
    // timing.
    void Mark(const std::string& what) { log.push_back(what + "@" + std::to_string(Frame())); }
    void Update() override { log.push_back("Update@" + std::to_string(Frame())); }
    void LateUpdate() override { log.push_back("Late@" + std::to_string(Frame())); }
};

// Everything up to the co_await runs inside StartSequence, so even a wait of 0 puts the two marks
// on different frames. The Host is held by reference across the wait and must still exist when the
// sequence resumes.
Sequence WaitSecondsThenMark(Host& h, double seconds) {
    h.Mark("begin");
    co_await Wait::Seconds(seconds);
    h.Mark("end");
}

TEST(Sequence, FirstStepRunsAtOnceAndWakesAfterUpdatesBeforeLateUpdates) {
    Engine engine;
    auto& host = GameObject::Create("h").AddComponent<Host>();
    engine.Step(kFrame);  // frame 1
    host.log.clear();
    host.StartSequence(WaitSecondsThenMark(host, 0));
    EXPECT_EQ(host.log, (std::vector<std::string>{"begin@1"}));
    engine.Step(kFrame);
    EXPECT_EQ(host.log, (std::vector<std::string>{"begin@1", "Update@2", "end@2", "Late@2"}));
}

// Waits measured in frames at a fixed 60 fps: the sequence wakes on the first frame on which the
// time has passed, never on the frame the wait began.
TEST(Sequence, GameSecondsWakeOnTheFirstFrameTheyHavePassed) {
    struct Case {
        double seconds;
        int framesLater;
    };
    // At 1/60 s a frame, 0.15 s is 9 frames, and 0.02 s falls between one frame and two, so it
    // wakes on the second. Waits of 0 and 0.01 s are both over by the next frame, the earliest on
    // which a wait can end.
    for (const Case c : {Case{0.15, 9}, Case{1.0, 60}, Case{0.0, 1}, Case{0.01, 1}, Case{0.02, 2}}) {
        Engine engine;
        auto& host = GameObject::Create("h").AddComponent<Host>();
        engine.RunFrames(3);
        bool done = false;
        auto seq = [&]() -> Sequence {
            co_await Wait::Seconds(c.seconds);
            done = true;
        };
        host.StartSequence(seq());
        int frames = 0;
        // The cap makes a wait that never ends fail with a count of 1000 instead of hanging the
        // test.
        while (!done && frames < 1000) {
            engine.Step(kFrame);
            ++frames;
        }
        EXPECT_EQ(frames, c.framesLater) << c.seconds << " s";
    }
}

TEST(Sequence, ScaledAndRealTimeWaits) {
    Engine engine;
    auto& host = GameObject::Create("h").AddComponent<Host>();
    // At half scale a frame adds 1/120 s of game time, so 0.5 s takes 60 frames, while the
    // unscaled 0.5 s takes 30. The 70 frames run below cover both.
    engine.GetClock().SetTimeScale(0.5f);
    int gameDone = -1, realDone = -1;
    auto game = [&]() -> Sequence {
        co_await Wait::Seconds(0.5);
        gameDone = static_cast<int>(host.Frame());
    };
    auto real = [&]() -> Sequence {
        co_await Wait::RealSeconds(0.5);
        realDone = static_cast<int>(host.Frame());
    };
    host.StartSequence(game());
    host.StartSequence(real());
    engine.RunFrames(70);
    EXPECT_EQ(realDone, 30);
    EXPECT_EQ(gameDone, 60);
}

Sequence Child(Host& h) {
    h.Mark("child-begin");
    co_await Wait::NextFrame();
    h.Mark("child-end");
}

Sequence Parent(Host& h) {
    h.Mark("parent-begin");
    // The parent resumes within the frame on which the child ends, so child-end, parent-after and
    // the second child-begin all carry frame 1.
    co_await Child(h);
    h.Mark("parent-after");
    co_await Child(h);
    h.Mark("parent-end");
}

TEST(Sequence, AwaitedChildRunsAtOnceAndParentResumesWhenItEnds) {
    Engine engine;
    auto& host = GameObject::Create("h").AddComponent<Host>();
    host.SetEnabled(false);  // keep Update lines out of the log; sequences still run
    host.StartSequence(Parent(host));
    engine.RunFrames(3);
    EXPECT_EQ(host.log, (std::vector<std::string>{"parent-begin@0", "child-begin@0", "child-end@1",
                                                  "parent-after@1", "child-begin@1", "child-end@2",
                                                  "parent-end@2"}));
    EXPECT_EQ(engine.RunningSequenceCount(), 0u);
}

TEST(Sequence, ConditionAndOtherSequenceWaits) {
    Engine engine;
    auto& host = GameObject::Create("h").AddComponent<Host>();
    host.SetEnabled(false);
    bool flag = false;
    auto cond = [&]() -> Sequence {
        co_await Wait::Until([&] { return flag; });
        host.Mark("flag");
    };
    // 0.05 s is 3 frames, so this ends on frame 3 and the waiter follows on the same frame. The
    // flag changes between frames 5 and 6, so the condition is first seen true on frame 6.
    SequenceHandle first = host.StartSequence(WaitSecondsThenMark(host, 0.05));
    auto waiter = [&]() -> Sequence {
        co_await first;
        host.Mark("after-first");
    };
    host.StartSequence(cond());
    host.StartSequence(waiter());
    engine.RunFrames(5);
    flag = true;
    engine.RunFrames(1);
    EXPECT_EQ(host.log, (std::vector<std::string>{"begin@0", "end@3", "after-first@3", "flag@6"}));
}

// A sequence that waits for another by its handle wakes on the frame the other ends, even when it
// comes first in the frame's resumption order.
TEST(Sequence, WaitingForAHandleWakesOnTheFrameTheOtherEnds) {
    Engine engine;
    auto& host = GameObject::Create("h").AddComponent<Host>();
    host.SetEnabled(false);
    int endedOn = -1, wokeOn = -1;
    auto move = [&]() -> Sequence {
        co_await Wait::Seconds(0.15);
        endedOn = static_cast<int>(host.Frame());
    };
    auto turn = [&]() -> Sequence {
        co_await Wait::NextFrame();
        // Started on frame 1, the move ends 9 frames later, on frame 10.
        SequenceHandle m = host.StartSequence(move());
        co_await m;
        wokeOn = static_cast<int>(host.Frame());
    };
    host.StartSequence(turn());
    engine.RunFrames(15);
    EXPECT_EQ(endedOn, 10);
    EXPECT_EQ(wokeOn, endedOn);
}

TEST(Sequence, EndsForGoodWhenObjectHiddenOrDestroyedAndStopsByHandle) {
    Engine engine;
    GameObject& o = GameObject::Create("o");
    auto& host = o.AddComponent<Host>();
    host.SetEnabled(false);
    int ticks = 0;
    auto ticker = [&]() -> Sequence {
        for (;;) {
            // Counting before the wait means that starting adds one at once: 1 plus two frames
            // gives 3.
            ++ticks;
            co_await Wait::NextFrame();
        }
    };
    host.StartSequence(ticker());
    engine.RunFrames(2);
    EXPECT_EQ(ticks, 3);
    // No frame runs between these two calls, so the deactivation itself has to end the sequence.
    o.SetActive(false);
    o.SetActive(true);
    engine.RunFrames(2);
    EXPECT_EQ(ticks, 3) << "activating again does not resume it";

    // The first step brings ticks to 4 before the stop, and the two frames after it add nothing.
    SequenceHandle h = host.StartSequence(ticker());
    EXPECT_TRUE(engine.IsSequenceRunning(h.id));
    host.StopSequence(h);
    EXPECT_FALSE(engine.IsSequenceRunning(h.id));
    engine.RunFrames(2);
    EXPECT_EQ(ticks, 4);

    host.StartSequence(ticker());
    // The destroy does not take hold at once: starting made ticks 5, and the next frame still
    // makes it 6.
    GameObject::Destroy(&o);
    engine.RunFrames(2);
    EXPECT_EQ(ticks, 6) << "one more step on the frame of the destroy, then none";
    EXPECT_EQ(engine.RunningSequenceCount(), 0u);

    GameObject& hidden = GameObject::Create("hidden");
    auto& hiddenHost = hidden.AddComponent<Host>();
    hidden.SetActive(false);
    LogCapture capture;
    EXPECT_FALSE(hiddenHost.StartSequence(ticker()).Valid());
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, "inactive"));
}

TEST(Sequence, ExceptionIsLoggedAndEndsOnlyThatSequence) {
    Engine engine;
    auto& host = GameObject::Create("thrower").AddComponent<Host>();
    host.SetEnabled(false);
    int other = 0;
    auto bad = [&]() -> Sequence {
        co_await Wait::NextFrame();
        co_await Child(host);
        // Thrown on frame 2, just after the child's end resumed this coroutine.
        throw std::runtime_error("boom");
    };
    auto good = [&]() -> Sequence {
        for (int i = 0; i < 5; ++i) {
            ++other;
            co_await Wait::NextFrame();
        }
    };
    LogCapture capture;
    host.StartSequence(bad());
    host.StartSequence(good());
    // The good sequence counts 1 at its start, reaches 5 on frame 4 and ends on frame 5, so it
    // must outlive the throw on frame 2.
    engine.RunFrames(6);
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "boom"));
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "thrower"));
    EXPECT_EQ(other, 5);
    EXPECT_EQ(engine.RunningSequenceCount(), 0u);
}

}  // namespace
