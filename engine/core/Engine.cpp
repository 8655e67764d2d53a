/*
 * Runs the frame and keeps the component registry, the start, deferred and destroy queues, and the
 * sequence tasks. Step fixes the order of the phases. Callbacks may add or remove entries while a
 * phase loops, so the loops go by index, additions go to the end, and a removed component or task
 * leaves a null slot. Compact closes those gaps near the end of the step, when no phase is
 * looping.
 */
#include "engine/core/Engine.h"

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <string>

#include "engine/core/Application.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"

namespace Velm {

namespace {
Engine* current = nullptr;
// Game-time waits compare sums of float frame times; this absorbs their rounding.
constexpr double kWaitTolerance = 1e-6;
}  // namespace

// Engines may nest: the one that was current is remembered and restored by the destructor, so they
// must be destroyed in reverse order of creation.
Engine::Engine(std::uint32_t seed) : rng_(seed), previous_(current) {
    current = this;
    scenes_ = std::make_unique<SceneManager>();
    resources_ = std::make_unique<Resources>(Application::ResourceRoot());
    components_.reserve(1024);
    tasks_.reserve(256);
}

Engine::~Engine() {
    // Runs while current still points here, because destroying components calls back into the
    // current engine.
    scenes_->UnloadAll();
    tasks_.clear();
    scenes_.reset();
    current = previous_;
}

Engine& Engine::Current() {
    if (!current) {
        Log::Error("No engine is running");
        std::abort();
    }
    return *current;
}

bool Engine::HasCurrent() { return current != nullptr; }

void Engine::Step(double unscaledSeconds) {
    // The clock moves first, so that every callback and wait in this step sees the same frame's
    // time.
    clock_.Advance(unscaledSeconds);
    beforeUpdate_.Emit();
    RunStartPass();
    RunUpdatePass();
    ResumeSequences();
    RunLatePass();
    RunDestroys();
    // Loading follows the destroys and precedes Compact, so slots emptied by either are closed in
    // the same step.
    scenes_->ProcessPendingLoad();
    Compact();
    endOfFrame_.Emit();
}

void Engine::RunFrames(int frames, double frameSeconds) {
    for (int i = 0; i < frames; ++i) Step(frameSeconds);
}

// The predicate is tested before each step and once after the last: maxFrames of 3 means up to
// four tests, and 0 still tests once.
bool Engine::RunUntil(const std::function<bool()>& predicate, int maxFrames, double frameSeconds) {
    for (int i = 0; i < maxFrames; ++i) {
        if (predicate()) return true;
        Step(frameSeconds);
    }
    return predicate();
}

void Engine::RunStartPass() {
    // Start may enable more components; they start in this same pass.
    for (std::size_t i = 0; i < startQueue_.size(); ++i) {
        Component* c = startQueue_[i];
        if (!c) continue;
        // Cleared even when Start is not called: a component disabled while queued can then be
        // queued again when it is next enabled.
        c->startQueued_ = false;
        if (c->live_ && !c->started_) {
            c->started_ = true;
            c->Start();
        }
    }
    startQueue_.clear();
}

void Engine::RunUpdatePass() {
    const std::size_t count = components_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = components_[i];
        // The slot may have been emptied by an earlier Update. The started_ test holds back a
        // component enabled after the start pass, whose first Update comes next frame, after its
        // Start.
        if (c && c->live_ && c->started_) c->Update();
    }
}

void Engine::RunLatePass() {
    const std::size_t count = components_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = components_[i];
        if (c && c->live_ && c->started_) c->LateUpdate();
    }
}

bool Engine::IsActiveAndLive(const Component& c) const { return c.live_; }

void Engine::Register(Component& component) {
    component.registryIndex_ = components_.size();
    components_.push_back(&component);
}

void Engine::Unregister(Component& component) {
    StopSequencesOf(component);
    // An index of -1, for a component never registered, fails the range test; the pointer
    // comparison makes sure the slot is still its own.
    if (component.registryIndex_ < components_.size() && components_[component.registryIndex_] == &component) {
        // Emptied rather than erased, since a pass may be looping over the list and the other
        // components' stored indices must stay right.
        components_[component.registryIndex_] = nullptr;
        componentsDirty_ = true;
    }
    for (auto& c : startQueue_)
        if (c == &component) c = nullptr;
    for (auto& c : deferred_)
        if (c == &component) c = nullptr;
}

