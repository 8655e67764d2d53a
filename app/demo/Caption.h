#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/TextRenderer.h"

namespace Quillmoor::Demo {

// A wrapped paragraph on a translucent panel at the bottom of the screen, drawn as a screen
// overlay above the world.
class Caption : public Velm::Component {
public:
    std::string text;
    int fontSize = 34;  // at the reference height of 1920 pixels

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void Draw(Velm::Renderer& renderer);
    Velm::TextRenderer renderer_;
    int overlay_ = 0;
};

}  // namespace Quillmoor::Demo
