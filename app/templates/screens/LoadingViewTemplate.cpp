/*
 * Builds the loading screen as a template: a full-screen backdrop, the title picture, a progress
 * bar and a percentage below it. The controller gets pointers to the slider and the percentage
 * text, the two parts that show progress. Everything hangs from the root, without a safe area.
 */
#include "app/templates/screens/ScreenTemplates.h"
#include "app/templates/screens/UiKit.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/screens/LoadingViewController.h"

namespace Quillmoor {

namespace {
constexpr UiKit::Picture kBackground{"Backgrounds/Home"};
constexpr UiKit::Picture kTitle{"Title/Title"};
constexpr UiKit::Picture kTrack{"UI/SliderTrack", 24};
constexpr UiKit::Picture kFill{"UI/SliderFill", 24};
constexpr Velm::Vector2 kTitleSize{760, 380};
constexpr float kTitleFromTop = 620;
constexpr Velm::Vector2 kBarSize{760, 64};
// The bar is 64 high and centred 260 below the middle, so it ends at 292; the percentage, 90 high
// and centred at 350, starts at 305.
constexpr float kBarBelowMiddle = 260;
}  // namespace

Velm::Template LoadingViewTemplate() {
    return Velm::Template("LoadingView", [](Velm::GameObject& root) {
        using Velm::UI::RectTransform;
        RectTransform& view = root.AddComponent<RectTransform>();
        view.Stretch();
        auto& screen = root.AddComponent<LoadingViewController>();
        screen.viewType = ViewType::LOADING_VIEW;

        // The whole screen takes the pointer, so nothing under it is tapped while loading.
        UiKit::Image(UiKit::Fill("Background", root.transform()), kBackground, Velm::Color::FromRgb(0x8FD3F4));
        RectTransform& title = UiKit::Place("GameName", root.transform(), {0.5f, 1}, {0.5f, 0.5f}, {0, -kTitleFromTop}, kTitleSize);
        UiKit::Image(title, kTitle, Velm::Color::FromRgb(0xFFC21C)).SetPreserveAspect(true);

        RectTransform& bar = UiKit::Place("LoadingSlider", root.transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -kBarBelowMiddle}, kBarSize);
        UiKit::Image(bar, kTrack, Velm::Color::FromRgb(0x8A5A3A));
        auto& slider = bar.gameObject().AddComponent<Velm::UI::Slider>();
        // The slider only displays progress: it takes no input and does not change its look with
        // the pointer.
        slider.SetInteractable(false);
        slider.SetTransition(Velm::UI::Selectable::Transition::None);
        RectTransform& fillArea = UiKit::Fill("FillArea", bar.transform(), 6, 6, 6, 6);
        RectTransform& fill = UiKit::Rect("Fill", fillArea.transform());
        // Both anchors lie on the left edge, so the fill starts with no width, while its height
        // follows the fill area: 64 less two margins of 6 is 52.
        fill.SetAnchors({0, 0}, {0, 1});
        fill.SetSizeDelta({0, 0});
        UiKit::Image(fill, kFill, Velm::Color::FromRgb(0x6CC24A)).SetRaycastTarget(false);
        slider.SetFillRect(&fill);
        // Starts the bar empty without raising a change event, in step with the 0% text below.
        slider.SetValueWithoutNotify(0);
        screen.loadingSlider = &slider;

        RectTransform& percent = UiKit::Place("LoadingPercentText", root.transform(), {0.5f, 0.5f}, {0.5f, 0.5f},
                                              {0, -kBarBelowMiddle - 90}, {600, 90});
        screen.loadingPercentText = &UiKit::Text(percent, "0%", 60, Velm::Color::White(), Velm::TextAnchor::MiddleCenter, true);
        screen.loadingPercentText->SetOutline(3, Velm::Color::FromRgb(0x6B3A1F));
    });
}

}  // namespace Quillmoor
