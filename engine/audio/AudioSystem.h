#pragma once

#include <memory>

namespace Velm {

class AudioClip;
class AudioSource;

enum class AudioBackend {
    // Mixed by SDL_mixer to SDL's audio device (SDL_AUDIODRIVER=dummy where there is no sound card).
    Device,
    // Nothing is mixed; every source keeps the same observable state (clip, playing, paused,
    // volume, clips started), and clips end after their length in the engine's real time, so
    // that a headless run is the same run every time.
    Silent,
};

// The process's mixer: opened once, by the first clip load or play, or explicitly. When the
// device cannot be opened the failure is logged once and the system goes silent.
//
// Channels: a fixed set of mixer channels, the first few kept for the main clip of a source
// (Play, looping music), the rest shared by one-shots. Each channel remembers the source that
// started it, so that a source's volume, pause and stop reach every sound it still plays.
//
// One clip sounds on at most kPlaysOfOneClip effect channels at once: a burst of the same clip
// (thirty coins landing) restarts the oldest of its copies instead of taking every channel, so
// each new play is still heard from its start and other effects keep channels to play on.
class AudioSystem {
public:
    static constexpr int kChannels = 32;
    static constexpr int kMainChannels = 8;
    static constexpr int kPlaysOfOneClip = 4;
    static constexpr int kFrequency = 44100;

    // Opens with the given backend; a Device that fails falls back to Silent. Opening again with
    // another backend closes first. True when a backend is running (always, after the call).
    static bool Open(AudioBackend backend = AudioBackend::Device);
    static void EnsureOpen();
    static void Close();
    static bool IsOpen();
    static AudioBackend Backend();
    // Whether clips can be decoded (so that lengths are known); false only when even the silent
    // backend found no decoder.
    static bool CanDecode();

    // Sounds playing now on any channel (paused ones excluded).
    static int PlayingChannelCount();

private:
    friend class AudioSource;

    static int StartMain(const AudioSource& owner, const std::shared_ptr<AudioClip>& clip, float volume, bool loop);
    static int StartOneShot(const AudioSource& owner, const std::shared_ptr<AudioClip>& clip, float volume, float scale);
    static void ApplyVolume(const AudioSource& owner, float volume);
    static void SetPaused(const AudioSource& owner, bool paused);
    static void Stop(const AudioSource& owner, bool mainOnly);
    // Stops and forgets every channel of the source (it is going away).
    static void Release(const AudioSource& owner);
    static bool MainPlaying(const AudioSource& owner);
    static int OneShotsPlaying(const AudioSource& owner);
};

}  // namespace Velm
