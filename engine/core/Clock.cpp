/*
 * Advances game and real time once per frame and gives game code static access to the current
 * engine's clock. The Time functions go through Engine::Current, which aborts when no engine is
 * running.
 */
#include "engine/core/Clock.h"

#include <algorithm>

#include "engine/core/Engine.h"

namespace Velm {

void Clock::Advance(double unscaledSeconds) {
    const double unscaled = std::max(0.0, unscaledSeconds);
    // Only the deltas are capped; real time takes the full frame. With the default cap and a time
    // scale of 2, a 0.5 s frame gives deltas of about 0.333 unscaled and 0.667 scaled, while real
    // time grows by 0.5.
    unscaledDeltaTime_ = static_cast<float>(std::min<double>(unscaled, maximumDeltaTime_));
    deltaTime_ = unscaledDeltaTime_ * timeScale_;
    time_ += deltaTime_;
    realTime_ += unscaled;
    ++frameCount_;
}

void Clock::Reset() {
    // Settings are carried over the reset; times, deltas and the frame count return to zero.
    const float scale = timeScale_;
    const float maxDelta = maximumDeltaTime_;
    const int fps = targetFrameRate_;
    *this = Clock{};
    timeScale_ = scale;
    maximumDeltaTime_ = maxDelta;
    targetFrameRate_ = fps;
}

float Time::DeltaTime() { return Engine::Current().GetClock().DeltaTime(); }
float Time::UnscaledDeltaTime() { return Engine::Current().GetClock().UnscaledDeltaTime(); }
float Time::TimeSinceStart() { return static_cast<float>(Engine::Current().GetClock().Time()); }
float Time::RealTimeSinceStart() { return static_cast<float>(Engine::Current().GetClock().RealTime()); }
std::int64_t Time::FrameCount() { return Engine::Current().GetClock().FrameCount(); }
float Time::TimeScale() { return Engine::Current().GetClock().TimeScale(); }
void Time::SetTimeScale(float scale) { Engine::Current().GetClock().SetTimeScale(scale); }
void Time::SetTargetFrameRate(int fps) { Engine::Current().GetClock().SetTargetFrameRate(fps); }
int Time::TargetFrameRate() { return Engine::Current().GetClock().TargetFrameRate(); }

}  // namespace Velm
