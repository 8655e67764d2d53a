#pragma once

#include <memory>

#include "engine/core/Component.h"

namespace Velm {

class AudioClip;

// Plays clips: one-shots that may overlap, or one looping clip (music), at a volume 0..1.
// The volume reaches every sound the source plays, including one-shots already playing
// (each at the volume times its own scale). Disabling or destroying the source stops it.
class AudioSource : public Component {
public:
    ~AudioSource() override;

    void SetClip(std::shared_ptr<AudioClip> clip);  // stops the current clip when it changes
    const std::shared_ptr<AudioClip>& Clip() const { return clip_; }
    void SetLoop(bool loop);  // takes effect at the next Play
    bool Loop() const { return loop_; }
    void SetVolume(float volume);
    float Volume() const;

    // Starts the clip from its beginning (restarting it if it plays). Without a clip, nothing.
    void Play();
    // Stops the clip and every one-shot of this source.
    void Stop();
    // Holds everything the source plays now, and lets it go on. A one-shot started while paused
    // plays.
    void Pause();
    void UnPause();
    bool IsPaused() const { return paused_; }
    // True while the clip or any one-shot of this source is heard (paused sounds are not).
    bool IsPlaying() const;
    void PlayOneShot(const std::shared_ptr<AudioClip>& clip, float volumeScale = 1.0f);

    // Sounds started by Play and PlayOneShot since the source was made.
    int ClipsStarted() const { return clipsStarted_; }
    int OneShotsPlaying() const;

protected:
    void OnDisable() override;

private:
    std::shared_ptr<AudioClip> clip_;
    float volume_ = 1;
    bool loop_ = false;
    bool paused_ = false;
    int clipsStarted_ = 0;
};

}  // namespace Velm