void Engine::DeferLifecycle(Component& component) { deferred_.push_back(&component); }
void Engine::QueueStart(Component& component) { startQueue_.push_back(&component); }
void Engine::QueueDestroy(GameObject& object) { destroyQueue_.push_back(&object); }

void Engine::ForgetDestroy(GameObject& object) {
    for (auto& o : destroyQueue_)
        if (o == &object) o = nullptr;
}

void Engine::BeginConstruction() { ++constructionDepth_; }

void Engine::EndConstruction() {
    // Only the outermost End goes on: after two Begins the first End takes the depth from 2 to 1
    // and returns, the second reaches 0 and runs the deferred work. An End without a Begin is
    // ignored.
    if (constructionDepth_ == 0 || --constructionDepth_ > 0) return;
    // A callback in here may construct more objects. Its own End then works through the whole list
    // and clears it, and this loop stops because the size has dropped.
    for (std::size_t i = 0; i < deferred_.size(); ++i) {
        Component* c = deferred_[i];
        if (!c) continue;
        c->deferQueued_ = false;
        c->SyncLifecycle();
    }
    deferred_.clear();
}

void Engine::RunDestroys() {
    // The size is read each turn, so objects queued by another's OnDisable or OnDestroy go in this
    // same pass.
    for (std::size_t i = 0; i < destroyQueue_.size(); ++i) {
        GameObject* o = destroyQueue_[i];
        if (!o) continue;
        destroyQueue_[i] = nullptr;
        o->destroyPending_ = false;  // the entry is gone; the destructor need not look for it
        GameObject::DestroyImmediate(o);
    }
    destroyQueue_.clear();
}

// Moves entries to new indices, so it must not run inside a pass; for that reason a callback must
// not call Step.
void Engine::Compact() {
    if (componentsDirty_) {
        std::erase(components_, nullptr);
        // Unregister relies on these indices: when A, null, C becomes A, C, the index of C goes
        // from 2 to 1.
        for (std::size_t i = 0; i < components_.size(); ++i) components_[i]->registryIndex_ = i;
        componentsDirty_ = false;
    }
    std::erase(tasks_, nullptr);
}

void Engine::SetPaused(bool paused) {
    if (paused_ == paused) return;
    paused_ = paused;
    // Listeners of pauseForwarding_ hear of a resume before the components do, and of a pause
    // after them.
    if (!paused) pauseForwarding_.Emit(false);
    for (std::size_t i = 0; i < components_.size(); ++i)
        if (components_[i] && components_[i]->live_) components_[i]->OnApplicationPause(paused);
    if (paused) pauseForwarding_.Emit(true);
}

void Engine::SetFocused(bool focused) {
    if (focused_ == focused) return;
    focused_ = focused;
    for (std::size_t i = 0; i < components_.size(); ++i)
        if (components_[i] && components_[i]->live_) components_[i]->OnApplicationFocus(focused);
}

void Engine::NotifyQuit() {
    for (std::size_t i = 0; i < components_.size(); ++i)
        if (components_[i] && components_[i]->live_) components_[i]->OnApplicationQuit();
}

// ---- sequences ----

SequenceHandle Engine::StartSequence(Component& owner, Sequence sequence) {
    // An empty sequence gives an invalid handle without a warning, unlike an inactive owner.
    if (!sequence.Valid()) return {};
    if (!owner.owner_ || !owner.gameObject().ActiveInHierarchy() || owner.destroyed_) {
        Log::Warning("A sequence cannot start on the inactive object '" +
                     (owner.owner_ ? owner.gameObject().Name() : std::string("?")) + "'");
        return {};
    }
    auto task = std::make_unique<SequenceTask>();
    SequenceTask& t = *task;
    t.id = nextSequenceId_++;
    t.owner = &owner;
    t.root = std::move(sequence);
    // The promise keeps a plain pointer to the task. The task has its own heap allocation, so the
    // pointer holds when tasks_ grows.
    t.root.GetHandle().promise().task = &t;
    t.current = t.root.GetHandle();
    // Stored before the first step, because Resume looks the task up in tasks_ to finish it.
    tasks_.push_back(std::move(task));
    // Copied first: a sequence that ends in its first step is freed by Resume, and t then dangles.
    const std::uint64_t id = t.id;
    Resume(t);
    return {id};
}

