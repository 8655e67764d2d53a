/*
 * Moves work from any thread to the main thread through one locked queue, which Drain empties from
 * the front. InitializeOnMainThread must come first: it records the main thread and finds or
 * creates the driver component whose Update calls Drain. Enqueue returns at once, while
 * TryEnqueueBlocking waits on a shared record whose atomic state decides whether the work runs or
 * is cancelled.
 */
#include "host/dispatch/VelmMainThreadDispatcher.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <exception>
#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "host/common/InvalidOperationError.h"
#include "host/dispatch/DispatcherDriver.h"

namespace OrvexSDK {
namespace {

// A function-local static is built on first use, so callers do not depend on the order in which
// static objects are initialised. It guards each access to Queue().
std::mutex& Lock() {
    static std::mutex lock;
    return lock;
}

std::deque<std::function<void()>>& Queue() {
    static std::deque<std::function<void()>> queue;
    return queue;
}

// A default-constructed id stands for "no main thread recorded yet".
std::atomic<std::thread::id> mainThreadId{};
// Serves as the "driver is alive" flag; the pointer is compared but not dereferenced here.
std::atomic<DispatcherDriver*> driver{nullptr};

// One blocking dispatch. Shared between the waiter and the queued wrapper, so that a waiter that
// gave up can return while the wrapper still holds the record until the main thread reaches it.
struct BlockingRecord {
    // Leaves Pending once: to Started by the main thread or to Cancelled by the waiter, whichever
    // exchange comes first.
    enum State : int { Pending, Started, Cancelled };

    std::atomic<int> state{Pending};
    std::function<void()> action;
    // Written before SetDone and read after the waiter has seen done under the mutex, which orders
    // the two accesses.
    std::exception_ptr dispatchError;

    std::mutex mutex;
    std::condition_variable signal;
    bool done = false;

