/*
 * Builds the template for coin flights and amount labels. One root holds both a coin picture and a
 * text label, centred on the same point, and the controller gets pointers to each so that one
 * instance can serve as either. A canvas group on the root covers the two together.
 */
#include "app/templates/coins/CoinEffectTemplate.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/render/Sprite.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/effects/CoinEffectController.h"

namespace Quillmoor {

namespace {
// Authored values, in reference layout units (1080 x 1920).
constexpr Velm::Vector2 kCoinSize{84, 84};
// Much wider than the coin, to give an amount room on one line.
constexpr Velm::Vector2 kLabelSize{320, 110};
constexpr int kLabelFontSize = 72;
constexpr Velm::Color kLabelColour = Velm::Color::FromRgb(0xFFD54A);
constexpr Velm::Color kLabelOutline = Velm::Color::FromRgb(0x6B3A1F);
constexpr Velm::Color kCoinFallback = Velm::Color::FromRgb(0xF2B705);

// Only the size is set; the position and anchors stay at the RectTransform's defaults.
Velm::UI::RectTransform& AddCentred(const char* name, Velm::Transform& parent, Velm::Vector2 size) {
    Velm::GameObject& o = Velm::GameObject::Create(name, &parent);
    auto& rect = o.AddComponent<Velm::UI::RectTransform>();
    rect.SetSizeDelta(size);
    return rect;
}
}  // namespace

Velm::Template CoinEffectTemplate() {
    return Velm::Template("CoinEffect", [](Velm::GameObject& root) {
        auto& rect = root.AddComponent<Velm::UI::RectTransform>();
        rect.SetSizeDelta(kCoinSize);
        auto& group = root.AddComponent<Velm::UI::CanvasGroup>();
        // The effect flies over other controls, so it must not catch taps meant for them.
        group.SetBlocksRaycasts(false);
        group.SetInteractable(false);

        auto& coin = AddCentred("RewardCash", root.transform(), kCoinSize);
        auto& picture = coin.gameObject().AddComponent<Velm::UI::Image>();
        // Without the picture the image stays a plain rectangle in the fallback colour, so the
        // flight can still be seen.
        if (auto sprite = Velm::Engine::Current().GetResources().Load<Velm::Sprite>("UI/Coin"))
            picture.SetSprite(sprite);
        else
            picture.SetColor(kCoinFallback);
        picture.SetPreserveAspect(true);
        picture.SetRaycastTarget(false);

        auto& label = AddCentred("UpdateCash", root.transform(), kLabelSize);
        auto& text = label.gameObject().AddComponent<Velm::UI::Text>();
        text.SetFontSize(kLabelFontSize);
        text.SetFontStyle(Velm::UI::Text::FontStyle::Bold);
        text.SetColor(kLabelColour);
        text.SetOutline(4, kLabelOutline);
        text.SetAlignment(Velm::TextAnchor::MiddleCenter);
        // An amount wider than the label's 320 units runs past its edges instead of wrapping.
        text.SetHorizontalOverflow(Velm::UI::Text::HorizontalOverflow::Overflow);
        text.SetRaycastTarget(false);
        // A new instance starts as a coin; the label stays hidden until it is switched on.
        label.gameObject().SetActive(false);

        auto& controller = root.AddComponent<CoinEffectController>();
        controller.rectTransform = &rect;
        controller.rewardCashPanel = &coin.gameObject();
        controller.updateCashPanel = &label.gameObject();
        controller.canvasGroup = &group;
        controller.cashText = &text;
    });
}

}  // namespace Quillmoor
