#pragma once

#include <cstdint>

namespace Velm {

// Frame time of the running engine. Game time is scaled by timeScale and capped per frame;
// real time is the unscaled sum of frame times (in fixed-step runs it is stepped too, so that a
// run with the same input is the same run).
class Clock {
public:
    void Advance(double unscaledSeconds);
    void Reset();

    float DeltaTime() const { return deltaTime_; }
    float UnscaledDeltaTime() const { return unscaledDeltaTime_; }
    double Time() const { return time_; }
    double RealTime() const { return realTime_; }
    std::int64_t FrameCount() const { return frameCount_; }
    float TimeScale() const { return timeScale_; }
    void SetTimeScale(float scale) { timeScale_ = scale < 0 ? 0 : scale; }
    float MaximumDeltaTime() const { return maximumDeltaTime_; }
    void SetMaximumDeltaTime(float seconds) { maximumDeltaTime_ = seconds; }
    // Frames per second the window loop aims for; 0 or less means as fast as possible.
    int TargetFrameRate() const { return targetFrameRate_; }
    void SetTargetFrameRate(int fps) { targetFrameRate_ = fps; }

private:
    float deltaTime_ = 0;
    float unscaledDeltaTime_ = 0;
    double time_ = 0;
    double realTime_ = 0;
    std::int64_t frameCount_ = 0;
    float timeScale_ = 1;
    float maximumDeltaTime_ = 1.0f / 3.0f;
    int targetFrameRate_ = -1;
};

// Static view of the running engine's clock, for game code.
class Time {
public:
    static float DeltaTime();
    static float UnscaledDeltaTime();
    static float TimeSinceStart();
    static float RealTimeSinceStart();
    static std::int64_t FrameCount();
    static float TimeScale();
    static void SetTimeScale(float scale);
    static void SetTargetFrameRate(int fps);
    static int TargetFrameRate();
};

}  // namespace Velm
