#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace Velm {
class Camera;
class Sprite;
class SpriteRenderer;
class TextMesh;
}  // namespace Velm

namespace Velm::UI {
class Text;
}

namespace Quillmoor::Demo {

class Bouncer;

// One picture the board can show: a food, or a coloured tile when the art is not generated.
struct DemoPiece {
    std::shared_ptr<Velm::Sprite> sprite;
    Velm::Color tint;
};

// What the demo's buttons, slider and text field do to the world. The scene fills in the
// pointers; every object they point at lives as long as the scene.
class DemoControls : public Velm::Component {
public:
    std::vector<DemoPiece> pieces;
    struct Cell {
        Velm::SpriteRenderer* picture = nullptr;
        std::size_t piece = 0;  // index into pieces
    };
    std::vector<Cell> cells;
    std::vector<Bouncer*> drifters;
    Velm::Camera* camera = nullptr;
    Velm::TextMesh* caption = nullptr;
    Velm::UI::Text* driftLabel = nullptr;
    // The backgrounds the Tint button steps through; the first is the scene's own.
    std::vector<Velm::Color> backgrounds;

    // Deals every cell a different picture from the one it shows.
    void Shuffle();
    // Paints the background with the next colour.
    void Tint();
    // Sets how fast the drifting pieces move and turn (1 is their authored speed).
    void SetDriftSpeed(float speed);
    // Writes the text on the board; empty text leaves the caption as it is.
    void SetCaption(const std::string& text);

    static std::string DriftLabel(float speed);

private:
    std::size_t background_ = 0;
};

}  // namespace Quillmoor::Demo
