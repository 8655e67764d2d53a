/*
 * Keeps a source's settings (clip, volume, loop, pause) and hands the playing to AudioSystem,
 * which finds this source's channels by its address. Play and PlayOneShot need a clip and an
 * enabled component, and count a start only when a channel was given.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace Velm {

AudioSource::~AudioSource() { AudioSystem::Release(*this); }

void AudioSource::SetClip(std::shared_ptr<AudioClip> clip) {
    if (clip == clip_) return;
    // Only the main clip stops; one-shots already sounding play on.
    AudioSystem::Stop(*this, /*mainOnly=*/true);
    clip_ = std::move(clip);
}

void AudioSource::SetLoop(bool loop) { loop_ = loop; }

void AudioSource::SetVolume(float volume) {
    volume_ = std::clamp(volume, 0.0f, 1.0f);
    AudioSystem::ApplyVolume(*this, volume_);
}

float AudioSource::Volume() const { return volume_; }

void AudioSource::Play() {
    if (!clip_) return;
    if (!IsActiveAndEnabled()) {
        Log::Warning("An inactive audio source on '" + gameObject().Name() + "' cannot play");
        return;
    }
    // Also resumes held one-shots, and clears paused_ so that a later Pause is not ignored.
    UnPause();
    if (AudioSystem::StartMain(*this, clip_, volume_, loop_) >= 0) ++clipsStarted_;
}

void AudioSource::Stop() {
    AudioSystem::Stop(*this, /*mainOnly=*/false);
    paused_ = false;
}

void AudioSource::Pause() {
    if (paused_) return;
    paused_ = true;
    AudioSystem::SetPaused(*this, true);
}

void AudioSource::UnPause() {
    if (!paused_) return;
    paused_ = false;
    AudioSystem::SetPaused(*this, false);
}

bool AudioSource::IsPlaying() const {
    return AudioSystem::MainPlaying(*this) || AudioSystem::OneShotsPlaying(*this) > 0;
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& clip, float volumeScale) {
    if (!clip) return;
    if (!IsActiveAndEnabled()) {
        Log::Warning("An inactive audio source on '" + gameObject().Name() + "' cannot play");
        return;
    }
    // A scale above 1 is passed on: volume 0.5 with scale 1.5 plays at 0.75.
    if (AudioSystem::StartOneShot(*this, clip, volume_, std::max(volumeScale, 0.0f)) >= 0) ++clipsStarted_;
}

int AudioSource::OneShotsPlaying() const { return AudioSystem::OneShotsPlaying(*this); }

void AudioSource::OnDisable() { Stop(); }

}  // namespace Velm
