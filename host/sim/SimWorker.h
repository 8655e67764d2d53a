#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

namespace OrvexSDK {

// The stand-in host's own thread: runs posted tasks in order of their due time (first posted
// first among equals), as a real host's service threads would.
class SimWorker {
public:
    SimWorker();
    // Runs nothing more; waits for the task in progress.
    ~SimWorker();
    SimWorker(const SimWorker&) = delete;
    SimWorker& operator=(const SimWorker&) = delete;

    void Post(std::function<void()> task, std::chrono::milliseconds delay = std::chrono::milliseconds(0));
    // True while a task runs or is waiting.
    bool Busy() const;
    // Stops taking tasks and ends the thread once the running task is done; `whileWaiting` runs
    // repeatedly on the caller's thread until then.
    void Stop(const std::function<void()>& whileWaiting = {});
    bool OnWorkerThread() const { return std::this_thread::get_id() == thread_.get_id(); }

private:
    void Run();

    using Clock = std::chrono::steady_clock;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::multimap<std::pair<Clock::time_point, std::uint64_t>, std::function<void()>> tasks_;
    std::uint64_t nextSerial_ = 0;
    bool stopping_ = false;
    bool running_ = false;
    bool finished_ = false;
    std::thread thread_;
};

}  // namespace OrvexSDK
