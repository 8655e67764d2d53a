#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Sequence.h"

namespace Quillmoor {

// The start of the "Loading" scene: shows the loading screen, fills its bar from 2 % to 96 % and
// then loads the scene that was asked for in the background; that scene replaces this one.
class LoadingManager : public Velm::Component {
public:
    static constexpr const char* LOADING_SCENE = "Loading";
    // Where the bar goes when nobody named a scene.
    static constexpr const char* FALLBACK_SCENE = "Home";

    // The scene the "Loading" scene loads next.
    static inline std::string targetScene;
    static void SetTargetScene(const std::string& sceneName) { targetScene = sceneName; }

protected:
    void Start() override;

private:
    Velm::Sequence CRLoadTarget();
};

}  // namespace Quillmoor
