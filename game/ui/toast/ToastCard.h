#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Math.h"
#include "engine/render/TextLayout.h"

namespace Velm {
class Font;
class GameObject;
class Transform;
namespace UI {
class CanvasGroup;
class RectTransform;
class Text;
}  // namespace UI
}  // namespace Velm

namespace Quillmoor {

class ToastBackground;
struct ToastOptions;

// One card of the toast overlay: a rounded background with a text label, sized to its text.
// Cards are pooled by the overlay and never destroyed; the object they own lives in the tree.
class ToastCard {
public:
    // Makes the card object below `parent`, anchored at the parent's bottom-left corner.
    explicit ToastCard(Velm::Transform& parent);
    ToastCard(const ToastCard&) = delete;
    ToastCard& operator=(const ToastCard&) = delete;

    void SetActive(bool active);
    // Centres the card on a point of the parent's rectangle, from its bottom-left corner.
    void Place(Velm::Vector2 center);
    // Styles the card and sizes it to the text, shrinking the font and cutting lines until the
    // text fits the safe area. False when not even one line fits at the smallest size: the card
    // then shows nothing and must not be shown.
    bool Fit(std::string_view text, const ToastOptions& options, const std::shared_ptr<Velm::Font>& defaultFont, Velm::Vector2 safeSize);
    // The text's width on one line in layout units (rounded up, plus one), at most maxTextWidth.
    float MeasureWidth(std::string_view text, float maxTextWidth);
    // How many of the first maxLines lines of the text, wrapped in `width`, fit in maxTextHeight;
    // `height` is the height of those lines (0 when none fits).
    int CountFittingLines(std::string_view text, float width, float maxTextHeight, int maxLines, float& height);

    Velm::Vector2 Size() const;
    // Left, bottom, width and height in the parent's units, as last placed.
    Velm::Rect Bounds() const { return bounds; }
    void SetAlpha(float alpha);

    Velm::GameObject& Object() const;
    Velm::UI::Text& Label() const { return *label; }
    ToastBackground& Background() const { return *background; }
    Velm::UI::CanvasGroup& Group() const { return *group; }

private:
    Velm::UI::RectTransform* rect = nullptr;
    Velm::UI::CanvasGroup* group = nullptr;
    ToastBackground* background = nullptr;
    Velm::UI::Text* label = nullptr;
    Velm::UI::RectTransform* labelRect = nullptr;
    Velm::TextLayout measure;
    Velm::Rect bounds{};
};

}  // namespace Quillmoor
