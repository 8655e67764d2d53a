#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>

namespace OrvexSDK {

class DispatcherDriver;

// Moves work from host threads onto the engine's main thread, where all game state lives.
//
// Fire-and-forget work is queued and run by the driver's per-frame drain. Blocking work is queued
// the same way while the calling thread waits, up to a time-out, for its outcome. A blocking item
// is pending until the main thread picks it up; the first of "started" (main thread) and
// "cancelled" (waiter's time-out) wins, so work that timed out never runs, and a waiter whose
// time-out races a started item waits for that item's real outcome instead of reporting a
// time-out for work that then changes data after all.
//
// The queue is the only locked data and the lock is never held while work runs.
class VelmMainThreadDispatcher {
public:
    VelmMainThreadDispatcher() = delete;

    static constexpr int MainThreadDispatchTimeoutMs = 10000;
    // A drain stops after this many items, so work that keeps queuing more work cannot hold the
    // frame for ever; the rest runs on the next frame.
    static constexpr int MaxActionsPerDrain = 4096;

    // Records the caller as the main thread and makes sure a driver exists. False, changing
    // nothing, when another thread is already recorded.
    static bool InitializeOnMainThread();
    // InitializeOnMainThread, logging an error when it refuses.
    static void EnsureExists();

    // Queues work for the next drain, from any thread; never runs it inline. Without a live driver
    // the work is dropped with a line on standard error.
    static void Enqueue(std::function<void()> action);

    // Runs the work on the main thread and waits for it. True when it ran to completion (or there
    // was nothing to run), false when the wait timed out before the work started; the work is then
    // skipped. An exception of the work comes back as InvalidOperationError "Velm main-thread
    // dispatch failed." with the exception as its inner one. On the main thread itself the work
    // runs at once and its exceptions pass unchanged.
    static bool TryEnqueueBlocking(std::function<void()> action, int timeoutMilliseconds);
    static void EnqueueBlocking(std::function<void()> action);

    // Runs queued work now, as a drain does. Only for the main thread while it must wait for a
    // host thread that may itself be waiting for the main thread (a host shutting down).
    static void RunPendingWork();
    // Waits until work is queued or the limit passes; true when work is waiting. For the main
    // thread while it holds its frame for host threads (RunPendingWork then runs what came).
    static bool WaitForWork(std::chrono::milliseconds limit);

    static bool IsMainThread();
    static bool DriverAlive();
    // Items waiting for a drain.
    static std::size_t PendingCount();

private:
    friend class DispatcherDriver;

    // The driver's per-frame step.
    static void Drain();
    static void DriverStarted(DispatcherDriver* driver);
    static void DriverGone(DispatcherDriver* driver);
};

}  // namespace OrvexSDK
