/*
 * Runs delayed tasks one at a time on a thread the object owns. Post files a task under its due
 * time and a serial number, and Run takes the first entry of that map, sleeping while nothing is
 * due. Queue and flags are shared under the mutex, which is released while a task runs, so a task
 * may itself post more. Stop drops the waiting tasks, and the destructor calls it.
 */
#include "host/sim/SimWorker.h"

#include <exception>

#include "engine/core/Log.h"

namespace OrvexSDK {

// thread_ is declared last, so the mutex, the queue and the flags exist before Run touches them.
SimWorker::SimWorker() : thread_([this] { Run(); }) {}

SimWorker::~SimWorker() { Stop(); }

void SimWorker::Post(std::function<void()> task, std::chrono::milliseconds delay) {
    {
        std::lock_guard<std::mutex> guard(mutex_);
        if (stopping_) return;
        tasks_.emplace(std::make_pair(Clock::now() + delay, nextSerial_++), std::move(task));
    }
    wake_.notify_all();
}

bool SimWorker::Busy() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return running_ || !tasks_.empty();
}

void SimWorker::Stop(const std::function<void()>& whileWaiting) {
    {
        std::lock_guard<std::mutex> guard(mutex_);
        stopping_ = true;
        tasks_.clear();
    }
    wake_.notify_all();
    if (!thread_.joinable()) return;
    if (whileWaiting && !OnWorkerThread()) {
        for (;;) {
            {
                std::lock_guard<std::mutex> guard(mutex_);
                if (finished_) break;
            }
            // Called without the lock, so the callback may use Post or Busy.
            whileWaiting();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    if (OnWorkerThread())
        thread_.detach();
    else
        thread_.join();
}

void SimWorker::Run() {
    std::unique_lock<std::mutex> guard(mutex_);
    while (!stopping_) {
        if (tasks_.empty()) {
            wake_.wait(guard);
            continue;
        }
        const auto due = tasks_.begin()->first.first;
        if (Clock::now() < due) {
            // An earlier task may be posted during this wait, so the loop looks at the front again
            // afterwards.
            wake_.wait_until(guard, due);
            continue;
        }
        std::function<void()> task = std::move(tasks_.begin()->second);
        tasks_.erase(tasks_.begin());
        // Set before the lock is released, or Busy could report idle between taking the task and
        // running it.
        running_ = true;
        guard.unlock();
        // An exception leaving the thread function would end the process.
        try {
            task();
        } catch (const std::exception& e) {
            Velm::Log::Error(std::string("[OrvexSim] task failed: ") + e.what());
        } catch (...) {
            Velm::Log::Error("[OrvexSim] task failed");
        }
        guard.lock();
        running_ = false;
    }
    finished_ = true;
}

}  // namespace OrvexSDK
