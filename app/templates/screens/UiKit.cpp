/*
 * Creates the rectangles, pictures, texts and buttons that screens are assembled from. The layout
 * functions make a named child object and set its anchors; the others add components to a
 * rectangle the caller already has, so a layout call comes first. Image does the picture loading
 * for Button and Icon too.
 */
#include "app/templates/screens/UiKit.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace Quillmoor {

using Velm::UI::RectTransform;

std::shared_ptr<Velm::Sprite> UiKit::Load(const Picture& picture) {
    auto sprite = Velm::Engine::Current().GetResources().Load<Velm::Sprite>(picture.name);
    // A missing picture is passed on as null, for Image to handle; with border 0 the sprite's own
    // border is left as it is.
    if (sprite && picture.border > 0) sprite->SetBorder({picture.border, picture.border, picture.border, picture.border});
    return sprite;
}

RectTransform& UiKit::Rect(const std::string& name, Velm::Transform& parent) {
    return Velm::GameObject::Create(name, &parent).AddComponent<RectTransform>();
}

RectTransform& UiKit::Fill(const std::string& name, Velm::Transform& parent, float left, float bottom, float right, float top) {
    RectTransform& r = Rect(name, parent);
    r.SetAnchors({0, 0}, {1, 1});
    r.SetOffsetMin({left, bottom});
    // The upper offset is measured from the parent's top right corner, so moving inwards is
    // negative: margins of 40, 10, 40, 10 in an 820 by 140 box leave 740 by 120.
    r.SetOffsetMax({-right, -top});
    return r;
}

RectTransform& UiKit::Place(const std::string& name, Velm::Transform& parent, Velm::Vector2 anchor, Velm::Vector2 pivot,
                            Velm::Vector2 position, Velm::Vector2 size) {
    RectTransform& r = Rect(name, parent);
    // With both anchors on one point the size delta is the full size. As y points up, a position
    // of {0, -80} from a top anchor lies 80 units below the top.
    r.SetAnchors(anchor, anchor);
    r.SetPivot(pivot);
    r.SetSizeDelta(size);
    r.SetAnchoredPosition(position);
    return r;
}

RectTransform& UiKit::TopBar(const std::string& name, Velm::Transform& parent, float height) {
    RectTransform& r = Rect(name, parent);
    r.SetAnchors({0, 1}, {1, 1});
    r.SetPivot({0.5f, 1});
    r.SetSizeDelta({0, height});
    r.SetAnchoredPosition({0, 0});
    return r;
}

RectTransform& UiKit::BottomBar(const std::string& name, Velm::Transform& parent, float height) {
    RectTransform& r = Rect(name, parent);
    r.SetAnchors({0, 0}, {1, 0});
    r.SetPivot({0.5f, 0});
    r.SetSizeDelta({0, height});
    r.SetAnchoredPosition({0, 0});
    return r;
}

Velm::UI::Image& UiKit::Image(RectTransform& rect, const Picture& picture, Velm::Color fallback) {
    auto& image = rect.gameObject().AddComponent<Velm::UI::Image>();
    if (auto sprite = Load(picture)) {
        image.SetSprite(sprite);
        if (picture.border > 0) image.SetType(Velm::UI::Image::Type::Sliced);
    } else {
        // The fallback colour is used only without a sprite; a loaded picture keeps the Image's
        // own colour, so a tint for both cases needs SetColor afterwards.
        image.SetColor(fallback);
    }
    return image;
}

Velm::UI::Text& UiKit::Text(RectTransform& rect, const std::string& text, int size, Velm::Color colour, Velm::TextAnchor alignment,
                            bool bold) {
    auto& t = rect.gameObject().AddComponent<Velm::UI::Text>();
    t.SetText(text);
    t.SetFontSize(size);
    t.SetColor(colour);
    t.SetAlignment(alignment);
    // Texts let the pointer through, so a label does not block the button under it.
    t.SetRaycastTarget(false);
    if (bold) t.SetFontStyle(Velm::UI::Text::FontStyle::Bold);
    return t;
}

Velm::UI::Button& UiKit::Button(RectTransform& rect, const Picture& picture, Velm::Color fallback, const std::string& label,
                                int labelSize) {
    Image(rect, picture, fallback);
    auto& button = rect.gameObject().AddComponent<Velm::UI::Button>();
    if (!label.empty()) {
        Velm::UI::Text& text = Text(Fill("Label", rect.transform(), 16, 12, 16, 8), label, labelSize, Velm::Color::White(),
                                    Velm::TextAnchor::MiddleCenter, true);
        text.SetOutline(3, Velm::Color{0, 0, 0, 0.45f});
    }
    return button;
}

Velm::UI::Image& UiKit::Icon(RectTransform& rect, const Picture& picture, float share, Velm::Vector2 offset) {
    RectTransform& icon = Rect("Icon", rect.transform());
    icon.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    // The size delta's y equals the height only when the rectangle's vertical anchors coincide, as
    // they do after Place. A title 160 high with a share of 0.7 gets an icon of 112.
    const float side = rect.SizeDelta().y * share;
    icon.SetSizeDelta({side, side});
    icon.SetAnchoredPosition(offset);
    Velm::UI::Image& image = Image(icon, picture, Velm::Color::White());
    image.SetPreserveAspect(true);
    image.SetRaycastTarget(false);
    return image;
}

}  // namespace Quillmoor
