#include "game/audio/SoundManager.h"

#include <algorithm>

#include "engine/audio/AudioSource.h"
#include "engine/core/Clock.h"
#include "engine/core/GameObject.h"

namespace Quillmoor {

SoundManager* SoundManager::Instance = nullptr;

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

// Until the player record holds the two settings, both volumes are full.
float SoundManager::SoundValue() const { return 1.0f; }
float SoundManager::MusicValue() const { return 1.0f; }

void SoundManager::UpdateVolumes() {
    if (soundSource) soundSource->SetVolume(SoundValue());
    if (musicSource) musicSource->SetVolume(MusicValue());
}

void SoundManager::PlaySound(const Clip& clip) {
    if (clip && soundSource) soundSource->PlayOneShot(clip);
}

void SoundManager::PlayMusic(const Clip& clip, float increaseVolumeTime) {
    if (!musicSource || !gameObject().ActiveInHierarchy()) return;
    musicSource->SetClip(clip);
    musicSource->SetLoop(true);
    musicSource->Play();
    StartSequence(CRFadeIn(increaseVolumeTime, MusicValue()));
}

void SoundManager::StopMusic(float decreaseVolumeTime) {
    if (!musicSource || !gameObject().ActiveInHierarchy()) return;
    StartSequence(CRFadeOut(decreaseVolumeTime, false));
}

void SoundManager::PauseMusic(float decreaseVolumeTime) {
    if (!musicSource || !gameObject().ActiveInHierarchy()) return;
    StartSequence(CRFadeOut(decreaseVolumeTime, true));
}

void SoundManager::ResumeMusic(float increaseVolumeTime) {
    if (!musicSource || !gameObject().ActiveInHierarchy()) return;
    musicSource->UnPause();
    StartSequence(CRFadeIn(increaseVolumeTime, MusicValue()));
}

Velm::Sequence SoundManager::CRFadeIn(float seconds, float goal) {
    musicSource->SetVolume(0);
    float t = 0;
    while (t < seconds) {
        t += Velm::Time::DeltaTime();
        musicSource->SetVolume(std::clamp(t / seconds, 0.0f, 1.0f) * goal);
        co_await Velm::Wait::NextFrame();
    }
    musicSource->SetVolume(goal);
}

Velm::Sequence SoundManager::CRFadeOut(float seconds, bool pause) {
    const float start = musicSource->Volume();
    float t = 0;
    while (t < seconds) {
        t += Velm::Time::DeltaTime();
        musicSource->SetVolume(start * (1.0f - std::clamp(t / seconds, 0.0f, 1.0f)));
        co_await Velm::Wait::NextFrame();
    }
    if (pause) {
        musicSource->Pause();
        musicSource->SetVolume(start);
    } else {
        musicSource->SetVolume(0);
        musicSource->Stop();
    }
}

}  // namespace Quillmoor
