#pragma once

#include <cstddef>

#include "engine/core/Sequence.h"

namespace Velm {

class GameObject;
class Transform;
class Engine;

// Behaviour attached to an object. The engine calls, in this order: Awake (once, when the object
// is first active), OnEnable, Start (once, before the first Update), Update, LateUpdate,
// OnDisable, OnDestroy. Enable and disable follow activation changes at once.
class Component {
public:
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    virtual ~Component();

    GameObject& gameObject() const { return *owner_; }
    Transform& transform() const;

    // The component's own switch; its object must also be active for it to run.
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool IsActiveAndEnabled() const;

    // Runs the sequence now up to its first wait; it then resumes from the frame loop until it
    // ends, is stopped, or this component's object is hidden or destroyed.
    SequenceHandle StartSequence(Sequence sequence);
    void StopSequence(SequenceHandle handle);
    void StopAllSequences();

protected:
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationFocus(bool /*focused*/) {}
    virtual void OnApplicationQuit() {}

private:
    friend class GameObject;
    friend class Engine;

    // Brings awake/enable/disable in line with the object's active state and the enabled flag.
    void SyncLifecycle();
    void RunDestroy();

    GameObject* owner_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool live_ = false;  // OnEnable called and not yet matched by OnDisable
    bool started_ = false;
    bool startQueued_ = false;
    bool destroyed_ = false;
    bool deferQueued_ = false;
    std::size_t registryIndex_ = static_cast<std::size_t>(-1);
};

}  // namespace Velm
