#include "engine/core/Scene.h"

#include "engine/core/GameObject.h"

namespace Velm {

Scene::Scene(std::string name) : name_(std::move(name)) {}

Scene::~Scene() { Clear(); }

void Scene::Clear() {
    // Destroy callbacks may create objects in this scene; a few rounds catch them.
    for (int round = 0; round < 4 && !roots_.empty(); ++round) {
        std::vector<std::unique_ptr<GameObject>> dying = std::move(roots_);
        roots_.clear();
        for (auto& o : dying) o->RunDestroyCallbacks();
        while (!dying.empty()) dying.pop_back();
    }
    roots_.clear();
}

}  // namespace Velm
