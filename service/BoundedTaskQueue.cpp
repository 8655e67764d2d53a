/*
 * Starts jobs in the order they were queued on a fixed set of threads, with a limit on how many
 * may wait. enqueue blocks its caller while the queue is full, and a worker makes room by taking a
 * job. shutdown lets the workers empty the queue before it joins them.
 */
#include "service/BoundedTaskQueue.h"

namespace Quillmoor::LeaderboardService {

// Zero counts as one for both values; with no room at all, enqueue would block until shutdown.
BoundedTaskQueue::BoundedTaskQueue(std::size_t threads, std::size_t maxQueued) : maxQueued_(maxQueued ? maxQueued : 1) {
    for (std::size_t i = 0; i < (threads ? threads : 1); ++i) threads_.emplace_back([this] { Work(); });
}

BoundedTaskQueue::~BoundedTaskQueue() { shutdown(); }

void BoundedTaskQueue::enqueue(std::function<void()> fn) {
    std::unique_lock lock(mutex_);
    hasRoom_.wait(lock, [&] { return jobs_.size() < maxQueued_ || stopping_; });
    jobs_.push_back(std::move(fn));
    hasWork_.notify_one();
}

void BoundedTaskQueue::shutdown() {
    {
        std::lock_guard lock(mutex_);
        if (stopping_ && threads_.empty()) return;
        stopping_ = true;
    }
    hasWork_.notify_all();
    hasRoom_.notify_all();
    for (auto& thread : threads_) thread.join();
    threads_.clear();
}

void BoundedTaskQueue::Work() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            hasWork_.wait(lock, [&] { return !jobs_.empty() || stopping_; });
            // Stopping alone does not end a worker: it leaves only when no job is left.
            if (jobs_.empty()) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
            hasRoom_.notify_one();
        }
        // Runs outside the lock, so other workers and enqueue can go on meanwhile.
        job();
    }
}

}  // namespace Quillmoor::LeaderboardService
