#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/RandomGenerator.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Sequence.h"
#include "engine/core/Signal.h"

namespace Velm {

class Component;
class GameObject;

// The running engine: clock, random generator, scenes, resources, every live component and
// sequence, and the frame. One engine is current at a time (tests make one per test).
//
// A frame runs: clock, before-update hooks (input, network), Start of new components, Update,
// resumption of sequences whose wait is over, LateUpdate, end-of-frame destroys, a pending scene
// load, then the end-of-frame hooks (rendering, screenshots).
class Engine {
public:
    explicit Engine(std::uint32_t seed = 1);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& Current();
    static bool HasCurrent();

    Clock& GetClock() { return clock_; }
    RandomGenerator& Rng() { return rng_; }
    SceneManager& Scenes() { return *scenes_; }
    Resources& GetResources() { return *resources_; }

    // One frame of the given unscaled length.
    void Step(double unscaledSeconds);
    // Fixed-step driver for tests, tools and headless runs.
    void RunFrames(int frames, double frameSeconds = 1.0 / 60.0);
    // Steps until the predicate holds or maxFrames have run; true when it held.
    bool RunUntil(const std::function<bool()>& predicate, int maxFrames, double frameSeconds = 1.0 / 60.0);

    // Hooks of the frame; subsystems (input, HTTP, rendering) connect here.
    Signal<>& BeforeUpdate() { return beforeUpdate_; }
    Signal<>& EndOfFrame() { return endOfFrame_; }

    // Application state changes, forwarded to every live component.
    void SetPaused(bool paused);
    // The pause state for whatever sits outside the app (the host platform): raised after every
    // component's OnApplicationPause(true), so the app's own pause-time saves are done before the
    // outside hears of the pause, and before any OnApplicationPause(false), so a component that
    // resumes finds the outside running again.
    Signal<bool>& PauseForwarding() { return pauseForwarding_; }
    void SetFocused(bool focused);
    void NotifyQuit();
    bool Paused() const { return paused_; }

    // Sequences.
    SequenceHandle StartSequence(Component& owner, Sequence sequence);
    void StopSequence(SequenceHandle handle);
    void StopSequencesOf(const Component& owner);
    bool IsSequenceRunning(std::uint64_t id) const;
    std::size_t RunningSequenceCount() const;
    SequenceTask* RunningTask() const { return runningTask_; }

    // Every live component of type T (including inactive ones when asked), in creation order.
    template <typename T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const;
    template <typename T>
    T* FindObjectOfType(bool includeInactive = false) const;
    bool IsActiveAndLive(const Component& c) const;

    // While building a scene or instantiating a template, lifecycle calls wait until the whole
    // tree stands, so that Awake sees every value the builder set.
    void BeginConstruction();
    void EndConstruction();
    bool Constructing() const { return constructionDepth_ > 0; }

    // Internal bookkeeping used by objects and components.
    void Register(Component& component);
    void Unregister(Component& component);
    void DeferLifecycle(Component& component);
    void QueueStart(Component& component);
    void QueueDestroy(GameObject& object);
    void ForgetDestroy(GameObject& object);

private:
    void RunStartPass();
    void RunUpdatePass();
    void RunLatePass();
    void ResumeSequences();
    void Resume(SequenceTask& task);
    bool WaitOver(const SequenceTask& task) const;
    void FinishTask(std::size_t index);
    void RunDestroys();
    void Compact();

    Clock clock_;
    RandomGenerator rng_;
    std::unique_ptr<SceneManager> scenes_;
    std::unique_ptr<Resources> resources_;
    std::vector<Component*> components_;
    std::vector<Component*> startQueue_;
    std::vector<Component*> deferred_;
    std::vector<GameObject*> destroyQueue_;
    std::vector<std::unique_ptr<SequenceTask>> tasks_;
    SequenceTask* runningTask_ = nullptr;
    std::uint64_t nextSequenceId_ = 1;
    Signal<> beforeUpdate_;
    Signal<> endOfFrame_;
    Signal<bool> pauseForwarding_;
    int constructionDepth_ = 0;
    bool componentsDirty_ = false;
    bool paused_ = false;
    bool focused_ = true;
    Engine* previous_ = nullptr;
};

template <typename T>
std::vector<T*> Engine::FindObjectsOfType(bool includeInactive) const {
    std::vector<T*> out;
    for (Component* c : components_)
        if (c && (includeInactive || IsActiveAndLive(*c)))
            if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
    return out;
}

template <typename T>
T* Engine::FindObjectOfType(bool includeInactive) const {
    for (Component* c : components_)
        if (c && (includeInactive || IsActiveAndLive(*c)))
            if (auto* t = dynamic_cast<T*>(c)) return t;
    return nullptr;
}

}  // namespace Velm
