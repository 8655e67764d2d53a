#pragma once

#include <string>

#include "engine/core/Component.h"

namespace Quillmoor {

// Loads another scene as soon as its own scene starts: directly (the first scene hands over to
// the home scene this way) or through the loading screen.
class SceneStarter : public Velm::Component {
public:
    std::string nextScene;
    bool throughLoading = false;

protected:
    void Start() override;
};

}  // namespace Quillmoor
