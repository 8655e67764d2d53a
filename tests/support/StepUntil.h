#pragma once

#include <chrono>
#include <functional>
#include <future>
#include <thread>

#include "engine/core/Engine.h"

namespace VelmTest {

// Steps the main loop in real time (a host has threads of its own) until `done` holds; false
// when it did not within `limit`. `pause` is the real time between frames.
inline bool StepUntil(Velm::Engine& engine, const std::function<bool()>& done,
                      std::chrono::milliseconds limit = std::chrono::seconds(10),
                      std::chrono::microseconds pause = std::chrono::milliseconds(1)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        engine.Step(1.0 / 60);
        std::this_thread::sleep_for(pause);
    }
    return true;
}

// Steps frames until a result a host thread waits on the main loop for is there, and returns it.
template <typename T>
T StepUntilReady(Velm::Engine& engine, std::future<T>& result) {
    while (result.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready) engine.Step(1.0 / 60);
    return result.get();
}

}  // namespace VelmTest
