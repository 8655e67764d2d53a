/*
 * Checks the small core helpers on their own, without an engine: seeded random numbers, frame
 * timing, signals, rounding and log capture. Each test builds the object it needs and compares
 * results with exact or nearly exact values.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/RandomGenerator.h"
#include "engine/core/Signal.h"

using namespace Velm;

TEST(RandomGenerator, SeededRunsRepeatAndRangesHold) {
    RandomGenerator a(7), b(7), c(8);
    bool differs = false;
    for (int i = 0; i < 100; ++i) {
        const int x = a.Range(0, 6);
        EXPECT_EQ(x, b.Range(0, 6));
        differs |= x != c.Range(0, 6);
        EXPECT_GE(x, 0);
        EXPECT_LT(x, 6);
    }
    EXPECT_TRUE(differs);
    std::set<int> seen;
    // The upper bound is excluded, so -2 to 3 has five values, and 2000 draws should meet each of
    // them. An empty range gives back its bound.
    for (int i = 0; i < 2000; ++i) seen.insert(a.Range(-2, 3));
    EXPECT_EQ(seen, (std::set<int>{-2, -1, 0, 1, 2}));
    EXPECT_EQ(a.Range(5, 5), 5);
    for (int i = 0; i < 500; ++i) {
        const float f = a.Range(1.5f, 2.5f);
        EXPECT_GE(f, 1.5f);
        EXPECT_LE(f, 2.5f);
        EXPECT_LE(a.InsideUnitCircle().Length(), 1.0f);
        EXPECT_LE(a.InsideUnitSphere().Length(), 1.0f);
    }
}

TEST(Clock, CapsFrameTimeAndScales) {
    Clock clock;
    clock.SetTimeScale(2);
    clock.Advance(1.0 / 60);
    EXPECT_FLOAT_EQ(clock.DeltaTime(), 2.0f / 60);
    EXPECT_FLOAT_EQ(clock.UnscaledDeltaTime(), 1.0f / 60);
    clock.Advance(5.0);  // a stall: game time moves by at most the cap
    EXPECT_FLOAT_EQ(clock.UnscaledDeltaTime(), 1.0f / 3);
    // The scale applies after the cap: 2/60 + 2 * 1/3 is 0.7 s of game time, while real time
    // counts the whole stall, about 5.017 s.
    EXPECT_NEAR(clock.Time(), 2.0 / 60 + 2.0 / 3, 1e-6);
    EXPECT_NEAR(clock.RealTime(), 1.0 / 60 + 5.0, 1e-6);
    EXPECT_EQ(clock.FrameCount(), 2);
}

TEST(Signal, SlotsMayDisconnectWhileEmitting) {
    Signal<int> signal;
    int total = 0;
    int second = 0;
    // The id is captured by reference because the second slot is connected only afterwards.
    signal.Connect([&](int v) {
        total += v;
        signal.Disconnect(second);
    });
    second = signal.Connect([&](int v) { total += 100 * v; });
    signal.Emit(1);
    signal.Emit(1);
    // The first slot removes the second before its turn, so neither emit adds 100: 1 + 1 is 2.
    EXPECT_EQ(total, 2);
}

TEST(Mathf, RoundsHalfToEven) {
    EXPECT_EQ(Mathf::RoundToInt(2.5f), 2);
    EXPECT_EQ(Mathf::RoundToInt(3.5f), 4);
    EXPECT_EQ(Mathf::RoundToInt(-0.5f), 0);
    EXPECT_EQ(Mathf::RoundToInt(1.49f), 1);
}

TEST(Log, CaptureSeesLevelsAndText) {
    LogCapture capture;
    Log::Info("hello there");
    Log::Error("bad file x.json");
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "x.json"));
    EXPECT_FALSE(capture.Contains(LogLevel::Error, "hello"));
    EXPECT_EQ(capture.Count(LogLevel::Info), 1u);
}
