/*
 * Drives two audio sources, one for overlapping effects and one for looping music whose volume is
 * faded frame by frame. Each music request cancels the running fade first, then changes the source
 * and passes a new fade to StartFade, which keeps its handle in fade_. Sequences run only on an
 * active object, so the music requests also leave the source in a fitting state when no fade can
 * run. The player's volumes come from PlayerDataHandler.
 */
#include "game/audio/SoundManager.h"

#include <algorithm>

#include "engine/audio/AudioSource.h"
#include "engine/core/Clock.h"
#include "engine/core/GameObject.h"
#include "game/progress/PlayerDataHandler.h"

namespace Quillmoor {

SoundManager* SoundManager::Instance = nullptr;

// The first manager to wake keeps Instance. OnDestroy clears it only for that one, so destroying a
// second manager leaves the first reachable.
void SoundManager::Awake() {
    if (!Instance) Instance = this;
}

void SoundManager::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

void SoundManager::Start() { StartSequence(CRApplyVolumesNextFrame()); }

Velm::Sequence SoundManager::CRApplyVolumesNextFrame() {
    co_await Velm::Wait::NextFrame();
    UpdateVolumes();
}

// Clamped here, so a stored value outside 0 to 1 never reaches a source or becomes the goal of a
// fade.
float SoundManager::SoundValue() const { return std::clamp(PlayerDataHandler::GetSoundValue(), 0.0f, 1.0f); }
float SoundManager::MusicValue() const { return std::clamp(PlayerDataHandler::GetMusicValue(), 0.0f, 1.0f); }

void SoundManager::UpdateVolumes() {
    if (soundSource) soundSource->SetVolume(SoundValue());
    if (musicSource) musicSource->SetVolume(MusicValue());
}

void SoundManager::PlaySound(const Clip& clip) {
    if (clip && soundSource) soundSource->PlayOneShot(clip);
}

void SoundManager::PlayMusic(const Clip& clip, float increaseVolumeTime) {
    if (!musicSource) return;
    // The newest request wins: a fade-out still running must not stop this music.
    CancelFade();
    musicSource->SetClip(clip);
    musicSource->SetLoop(true);
    musicSource->Play();
    // This is the volume that stays when the object is inactive and StartFade drops the fade.
    // Otherwise CRFadeIn starts by setting it to 0.
    musicSource->SetVolume(MusicValue());
    StartFade(CRFadeIn(increaseVolumeTime, MusicValue()));
}

void SoundManager::StopMusic(float decreaseVolumeTime) {
    if (!musicSource) return;
    CancelFade();
    // No fade can run here, so the end state of CRFadeOut is applied directly.
    if (!gameObject().ActiveInHierarchy()) {
        musicSource->SetVolume(0);
        musicSource->Stop();
        return;
    }
    StartFade(CRFadeOut(decreaseVolumeTime, false));
}

void SoundManager::PauseMusic(float decreaseVolumeTime) {
    if (!musicSource) return;
    CancelFade();
    if (!gameObject().ActiveInHierarchy()) {
        musicSource->Pause();
        return;
    }
    StartFade(CRFadeOut(decreaseVolumeTime, true));
}

void SoundManager::ResumeMusic(float increaseVolumeTime) {
    if (!musicSource) return;
    CancelFade();
    musicSource->UnPause();
    musicSource->SetVolume(MusicValue());
    StartFade(CRFadeIn(increaseVolumeTime, MusicValue()));
}

void SoundManager::CancelFade() {
    if (fade_.Valid()) StopSequence(fade_);
    fade_ = {};
}

void SoundManager::StartFade(Velm::Sequence fade) {
    // An inactive object runs no sequences: the fade is cut to its end.
    if (!gameObject().ActiveInHierarchy()) {
        fade_ = {};
        return;
    }
    fade_ = StartSequence(std::move(fade));
}

Velm::Sequence SoundManager::CRFadeIn(float seconds, float goal) {
    musicSource->SetVolume(0);
    float t = 0;
    // For 0 seconds or less the loop is skipped, which also avoids the division. With 2 seconds
    // and a goal of 0.8, the volume is 0.2 after half a second.
    while (t < seconds) {
        t += Velm::Time::DeltaTime();
        musicSource->SetVolume(std::clamp(t / seconds, 0.0f, 1.0f) * goal);
        co_await Velm::Wait::NextFrame();
    }
    musicSource->SetVolume(goal);
}

Velm::Sequence SoundManager::CRFadeOut(float seconds, bool pause) {
    // Starts from the source's present volume, not the player's setting, so cutting into a fade-in
    // causes no jump.
    const float start = musicSource->Volume();
    float t = 0;
    while (t < seconds) {
        t += Velm::Time::DeltaTime();
        musicSource->SetVolume(start * (1.0f - std::clamp(t / seconds, 0.0f, 1.0f)));
        co_await Velm::Wait::NextFrame();
    }
    if (pause) {
        musicSource->Pause();
        // Restored only after pausing, so the rise is not heard.
        musicSource->SetVolume(start);
    } else {
        musicSource->SetVolume(0);
        musicSource->Stop();
    }
}

}  // namespace Quillmoor
