/*
 * Builds the start-up failure panel from engine UI objects and turns its button clicks into the
 * signals its owner connects to. Create assembles the whole tree once under an inactive root. Show
 * then switches that root on and off, and supplies an event system when none is found.
 */
#include "host/session/VeskFailureOverlay.h"

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace OrvexSDK {
namespace {

using namespace Velm;
using namespace Velm::UI;

RectTransform& Area(const std::string& name, Transform& parent, Vector2 min, Vector2 max) {
    RectTransform& rect = GameObject::Create(name, &parent).AddComponent<RectTransform>();
    rect.SetAnchors(min, max);
    // With zero offsets the rectangle fills exactly the part of its parent between the anchors.
    rect.SetOffsetMin({0, 0});
    rect.SetOffsetMax({0, 0});
    return rect;
}

Text& Label(RectTransform& rect, const std::string& text, int size) {
    Text& label = rect.gameObject().AddComponent<Text>();
    label.SetText(text);
    label.SetFontSize(size);
    label.SetColor(Color::FromRgb(0xFFFFFF));
    label.SetAlignment(TextAnchor::MiddleCenter);
    label.SetRaycastTarget(false);
    return label;
}

Button& AddButton(const std::string& text, Transform& parent, float top) {
    RectTransform& rect = GameObject::Create(text, &parent).AddComponent<RectTransform>();
    rect.SetAnchors({0.1f, 1}, {0.9f, 1});
    rect.SetPivot({0.5f, 1});
    // Both vertical anchors lie on the parent's top edge and offsets grow upwards. With top 150
    // and ButtonHeight 64 the button reaches from 150 to 278 units below that edge.
    rect.SetOffsetMin({0, -top - VeskFailureOverlay::ButtonHeight * 2});
    rect.SetOffsetMax({0, -top});
    rect.gameObject().AddComponent<UI::Image>().SetColor(Color::FromRgb(0x3C7A3C));
    Button& button = rect.gameObject().AddComponent<Button>();
    Label(Area("Label", rect.transform(), {0, 0}, {1, 1}), text, 48);
    return button;
}

}  // namespace

VeskFailureOverlay& VeskFailureOverlay::Create(Transform& parent) {
    GameObject& root = GameObject::Create("Failure Overlay", &parent);
    root.SetActive(false);
    Canvas& canvas = root.AddComponent<Canvas>();
    canvas.SetSortingOrder(32000);
    root.AddComponent<CanvasScaler>().SetMatchWidthOrHeight(0.5f);
    VeskFailureOverlay& overlay = root.AddComponent<VeskFailureOverlay>();

    RectTransform& area = Area("Area", root.transform(), {0.1f, 0.3f}, {0.9f, 0.6f});
    area.gameObject().AddComponent<UI::Image>().SetColor(Color::FromRgb(0x202020, 0.92f));
    RectTransform& message = Area("Message", area.transform(), {0, 0.62f}, {1, 1});
    Label(message, Message, 44).SetHorizontalOverflow(Text::HorizontalOverflow::Wrap);
    AddButton("Retry", area.transform(), 150).OnClick().Connect([&overlay] { overlay.retry_.Emit(); });
    // The first button ends at 150 + 128 = 278, so this one starts at 298, leaving a gap of 20.
    AddButton("Quit", area.transform(), 150 + ButtonHeight * 2 + 20).OnClick().Connect([&overlay] { overlay.quit_.Emit(); });
    return overlay;
}

void VeskFailureOverlay::Show(bool shown) {
    // Without an event system the buttons would get no clicks. A new one hangs below the overlay,
    // so it is switched off and destroyed together with it.
    if (shown && !Engine::Current().FindObjectOfType<EventSystem>())
        GameObject::Create("EventSystem", &transform()).AddComponent<EventSystem>();
    gameObject().SetActive(shown);
}

bool VeskFailureOverlay::Shown() const { return gameObject().ActiveSelf(); }

}  // namespace OrvexSDK
