#include "game/screens/LoadingManager.h"

#include <memory>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/screens/LoadingViewController.h"
#include "game/screens/ViewManager.h"

namespace Quillmoor {

void LoadingManager::Start() { StartSequence(CRLoadTarget()); }

Velm::Sequence LoadingManager::CRLoadTarget() {
    ViewManager* views = ViewManager::Instance;
    if (views) views->OnShowView(ViewType::LOADING_VIEW);
    LoadingViewController* screen = views ? views->LoadingViewController() : nullptr;
    float amount = 0;
    co_await Velm::Wait::Seconds(0.01);
    // Single-precision steps of 0.02: 48 of them end at 0.96, so the bar never shows 100 %.
    do {
        amount += 0.02f;
        if (screen) screen->SetLoadingAmount(amount);
        if (amount < 0.95f) co_await Velm::Wait::Seconds(0.01);
    } while (amount < 0.95f);

    auto& scenes = Velm::Engine::Current().Scenes();
    std::string target = targetScene;
    if (target.empty() || !scenes.IsRegistered(target)) {
        Velm::Log::Error("The loading screen has no scene to load ('" + target + "'); going to " + FALLBACK_SCENE);
        target = FALLBACK_SCENE;
    }
    std::shared_ptr<Velm::AsyncOperation> operation = scenes.LoadSceneAsync(target);
    // Polled in a loop rather than through a capturing condition: GCC 12 destroys a lambda
    // temporary of a co_await expression twice when the suspended sequence is destroyed, which
    // released the operation while the scene manager still used it.
    while (!operation->IsDone()) co_await Velm::Wait::NextFrame();
}

}  // namespace Quillmoor
