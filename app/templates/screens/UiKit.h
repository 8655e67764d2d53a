#pragma once

#include <memory>
#include <string>

#include "engine/core/Math.h"
#include "engine/render/TextLayout.h"

namespace Velm {
class Sprite;
class Transform;
}  // namespace Velm

namespace Velm::UI {
class Button;
class Image;
class RectTransform;
class Text;
}  // namespace Velm::UI

namespace Quillmoor {

// The building blocks the screen templates are laid out with, in reference units (1080 × 1920,
// y up). Pictures come from the art by name; without the art a rectangle is a plain fill.
class UiKit {
public:
    // A picture and the width of its nine-slice border in pixels (0: stretched whole).
    struct Picture {
        const char* name;
        float border = 0;
    };

    static std::shared_ptr<Velm::Sprite> Load(const Picture& picture);

    static Velm::UI::RectTransform& Rect(const std::string& name, Velm::Transform& parent);
    // Stretched over the parent, inset by the given margins.
    static Velm::UI::RectTransform& Fill(const std::string& name, Velm::Transform& parent, float left = 0, float bottom = 0,
                                         float right = 0, float top = 0);
    // A fixed size placed by anchor (0..1 of the parent) and pivot, at an offset from the anchor.
    static Velm::UI::RectTransform& Place(const std::string& name, Velm::Transform& parent, Velm::Vector2 anchor,
                                          Velm::Vector2 pivot, Velm::Vector2 position, Velm::Vector2 size);
    // A bar across the whole width at the top (pivot at its top) or the bottom (pivot at its
    // bottom) of the parent.
    static Velm::UI::RectTransform& TopBar(const std::string& name, Velm::Transform& parent, float height);
    static Velm::UI::RectTransform& BottomBar(const std::string& name, Velm::Transform& parent, float height);

    static Velm::UI::Image& Image(Velm::UI::RectTransform& rect, const Picture& picture, Velm::Color fallback);
    static Velm::UI::Text& Text(Velm::UI::RectTransform& rect, const std::string& text, int size, Velm::Color colour,
                                Velm::TextAnchor alignment = Velm::TextAnchor::MiddleCenter, bool bold = false);
    // A picture button with a centred label (empty for none).
    static Velm::UI::Button& Button(Velm::UI::RectTransform& rect, const Picture& picture, Velm::Color fallback,
                                    const std::string& label = {}, int labelSize = 56);
    // A square icon centred in the rectangle, a share of its height.
    static Velm::UI::Image& Icon(Velm::UI::RectTransform& rect, const Picture& picture, float share, Velm::Vector2 offset = {});
};

}  // namespace Quillmoor
