/*
 * Turns changes of activation, the enabled flag and destruction into lifecycle callbacks.
 * SyncLifecycle compares the wanted state with live_ and calls only what differs, so repeated
 * calls are harmless; the engine holds the queues for Start and deferred work.
 */
#include "engine/core/Component.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/VisibleChanges.h"

namespace Velm {

Component::~Component() {
    // Current aborts without an engine, hence the test. Unregister clears the engine's pointers to
    // this component.
    if (Engine::HasCurrent()) Engine::Current().Unregister(*this);
}

Transform& Component::transform() const { return owner_->transform(); }

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    VisibleChanges::Mark();
    SyncLifecycle();
}

bool Component::IsActiveAndEnabled() const { return live_; }

void Component::SyncLifecycle() {
    if (destroyed_ || !owner_) return;
    Engine& engine = Engine::Current();
    if (engine.Constructing()) {
        if (!deferQueued_) {
            deferQueued_ = true;
            engine.DeferLifecycle(*this);
        }
        return;
    }
    bool active = owner_->ActiveInHierarchy();
    if (active && !awoken_) {
        awoken_ = true;
        Awake();
        // Awake may destroy this component or hide its object, so both are checked again before
        // enabling.
        if (destroyed_) return;
        active = owner_->ActiveInHierarchy();
    }
    const bool shouldLive = active && enabled_;
    if (shouldLive && !live_) {
        // Set before the callback, so that a SetEnabled(false) inside OnEnable sees a live
        // component and calls OnDisable.
        live_ = true;
        if (!started_ && !startQueued_) {
            startQueued_ = true;
            engine.QueueStart(*this);
        }
        OnEnable();
    } else if (!shouldLive && live_) {
        live_ = false;
        OnDisable();
    }
}

void Component::RunDestroy() {
    if (destroyed_) return;
    Engine& engine = Engine::Current();
    engine.StopSequencesOf(*this);
    if (live_) {
        live_ = false;
        OnDisable();
    }
    // A component whose object was never active had no Awake, and so gets no OnDestroy.
    if (awoken_) OnDestroy();
    destroyed_ = true;
    // Catches sequences started by OnDisable or OnDestroy; with destroyed_ set, StartSequence
    // refuses new ones.
    engine.StopSequencesOf(*this);
}

SequenceHandle Component::StartSequence(Sequence sequence) {
    return Engine::Current().StartSequence(*this, std::move(sequence));
}

void Component::StopSequence(SequenceHandle handle) { Engine::Current().StopSequence(handle); }

void Component::StopAllSequences() { Engine::Current().StopSequencesOf(*this); }

}  // namespace Velm