void Engine::Resume(SequenceTask& task) {
    // Resumes nest when a running sequence starts another, so the outer task is put back
    // afterwards.
    SequenceTask* previous = runningTask_;
    runningTask_ = &task;
    task.running = true;
    task.wait = SequenceWait{};
    task.current.resume();
    task.running = false;
    runningTask_ = previous;
    if (task.error) {
        std::string what = "unknown exception";
        try {
            std::rethrow_exception(task.error);
        } catch (const std::exception& e) {
            what = e.what();
        } catch (...) {
        }
        Log::Error("A sequence of '" + (task.owner ? task.owner->gameObject().Name() : std::string("?")) +
                   "' ended with an exception: " + what);
        task.finished = true;
    }
    // Also carries out a stop asked for while the sequence was running. The task is freed here, so
    // callers must not touch it after Resume.
    if (task.finished || task.stopRequested) {
        for (std::size_t i = 0; i < tasks_.size(); ++i)
            if (tasks_[i].get() == &task) {
                FinishTask(i);
                break;
            }
    }
}

void Engine::FinishTask(std::size_t index) {
    // The slot is emptied first: destroying the coroutine frames runs destructors that may start
    // or stop other sequences.
    std::unique_ptr<SequenceTask> task = std::move(tasks_[index]);
    task.reset();
}

bool Engine::WaitOver(const SequenceTask& task) const {
    const SequenceWait& w = task.wait;
    // No wait ends on the frame it was set: one set on frame 10 is over on frame 11 at the
    // earliest, even for zero seconds.
    if (clock_.FrameCount() <= w.setOnFrame) return false;
    switch (w.kind) {
        case SequenceWait::Kind::None:
        case SequenceWait::Kind::NextFrame:
            return true;
        case SequenceWait::Kind::GameSeconds:
            // With until at 0.3, a time of 0.2999995 is enough and 0.299998 is not.
            return clock_.Time() >= w.until - kWaitTolerance;
        case SequenceWait::Kind::RealSeconds:
            return clock_.RealTime() >= w.until - kWaitTolerance;
        case SequenceWait::Kind::Condition:
            return !w.condition || w.condition();
        case SequenceWait::Kind::Sequence:
            // An id that is no longer in the list counts as ended, so waiting for a finished
            // sequence does not hang.
            return !IsSequenceRunning(w.otherId);
    }
    return true;
}

void Engine::ResumeSequences() {
    // Sequences started during this phase ran their first step already; they wait for next frame.
    const std::size_t count = tasks_.size();
    for (std::size_t i = 0; i < count; ++i) {
        SequenceTask* task = tasks_[i].get();
        if (!task || task->running) continue;
        if (WaitOver(*task)) Resume(*task);
    }
    // A sequence waiting for another one that ended in this pass wakes on this frame too, wherever
    // the two stand in the list.
    for (bool woke = true; woke;) {
        woke = false;
        for (std::size_t i = 0; i < count && i < tasks_.size(); ++i) {
            SequenceTask* task = tasks_[i].get();
            if (!task || task->running || task->wait.kind != SequenceWait::Kind::Sequence) continue;
            if (WaitOver(*task)) {
                Resume(*task);
                woke = true;
            }
        }
    }
}

void Engine::StopSequence(SequenceHandle handle) {
    if (!handle.Valid()) return;
    for (std::size_t i = 0; i < tasks_.size(); ++i) {
        SequenceTask* task = tasks_[i].get();
        if (!task || task->id != handle.id) continue;
        // A coroutine may be destroyed only while suspended, so a running one is just marked and
        // Resume frees it.
        if (task->running)
            task->stopRequested = true;  // ends when it next suspends
        else
            FinishTask(i);
        return;
    }
}

void Engine::StopSequencesOf(const Component& owner) {
    // Goes through the whole list, as one component may own several sequences.
    for (std::size_t i = 0; i < tasks_.size(); ++i) {
        SequenceTask* task = tasks_[i].get();
        if (!task || task->owner != &owner) continue;
        if (task->running)
            task->stopRequested = true;
        else
            FinishTask(i);
    }
}

// A sequence marked to stop counts as ended at once, even before it suspends, so those waiting for
// it may go on.
bool Engine::IsSequenceRunning(std::uint64_t id) const {
    for (const auto& task : tasks_)
        if (task && task->id == id) return !task->finished && !task->stopRequested;
    return false;
}

std::size_t Engine::RunningSequenceCount() const {
    std::size_t n = 0;
    for (const auto& task : tasks_)
        if (task && !task->finished && !task->stopRequested) ++n;
    return n;
}

}  // namespace Velm
