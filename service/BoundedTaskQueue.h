#pragma once

#include <httplib.h>

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace Quillmoor::LeaderboardService {

// The server's worker pool: a fixed number of threads and a bounded queue of accepted
// connections. When the queue is full, enqueue waits, so the server stops accepting and further
// clients wait in the kernel's backlog instead of growing memory without end.
class BoundedTaskQueue : public httplib::TaskQueue {
public:
    BoundedTaskQueue(std::size_t threads, std::size_t maxQueued);
    ~BoundedTaskQueue() override;

    void enqueue(std::function<void()> fn) override;
    // Runs what is queued, then joins the threads.
    void shutdown() override;

private:
    void Work();

    std::size_t maxQueued_;
    std::mutex mutex_;
    std::condition_variable hasWork_;
    std::condition_variable hasRoom_;
    std::deque<std::function<void()>> jobs_;
    std::vector<std::thread> threads_;
    bool stopping_ = false;
};

}  // namespace Quillmoor::LeaderboardService
