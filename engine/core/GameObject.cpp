/*
 * Builds, moves, searches and ends the objects of the scene tree. A unique_ptr in the parent's
 * child list, or in the scene's root list for a root, owns each object, while parent_ and scene_
 * point back without owning. Moving an object therefore means taking that unique_ptr out with
 * Detach and inserting it elsewhere, and ending it means dropping the pointer. Changes of activity
 * spread downwards through RefreshActive, which has each affected component sync its lifecycle.
 */
#include "engine/core/GameObject.h"

#include <algorithm>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/VisibleChanges.h"
#include "engine/core/SceneManager.h"

namespace Velm {

GameObject::GameObject(std::string name, Scene& scene) : name_(std::move(name)), transform_(*this), scene_(&scene) {}

GameObject::~GameObject() {
    // The flag keeps the callbacks from running a second time when DestroyImmediate has already
    // called them.
    if (!destroyCallbacksRun_ && Engine::HasCurrent()) RunDestroyCallbacks();
    // Children go first so that a component's destructor never sees a half-destroyed parent.
    while (!children_.empty()) children_.pop_back();
    while (!components_.empty()) components_.pop_back();
    // MarkDestroyPending flags a whole subtree but Destroy queues only its top, so this can run
    // for an object that was not queued itself.
    if (destroyPending_ && Engine::HasCurrent()) Engine::Current().ForgetDestroy(*this);
}

GameObject& GameObject::Create(std::string name, Transform* parent) {
    Engine& engine = Engine::Current();
    GameObject* parentObject = parent ? &parent->gameObject() : nullptr;
    Scene& scene = parentObject ? *parentObject->scene_ : engine.Scenes().ActiveScene();
    std::unique_ptr<GameObject> created(new GameObject(std::move(name), scene));
    GameObject& ref = *created;
    ref.parent_ = parentObject;
    // Set directly, without RefreshActive, because a new object has no components to notify yet.
    ref.activeInHierarchy_ = parentObject ? parentObject->activeInHierarchy_ : true;
    if (parentObject)
        parentObject->children_.push_back(std::move(created));
    else
        scene.roots_.push_back(std::move(created));
    return ref;
}

void GameObject::Destroy(GameObject* object) {
    if (!object || object->destroyPending_) return;
    // Flagging the children too makes a later Destroy on one of them return at the check above,
    // since it ends with this object.
    object->MarkDestroyPending();
    Engine::Current().QueueDestroy(*object);
}

void GameObject::DestroyImmediate(GameObject* object) {
    if (!object) return;
    VisibleChanges::Mark();
    // Callbacks run while the object still hangs in the tree, so they can reach its parent; Detach
    // then takes it out of its owner's list before the destructor starts.
    object->RunDestroyCallbacks();
    std::unique_ptr<GameObject> owned = object->Detach();
    owned.reset();
}

void GameObject::DontDestroyOnLoad(GameObject& object) {
    GameObject* root = &object;
    if (object.parent_) {
        Log::Warning("DontDestroyOnLoad works on root objects; keeping the root of '" + object.name_ + "'");
        while (root->parent_) root = root->parent_;
    }
    Scene& persistent = Engine::Current().Scenes().PersistentScene();
    if (root->scene_ == &persistent) return;
    root->MoveTo(nullptr, &persistent, persistent.roots_.size());
}

static GameObject* FindIn(const std::vector<std::unique_ptr<GameObject>>& list, std::string_view name) {
    for (const auto& o : list) {
        // Skipping the children as well loses nothing, as no object below an inactive one is
        // active in the hierarchy.
        if (!o->ActiveInHierarchy()) continue;
        if (o->Name() == name) return o.get();
        if (auto* found = FindIn(o->Children(), name)) return found;
    }
    return nullptr;
}

GameObject* GameObject::Find(std::string_view name) {
    SceneManager& scenes = Engine::Current().Scenes();
    if (auto* found = FindIn(scenes.ActiveScene().RootObjects(), name)) return found;
    return FindIn(scenes.PersistentScene().RootObjects(), name);
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    RefreshActive(parent_ ? parent_->activeInHierarchy_ : true);
}

void GameObject::RefreshActive(bool parentActive) {
    const bool now = parentActive && activeSelf_;
    // An unchanged result ends the walk here: switching an object on below an inactive parent
    // records activeSelf_ but calls nothing.
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    VisibleChanges::Mark();
    Engine& engine = Engine::Current();
    // Callbacks may add components or children; indices keep the walk valid.
    for (std::size_t i = 0; i < components_.size(); ++i) {
        Component& c = *components_[i];
        if (!now) engine.StopSequencesOf(c);
        c.SyncLifecycle();
    }
    // Passes the member rather than the local value, because a callback above may have switched
    // this object again.
    for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->RefreshActive(activeInHierarchy_);
}

void GameObject::Attach(std::unique_ptr<Component> component) {
    Component& c = *component;
    // The owner must be set before Register and SyncLifecycle, so that the component can already
    // reach its object.
    c.owner_ = this;
    VisibleChanges::Mark();
    components_.push_back(std::move(component));
    Engine::Current().Register(c);
    c.SyncLifecycle();
}

std::unique_ptr<GameObject> GameObject::Detach() {
    auto& list = parent_ ? parent_->children_ : scene_->roots_;
    auto it = std::find_if(list.begin(), list.end(), [this](const auto& p) { return p.get() == this; });
    if (it == list.end()) return nullptr;
    std::unique_ptr<GameObject> owned = std::move(*it);
    list.erase(it);
    return owned;
}

void GameObject::MoveTo(GameObject* newParent, Scene* newScene, std::size_t index) {
    std::unique_ptr<GameObject> owned = Detach();
    if (!owned) return;
    parent_ = newParent;
    auto& list = newParent ? newParent->children_ : newScene->roots_;
    // Clamped after Detach has shortened the list: moving an object to index 3 among its own three
    // siblings-and-self leaves two entries, so it lands at 2, the end.
    index = std::min(index, list.size());
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(index), std::move(owned));
    if (scene_ != newScene) SetSceneRecursive(newScene);
    transform_.dirty_ = false;
    transform_.MarkDirty();
    RefreshActive(newParent ? newParent->activeInHierarchy_ : true);
}

void GameObject::SetSceneRecursive(Scene* scene) {
    scene_ = scene;
    for (const auto& child : children_) child->SetSceneRecursive(scene);
}

void GameObject::MarkDestroyPending() {
    destroyPending_ = true;
    for (const auto& child : children_) child->MarkDestroyPending();
}

void GameObject::RunDestroyCallbacks() {
    if (destroyCallbacksRun_) return;
    // Set before the calls, so a callback that destroys this object again does not start a second
    // round.
    destroyCallbacksRun_ = true;
    for (std::size_t i = 0; i < components_.size(); ++i) components_[i]->RunDestroy();
    for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->RunDestroyCallbacks();
    // Cleared last, so the callbacks still see the activity the object had.
    activeInHierarchy_ = false;
}

}  // namespace Velm
