#pragma once

#include <optional>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "game/screens/BaseViewController.h"

namespace Velm::UI {
class RectTransform;
class Slider;
}  // namespace Velm::UI

namespace Quillmoor {

// The home screen's settings pop-up: the sound and music volume sliders with their on and off
// icons, and the leaderboard, rate-app, sign-out and close buttons.
//
// A slider dragged moves the volume at once, but the player record (and with it the cloud copy)
// is written only when the finger lets go or the panel closes: a drag would otherwise rewrite the
// whole record dozens of times a second.
class SettingPanelController : public Velm::Component {
public:
    // Editor-supplied.
    Velm::UI::RectTransform* mainPanelTrans = nullptr;
    Velm::UI::RectTransform* soundOnTrans = nullptr;
    Velm::UI::RectTransform* soundOffTrans = nullptr;
    Velm::UI::RectTransform* musicOnTrans = nullptr;
    Velm::UI::RectTransform* musicOffTrans = nullptr;
    Velm::UI::Slider* soundSlider = nullptr;
    Velm::UI::Slider* musicSlider = nullptr;
    // The buttons, for scripted taps.
    Velm::UI::RectTransform* leaderboardButtonTrans = nullptr;
    Velm::UI::RectTransform* rateAppButtonTrans = nullptr;
    Velm::UI::RectTransform* logoutButtonTrans = nullptr;
    Velm::UI::RectTransform* closeButtonTrans = nullptr;
    // The frame the panel is centred in, kept inside the device's safe area, and the holder of the
    // panel, scaled down when the frame is smaller than the panel.
    Velm::UI::RectTransform* safeAreaTrans = nullptr;
    Velm::UI::RectTransform* fitTrans = nullptr;

    void OnShow();
    void OnHide();
    void OnSoundValueChanged(float value);
    void OnMusicValueChanged(float value);
    void OnClickLeaderboardButton();
    void OnClickRateAppButton();
    void OnClickLogoutButton();
    void OnClickCloseButton();
    void ScaleRectTransform(Velm::UI::RectTransform* rect, Velm::Vector2 startScale, Velm::Vector2 endScale, float scalingTime);

    // Slider values not stored yet.
    bool HasUnsavedValues() const { return pendingSound_.has_value() || pendingMusic_.has_value(); }
    // Stores the slider values not stored yet.
    void Flush();

protected:
    void OnEnable() override;
    void LateUpdate() override;

private:
    void UpdateIcons();
    void CheckLayout();

    std::optional<float> pendingSound_;
    std::optional<float> pendingMusic_;
    BaseViewController::SafeAreaFit lastFit_{};
};

}  // namespace Quillmoor