    void SetDone() {
        {
            std::lock_guard<std::mutex> guard(mutex);
            done = true;
        }
        signal.notify_all();
    }
};

// Told of every item queued, for a main thread that waits for work (see WaitForWork).
std::condition_variable& Queued() {
    static std::condition_variable queued;
    return queued;
}

bool Push(std::function<void()> action) {
    {
        std::lock_guard<std::mutex> guard(Lock());
        Queue().push_back(std::move(action));
    }
    // Notified after the lock is released, so a woken thread can take it straight away.
    Queued().notify_all();
    return true;
}

bool Initialized() {
    return driver.load(std::memory_order_acquire) != nullptr &&
           mainThreadId.load(std::memory_order_acquire) != std::thread::id{};
}

}  // namespace

bool VelmMainThreadDispatcher::IsMainThread() {
    const std::thread::id recorded = mainThreadId.load(std::memory_order_acquire);
    return recorded != std::thread::id{} && recorded == std::this_thread::get_id();
}

bool VelmMainThreadDispatcher::DriverAlive() { return driver.load(std::memory_order_acquire) != nullptr; }

std::size_t VelmMainThreadDispatcher::PendingCount() {
    std::lock_guard<std::mutex> guard(Lock());
    return Queue().size();
}

bool VelmMainThreadDispatcher::InitializeOnMainThread() {
    const std::thread::id self = std::this_thread::get_id();
    std::thread::id recorded = mainThreadId.load(std::memory_order_acquire);
    if (recorded != std::thread::id{} && recorded != self) return false;
    // The first caller becomes the main thread for good. If two threads race here, one exchange
    // wins and the reload below turns the other away.
    if (recorded == std::thread::id{}) mainThreadId.compare_exchange_strong(recorded, self, std::memory_order_acq_rel);
    if (mainThreadId.load(std::memory_order_acquire) != self) return false;

    if (DriverAlive()) return true;
    if (!Velm::Engine::HasCurrent()) return false;
    DispatcherDriver* found = Velm::Engine::Current().FindObjectOfType<DispatcherDriver>(true);
    if (!found) {
        Velm::GameObject& object = Velm::GameObject::Create(DispatcherDriver::ObjectName);
        Velm::GameObject::DontDestroyOnLoad(object);
        found = &object.AddComponent<DispatcherDriver>();
    }
    DriverStarted(found);
    return true;
}

void VelmMainThreadDispatcher::EnsureExists() {
    if (!InitializeOnMainThread()) Velm::Log::Error("[OrvexSDK] dispatcher initialization requires Velm main thread.");
}

void VelmMainThreadDispatcher::Enqueue(std::function<void()> action) {
    if (!action) return;
    // Without a recorded thread and a living driver nothing would drain the queue, so the action
    // is dropped.
    if (!Initialized()) {
        // Not the engine log: this can run on any thread at any time, also before logging is set up.
        std::fputs("[OrvexSDK] dispatcher is not initialized; initialize OrvexSdkVelm on Velm main thread before "
                   "callbacks.\n",
                   stderr);
        return;
    }
    Push(std::move(action));
}

bool VelmMainThreadDispatcher::TryEnqueueBlocking(std::function<void()> action, int timeoutMilliseconds) {
    if (!action) return true;
    // Runs in place, because waiting here would block the very thread that drains the queue. An
    // exception from the action reaches the caller unwrapped on this path.
    if (IsMainThread()) {
        action();
        return true;
    }
    if (!Initialized()) throw InvalidOperationError("OrvexSDK dispatcher is not initialized on Velm main thread.");

    auto record = std::make_shared<BlockingRecord>();
    record->action = std::move(action);
    Push([record] {
        int expected = BlockingRecord::Pending;
        if (record->state.compare_exchange_strong(expected, BlockingRecord::Started, std::memory_order_acq_rel)) {
            try {
                record->action();
            } catch (...) {
                record->dispatchError = std::current_exception();
            }
        }
        // Abandoned work is dropped here, when the main loop reaches it after a time-out.
        record->action = nullptr;
        // Reached after success, failure and cancellation alike; a waiter that lost the race below
        // depends on it to wake up.
        record->SetDone();
    });

    std::unique_lock<std::mutex> guard(record->mutex);
    const bool finished = record->signal.wait_for(guard, std::chrono::milliseconds(timeoutMilliseconds < 0 ? 0 : timeoutMilliseconds),
                                                  [&] { return record->done; });
    if (!finished) {
        // With a limit of 10000 ms, work still Pending at that point becomes Cancelled and the
        // wrapper later skips it. Work that started at 9999 ms and takes 50 ms makes this exchange
        // fail, so the caller waits on to about 10049 ms, without a limit, and gets the real
        // outcome.
        int expected = BlockingRecord::Pending;
        if (record->state.compare_exchange_strong(expected, BlockingRecord::Cancelled, std::memory_order_acq_rel)) {
            guard.unlock();
            Velm::Log::Warning("[OrvexSDK] main-thread dispatch timed out after " + std::to_string(timeoutMilliseconds) +
                               "ms (the engine main loop is probably paused); the queued work is discarded on resume");
            return false;
        }
        // The main thread took the work just before the time-out: its outcome is the answer.
        record->signal.wait(guard, [&] { return record->done; });
    }
    guard.unlock();
    if (record->dispatchError)
        throw InvalidOperationError("Velm main-thread dispatch failed.", record->dispatchError);
    return true;
}

// The result is not passed on, so a time-out shows only as the logged warning; a failure of the
// action still throws.
void VelmMainThreadDispatcher::EnqueueBlocking(std::function<void()> action) {
    TryEnqueueBlocking(std::move(action), MainThreadDispatchTimeoutMs);
}

void VelmMainThreadDispatcher::Drain() {
    // The cap keeps actions that queue further actions from holding up a frame endlessly; what is
    // left waits for the next call.
    for (int ran = 0; ran < MaxActionsPerDrain; ++ran) {
        std::function<void()> action;
        {
            // Held just for the pop: the mutex is not recursive, so an action that calls Enqueue
            // would deadlock if it ran under the lock.
            std::lock_guard<std::mutex> guard(Lock());
            if (Queue().empty()) return;
            action = std::move(Queue().front());
            Queue().pop_front();
        }
        try {
            action();
        } catch (const std::exception& e) {
            Velm::Log::Error(std::string("[OrvexSDK] dispatch error: ") + e.what());
        } catch (...) {
            Velm::Log::Error("[OrvexSDK] dispatch error: unknown exception");
        }
    }
}

void VelmMainThreadDispatcher::RunPendingWork() {
    if (IsMainThread()) Drain();
}

// Waits on the same mutex that Push takes, so an item cannot slip in unnoticed between the check
// and the sleep. Returns true at once when work is already queued, and removes nothing.
bool VelmMainThreadDispatcher::WaitForWork(std::chrono::milliseconds limit) {
    std::unique_lock<std::mutex> guard(Lock());
    return Queued().wait_for(guard, limit, [] { return !Queue().empty(); });
}

void VelmMainThreadDispatcher::DriverStarted(DispatcherDriver* started) {
    driver.store(started, std::memory_order_release);
}

void VelmMainThreadDispatcher::DriverGone(DispatcherDriver* gone) {
    // Clears the pointer only if it still names this driver. The second call, from the destructor
    // after OnDestroy, changes nothing, and a late call from an old driver leaves its successor
    // registered.
    DispatcherDriver* expected = gone;
    driver.compare_exchange_strong(expected, nullptr, std::memory_order_acq_rel);
}

}  // namespace OrvexSDK
