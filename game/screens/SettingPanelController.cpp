/*
 * Connects the settings pop-up's sliders and buttons to the audio, the player data and other
 * screens, and keeps the panel fitted to the safe area. A slider change sets the audio source's
 * volume and waits in pendingSound_ or pendingMusic_ until Flush stores it. Flush is reached from
 * LateUpdate once no button or touch is held, and from hiding the panel or logging out.
 * CheckLayout runs on enabling and again in every LateUpdate.
 */
#include "game/screens/SettingPanelController.h"

#include <algorithm>

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "game/audio/SoundManager.h"
#include "game/progress/PlayerDataHandler.h"
#include "game/screens/BaseViewController.h"
#include "game/screens/ViewAnimations.h"
#include "game/screens/ViewManager.h"
#include "game/services/ShareManager.h"
#include "host/session/VeskSdk.h"

namespace Quillmoor {

namespace {
// Touches the object only when its state differs, because UpdateIcons runs on every slider
// movement.
void SetShown(Velm::UI::RectTransform* rect, bool shown) {
    if (rect && rect->gameObject().ActiveSelf() != shown) rect->gameObject().SetActive(shown);
}
float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
}  // namespace

void SettingPanelController::OnShow() {
    ScaleRectTransform(mainPanelTrans, {0, 0}, {1, 1}, 0.5f);
    // The sliders are about to take the stored values, so nothing pending may survive to overwrite
    // them.
    pendingSound_.reset();
    pendingMusic_.reset();
    // Set without notifying: opening the panel writes nothing.
    if (soundSlider) soundSlider->SetValueWithoutNotify(PlayerDataHandler::GetSoundValue());
    if (musicSlider) musicSlider->SetValueWithoutNotify(PlayerDataHandler::GetMusicValue());
    // Called directly, since the silent sets above trigger no change handler to do it.
    UpdateIcons();
}

void SettingPanelController::OnHide() {
    // The panel can close while a finger is still down, when LateUpdate holds back; the value is
    // stored here instead.
    Flush();
    if (mainPanelTrans) mainPanelTrans->transform().SetLocalScale({0, 0, 0});
    gameObject().SetActive(false);
}

void SettingPanelController::ScaleRectTransform(Velm::UI::RectTransform* rect, Velm::Vector2 startScale, Velm::Vector2 endScale,
                                                float scalingTime) {
    StartSequence(ViewAnimations::Scale(rect, startScale, endScale, scalingTime, {}));
}

void SettingPanelController::OnSoundValueChanged(float value) {
    pendingSound_ = Clamp01(value);
    if (SoundManager* sound = SoundManager::Instance)
        if (sound->soundSource) sound->soundSource->SetVolume(*pendingSound_);
    UpdateIcons();
}

void SettingPanelController::OnMusicValueChanged(float value) {
    pendingMusic_ = Clamp01(value);
    if (SoundManager* sound = SoundManager::Instance)
        if (sound->musicSource) sound->musicSource->SetVolume(*pendingMusic_);
    UpdateIcons();
}

void SettingPanelController::OnEnable() {
    // Forgets the fit from before the panel was disabled, so the layout check starts from a blank
    // record.
    lastFit_ = {};
    CheckLayout();
}

void SettingPanelController::CheckLayout() {
    Velm::UI::RectTransform* view = Velm::UI::RectTransform::Of(gameObject());
    if (!view || !safeAreaTrans || !BaseViewController::FitToSafeArea(*view, *safeAreaTrans, BaseViewController::SafeAreaPadding, lastFit_))
        return;
    if (!fitTrans) return;
    const Velm::Rect frame = safeAreaTrans->GetRect();
    const Velm::Vector2 size = fitTrans->SizeDelta();
    // Both sizes are divisors below, so an empty panel keeps its present scale.
    if (!(size.x > 0 && size.y > 0)) return;
    // The tighter side decides, and the cap of 1 means the panel is never enlarged: a frame of 600
    // × 900 around a panel of 800 × 1000 gives min(0.75, 0.9) = 0.75.
    const float scale = std::clamp(std::min(frame.width / size.x, frame.height / size.y), 0.0f, 1.0f);
    fitTrans->transform().SetLocalScale({scale, scale, 1});
}

void SettingPanelController::LateUpdate() {
    CheckLayout();
    if (!HasUnsavedValues()) return;
    // Stored once the drag is over (a tap or a key step ends on the frame it happens).
    if (Velm::Input::GetMouseButton(0) || Velm::Input::TouchCount() > 0) return;
    Flush();
}

void SettingPanelController::Flush() {
    if (!HasUnsavedValues()) return;
    if (pendingSound_) PlayerDataHandler::UpdateSoundValue(*pendingSound_);
    if (pendingMusic_) PlayerDataHandler::UpdateMusicValue(*pendingMusic_);
    // Emptied after the writes, so HasUnsavedValues turns false and the next LateUpdate does not
    // store the same values again.
    pendingSound_.reset();
    pendingMusic_.reset();
    if (SoundManager* sound = SoundManager::Instance) sound->UpdateVolumes();
}

void SettingPanelController::UpdateIcons() {
    // Read from the slider, not the player data, which lags behind during a drag. A missing slider
    // counts as on.
    const bool soundOn = !soundSlider || soundSlider->Value() > 0;
    const bool musicOn = !musicSlider || musicSlider->Value() > 0;
    SetShown(soundOnTrans, soundOn);
    SetShown(soundOffTrans, !soundOn);
    SetShown(musicOnTrans, musicOn);
    SetShown(musicOffTrans, !musicOn);
}

void SettingPanelController::OnClickLeaderboardButton() {
    BaseViewController::PlayButtonSound();
    if (ViewManager::Instance) ViewManager::Instance->OnShowView(ViewType::LEADERBOARD_VIEW);
}

void SettingPanelController::OnClickRateAppButton() {
    BaseViewController::PlayButtonSound();
    if (ShareManager* share = ShareManager::Instance) share->OpenAppUrl();
}

void SettingPanelController::OnClickLogoutButton() {
    // No sound: the app restarts under it.
    Flush();
    OrvexSDK::VeskSdk::Logout();
}

void SettingPanelController::OnClickCloseButton() {
    BaseViewController::PlayButtonSound();
    OnHide();
}

}  // namespace Quillmoor
