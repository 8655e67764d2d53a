#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/core/Signal.h"

namespace Velm {

// Progress of a background scene load, polled once per frame by whoever started it.
class AsyncOperation {
public:
    float Progress() const { return progress_; }
    bool IsDone() const { return done_; }

private:
    friend class SceneManager;
    float progress_ = 0;
    bool done_ = false;
};

// Scenes registered by name with the function that builds them. A load replaces the active scene
// after the frame; objects marked persistent live in a scene of their own and survive.
class SceneManager {
public:
    using Builder = std::function<void(Scene&)>;

    SceneManager();
    ~SceneManager();

    // Resources named in preload are loaded step by step during a background load.
    void Register(const std::string& name, Builder builder, std::vector<std::string> preload = {});
    bool IsRegistered(const std::string& name) const;

    // Replaces the active scene at the end of this frame. An unknown name is logged and ignored.
    void LoadScene(const std::string& name);
    // Loads over several frames; the scene becomes active at the end of the frame on which the
    // operation reports done.
    std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name);

    Scene& ActiveScene() { return *active_; }
    Scene& PersistentScene() { return *persistent_; }
    // Old and new scene names.
    Signal<const std::string&, const std::string&>& ActiveSceneChanged() { return activeSceneChanged_; }

    // Called by the engine at the end of every frame.
    void ProcessPendingLoad();
    bool HasPendingLoad() const { return !pending_.empty(); }
    // Destroys every scene now, the persistent one included (engine shutdown).
    void UnloadAll();

private:
    struct Entry {
        Builder builder;
        std::vector<std::string> preload;
    };
    void Activate(const std::string& name);

    std::map<std::string, Entry> entries_;
    std::unique_ptr<Scene> active_;
    std::unique_ptr<Scene> persistent_;
    std::string pending_;
    std::shared_ptr<AsyncOperation> pendingOperation_;
    std::size_t preloadIndex_ = 0;
    Signal<const std::string&, const std::string&> activeSceneChanged_;
};

}  // namespace Velm
