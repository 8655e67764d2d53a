/*
 * Holds the registered scene builders and swaps the active scene between frames. Both load calls
 * merely record a request, a later one replacing an earlier; ProcessPendingLoad carries it out,
 * preloading first for a background load, and Activate then clears, builds and announces. The
 * persistent scene is left alone until UnloadAll.
 */
#include "engine/core/SceneManager.h"

#include <algorithm>
#include <exception>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"

namespace Velm {

SceneManager::SceneManager()
    : active_(std::make_unique<Scene>("Untitled")), persistent_(std::make_unique<Scene>("DontDestroyOnLoad")) {}

SceneManager::~SceneManager() = default;

void SceneManager::Register(const std::string& name, Builder builder, std::vector<std::string> preload) {
    entries_[name] = Entry{std::move(builder), std::move(preload)};
}

bool SceneManager::IsRegistered(const std::string& name) const { return entries_.count(name) > 0; }

void SceneManager::LoadScene(const std::string& name) {
    if (!IsRegistered(name)) {
        Log::Error("Scene '" + name + "' is not registered; staying in '" + active_->Name() + "'");
        return;
    }
    pending_ = name;
    pendingOperation_.reset();
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name) {
    auto operation = std::make_shared<AsyncOperation>();
    if (!IsRegistered(name)) {
        Log::Error("Scene '" + name + "' is not registered; staying in '" + active_->Name() + "'");
        // Finished at once, so that a caller polling the operation does not wait forever.
        operation->done_ = true;
        operation->progress_ = 1;
        return operation;
    }
    pending_ = name;
    pendingOperation_ = operation;
    preloadIndex_ = 0;
    return operation;
}

void SceneManager::ProcessPendingLoad() {
    if (pending_.empty()) return;
    if (pendingOperation_) {
        // A background load warms one named resource per frame before the switch.
        const auto& preload = entries_[pending_].preload;
        // At least one step, so an empty list does not divide by zero.
        const std::size_t steps = std::max<std::size_t>(1, preload.size());
        if (preloadIndex_ < preload.size()) Engine::Current().GetResources().Preload(preload[preloadIndex_]);
        ++preloadIndex_;
        // The last tenth is kept for building: three resources report 0.3, 0.6 and 0.9, and the
        // third call goes on to switch.
        pendingOperation_->progress_ = 0.9f * static_cast<float>(preloadIndex_) / static_cast<float>(steps);
        if (preloadIndex_ < steps) return;
    }
    // The request is taken out before Activate, so a load requested by a builder or destroy
    // callback survives until the next call.
    const std::string name = std::move(pending_);
    pending_.clear();
    auto operation = std::move(pendingOperation_);
    Activate(name);
    if (operation) {
        operation->progress_ = 1;
        operation->done_ = true;
    }
}

void SceneManager::Activate(const std::string& name) {
    // Copied because the scene owning this name is destroyed below.
    const std::string previous = active_->Name();
    active_->Clear();
    active_ = std::make_unique<Scene>(name);
    Engine& engine = Engine::Current();
    engine.BeginConstruction();
    try {
        entries_[name].builder(*active_);
    } catch (const std::exception& e) {
        // The partly built scene stays active, and EndConstruction and the change signal still
        // follow.
        Log::Error("Building scene '" + name + "' failed: " + e.what());
    }
    engine.EndConstruction();
    activeSceneChanged_.Emit(previous, name);
}

void SceneManager::UnloadAll() {
    pending_.clear();
    // Active objects go first, while the persistent ones still exist for their destroy callbacks.
    active_->Clear();
    persistent_->Clear();
}

}  // namespace Velm
