/*
 * Plays clips on a fixed table of channels, through SDL_mixer on a device or by timing alone on
 * the silent backend. Channels below kMainChannels carry the sources' main clips, the rest
 * one-shots. A start picks a channel, and Start halts it, plays on it and records owner, clip and
 * start time; later calls find a source's channels by comparing owner addresses. An ended sound
 * keeps its entry until the channel is halted or reused, so Busy or Sounding tells whether it
 * still runs.
 */
#include "engine/audio/AudioSystem.h"

#include <SDL.h>

#include <array>
#include <cmath>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/audio/MixerLibrary.h"
#include "engine/core/Log.h"

namespace Velm {

namespace {

struct Channel {
    const AudioSource* owner = nullptr;
    std::shared_ptr<AudioClip> clip;  // kept alive while the mixer may read it
    float scale = 1;
    bool main = false;
    bool loop = false;
    bool streamed = false;  // played by the mixer's one music stream, not by the channel
    // The silent backend's own account of the channel.
    bool active = false;
    bool paused = false;
    double started = 0;  // when it would have started had it never paused
    double pausedAt = 0;
};

// The subsystem and mixer flags record how far opening got, so ShutDown undoes just those steps.
// The warned flags survive ShutDown, which limits each of these warnings to one per process.
struct State {
    bool open = false;
    AudioBackend backend = AudioBackend::Device;
    bool subsystem = false;
    bool mixer = false;  // Mix_OpenAudio succeeded: clips can be decoded
    bool silentDecoderPending = false;  // the silent backend opens its decoder when first needed
    bool warnedDevice = false;
    bool warnedNoDecoder = false;
    bool warnedNoChannel = false;
    std::array<Channel, AudioSystem::kChannels> channels;
};

State& S() {
    static State state;
    return state;
}

// False for the silent backend even when its decoder has a mixer open, which keeps that mixer from
// being asked to play.
bool Mixing() { return S().open && S().backend == AudioBackend::Device; }

// The silent backend runs on the engine's real time, so a stepped run is the same run.
double Now() {
    return Engine::HasCurrent() ? Engine::Current().GetClock().RealTime() : static_cast<double>(SDL_GetTicks64()) / 1000.0;
}

int ToMixVolume(float volume) {
    // Volume times scale can pass 1, hence the clamp: 0.75 gives 96 of 128, and 1.5 gives 128.
    const float v = volume < 0 ? 0 : (volume > 1 ? 1 : volume);
    return static_cast<int>(std::lround(v * MIX_MAX_VOLUME));
}

bool SilentRunning(const Channel& c) {
    if (!c.active) return false;
    if (c.loop || c.paused) return true;
    const double played = Now() - c.started;
    // A clip of unknown length has length 0 and ends at once, as 0 < 0 is false.
    return c.clip && played < c.clip->Length();
}

// Taken by a sound, playing or paused.
bool Busy(int ch) {
    const Channel& c = S().channels[static_cast<std::size_t>(ch)];
    // The mixer counts a paused sound as playing, which is what is wanted here; Sounding asks
    // about the pause separately.
    if (Mixing()) return c.streamed ? Mixer().PlayingMusic() != 0 : Mixer().Playing(ch) != 0;
    return SilentRunning(c);
}

// Sounding now: taken and not paused.
bool Sounding(int ch) {
    const Channel& c = S().channels[static_cast<std::size_t>(ch)];
    if (Mixing() && c.streamed) return Mixer().PlayingMusic() != 0 && Mixer().PausedMusic() == 0;
    if (Mixing()) return Mixer().Playing(ch) != 0 && Mixer().Paused(ch) == 0;
    return SilentRunning(c) && !c.paused;
}

void Halt(int ch) {
    Channel& c = S().channels[static_cast<std::size_t>(ch)];
    if (Mixing()) c.streamed ? Mixer().HaltMusic() : Mixer().HaltChannel(ch);
    c = Channel{};
}

void SetChannelVolume(int ch, const Channel& c, float volume) {
    if (c.streamed)
        Mixer().VolumeMusic(ToMixVolume(volume));
    else
        Mixer().Volume(ch, ToMixVolume(volume));
}

// The mixer has one music stream: a channel that streams takes it from any other.
int StartStream(int ch, const std::shared_ptr<AudioClip>& clip, float volume, bool loop) {
    // Done before the new stream starts, since HaltMusic would stop that one as well; the losing
    // channel must not go on reporting the shared stream as its own.
    for (int other = 0; other < AudioSystem::kChannels; ++other)
        if (other != ch && S().channels[static_cast<std::size_t>(other)].streamed) Halt(other);
    Mix_Music* music = clip->Music();
    if (!music) return -1;
    Mixer().VolumeMusic(ToMixVolume(volume));
    // PlayMusic counts plays (1 is once), while PlayChannel in Start counts repeats (0 is once);
    // -1 loops in both.
    if (Mixer().PlayMusic(music, loop ? -1 : 1) < 0) {
        Log::Warning("Cannot play audio clip '" + clip->Name() + "': " + Mix_GetError());
        return -1;
    }
    return ch;
}

int Start(int ch, const AudioSource& owner, const std::shared_ptr<AudioClip>& clip, float volume, float scale, bool main,
          bool loop) {
    Channel& c = S().channels[static_cast<std::size_t>(ch)];
    // Halting also resets the entry, so each early return below leaves the channel free.
    Halt(ch);
    // One-shots are decoded whole however long the clip is; only main clips stream.
    const bool streamed = main && clip->Streamed();
    if (Mixing() && streamed) {
        if (StartStream(ch, clip, volume * scale, loop) < 0) return -1;
    } else if (Mixing()) {
        Mix_Chunk* chunk = clip->Chunk();
        if (!chunk) return -1;
        Mixer().Volume(ch, ToMixVolume(volume * scale));
        if (Mixer().PlayChannel(ch, chunk, loop ? -1 : 0) < 0) {
            Log::Warning("Cannot play audio clip '" + clip->Name() + "': " + Mix_GetError());
            return -1;
        }
    }
    c.streamed = streamed;
    c.owner = &owner;
    c.clip = clip;
    c.scale = scale;
    c.main = main;
    c.loop = loop;
    c.active = true;
    c.paused = false;
    // Recorded on the device too, where StartOneShot uses it to find the oldest copy.
    c.started = Now();
    return ch;
}

bool OpenMixer() {
    if (!MixerLibrary::Get()) return false;
    // Every clip is decoded to this one format, whichever backend runs.
    if (Mixer().OpenAudio(AudioSystem::kFrequency, MIX_DEFAULT_FORMAT, 2, 1024) != 0) return false;
    Mixer().AllocateChannels(AudioSystem::kChannels);
    Mixer().ReserveChannels(AudioSystem::kMainChannels);
    S().mixer = true;
    return true;
}

// Also cleans up after a failed device open, as the steps are guarded by their own flags. The
// mixer is halted before the channels let go of their clips, and closed before SDL's audio
// subsystem.
void ShutDown() {
    State& s = S();
    if (s.mixer) {
        Mixer().HaltMusic();
        Mixer().HaltChannel(-1);
        Mixer().CloseAudio();
        s.mixer = false;
    }
    for (Channel& c : s.channels) c = Channel{};
    // A silent backend that never needed its decoder never opened the library.
    if (!s.silentDecoderPending && MixerLibrary::Get()) Mixer().Quit();
    s.silentDecoderPending = false;
    if (s.subsystem) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        s.subsystem = false;
    }
    s.open = false;
}

// A mixer on SDL's dummy driver decodes clips (so that lengths are known) and plays nothing.
void StartSilentDecoder() {
    State& s = S();
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    s.subsystem = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    // The override must cover the init call only; left in place, it would send a later device
    // backend to the dummy driver too.
    SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    if (s.subsystem && MixerLibrary::Get()) Mixer().Init(MIX_INIT_OGG);
    if (!s.subsystem || !OpenMixer()) {
        if (!s.warnedNoDecoder) {
            s.warnedNoDecoder = true;
            Log::Warning(std::string("Audio: no decoder available (") + SDL_GetError() +
                         "); clip lengths are unknown and clips end at once");
        }
    }
}

// Plain WAV and Ogg Vorbis clips tell their lengths without a decoder: the silent backend (the
// bot, headless runs) starts one only for a clip that needs it.
bool OpenSilent() {
    State& s = S();
    s.backend = AudioBackend::Silent;
    s.open = true;
    s.silentDecoderPending = true;
    return true;
}

}  // namespace

// Returns true on every path: a device that fails falls back to the silent backend. Asking for the
// other backend shuts the present one down, which ends all sounds. After a fallback the backend is
// Silent, so a new request for Device tries the hardware again, while EnsureOpen does not.
bool AudioSystem::Open(AudioBackend backend) {
    State& s = S();
    if (s.open) {
        if (s.backend == backend) return true;
        ShutDown();
    }
    if (backend == AudioBackend::Silent) return OpenSilent();

    std::string failure;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
        s.subsystem = true;
        if (MixerLibrary::Get() && (Mixer().Init(MIX_INIT_OGG) & MIX_INIT_OGG) == 0)
            Log::Warning(std::string("Audio: no OGG decoder (") + Mix_GetError() + ")");
        if (OpenMixer()) {
            s.backend = AudioBackend::Device;
            s.open = true;
            const char* driver = SDL_GetCurrentAudioDriver();
            Log::Info(std::string("Audio: mixing on the '") + (driver ? driver : "?") + "' driver");
            return true;
        }
        failure = MixerLibrary::Get() ? Mix_GetError() : "no SDL_mixer";
    } else {
        failure = SDL_GetError();
    }
    if (!s.warnedDevice) {
        s.warnedDevice = true;
        Log::Warning("Audio: cannot open the audio device (" + failure + "); sound is silent");
    }
    ShutDown();
    return OpenSilent();
}

void AudioSystem::EnsureOpen() {
    if (!S().open) Open(AudioBackend::Device);
}

void AudioSystem::Close() {
    if (S().open) ShutDown();
}

bool AudioSystem::IsOpen() { return S().open; }
AudioBackend AudioSystem::Backend() { return S().backend; }
bool AudioSystem::CanDecode() {
    State& s = S();
    if (s.silentDecoderPending) {
        // Cleared first, so a failed start is not tried again on each call; it also tells ShutDown
        // that the library was used.
        s.silentDecoderPending = false;
        StartSilentDecoder();
    }
    return s.mixer;
}

int AudioSystem::PlayingChannelCount() {
    if (!S().open) return 0;
    int n = 0;
    for (int ch = 0; ch < kChannels; ++ch) n += Sounding(ch) ? 1 : 0;
    return n;
}

// A source's own channel is taken first, even when its sound has ended, so a source holds at most
// one main channel. Otherwise the first idle one is used. Returns the channel, or -1 when nothing
// was started.
int AudioSystem::StartMain(const AudioSource& owner, const std::shared_ptr<AudioClip>& clip, float volume, bool loop) {
    EnsureOpen();
    int chosen = -1;
    for (int ch = 0; ch < kMainChannels && chosen < 0; ++ch) {
        const Channel& c = S().channels[static_cast<std::size_t>(ch)];
        if (c.owner == &owner && c.main) chosen = ch;  // a source restarts on its own channel
    }
    for (int ch = 0; ch < kMainChannels && chosen < 0; ++ch)
        if (!Busy(ch)) chosen = ch;
    if (chosen < 0) {
        Log::Warning("Audio: every music channel is taken; '" + clip->Name() + "' does not play");
        return -1;
    }
    return Start(chosen, owner, clip, volume, 1, true, loop);
}

// Counts the running copies of this clip, from all sources and with paused ones included. At
// kPlaysOfOneClip the copy with the smallest start time is replaced, even when a channel is free:
// of copies started at 4.0 and 2.5, the second goes. The limit must be at least 1, or oldest could
// still be -1 when used.
int AudioSystem::StartOneShot(const AudioSource& owner, const std::shared_ptr<AudioClip>& clip, float volume, float scale) {
    EnsureOpen();
    int free = -1, copies = 0, oldest = -1;
    for (int ch = kMainChannels; ch < kChannels; ++ch) {
        if (!Busy(ch)) {
            if (free < 0) free = ch;
            continue;
        }
        const Channel& c = S().channels[static_cast<std::size_t>(ch)];
        if (c.clip != clip) continue;
        ++copies;
        if (oldest < 0 || c.started < S().channels[static_cast<std::size_t>(oldest)].started) oldest = ch;
    }
    if (copies >= kPlaysOfOneClip) return Start(oldest, owner, clip, volume, scale, false, false);
    if (free >= 0) return Start(free, owner, clip, volume, scale, false, false);
    if (!S().warnedNoChannel) {
        S().warnedNoChannel = true;
        Log::Warning("Audio: every effect channel is taken; further effects are dropped while they are");
    }
    return -1;
}

void AudioSystem::ApplyVolume(const AudioSource& owner, float volume) {
    if (!Mixing()) return;
    for (int ch = 0; ch < kChannels; ++ch) {
        const Channel& c = S().channels[static_cast<std::size_t>(ch)];
        if (c.owner == &owner) SetChannelVolume(ch, c, volume * c.scale);
    }
}

void AudioSystem::SetPaused(const AudioSource& owner, bool paused) {
    if (!S().open) return;
    const double now = Now();
    for (int ch = 0; ch < kChannels; ++ch) {
        Channel& c = S().channels[static_cast<std::size_t>(ch)];
        // Ended sounds keep their owner, so Busy filters them out; a sound already in the wanted
        // state is skipped, lest a second pause overwrite pausedAt.
        if (c.owner != &owner || !Busy(ch) || c.paused == paused) continue;
        if (Mixing() && c.streamed)
            paused ? Mixer().PauseMusic() : Mixer().ResumeMusic();
        else if (Mixing())
            paused ? Mixer().Pause(ch) : Mixer().Resume(ch);
        // Moving started forward by the pause keeps the played time: started 10, paused at 12 and
        // resumed at 15 gives 13, so 2 seconds have played, as before.
        if (paused)
            c.pausedAt = now;
        else
            c.started += now - c.pausedAt;
        c.paused = paused;
    }
}

void AudioSystem::Stop(const AudioSource& owner, bool mainOnly) {
    if (!S().open) return;
    for (int ch = 0; ch < kChannels; ++ch) {
        const Channel& c = S().channels[static_cast<std::size_t>(ch)];
        if (c.owner == &owner && (c.main || !mainOnly)) Halt(ch);
    }
}

// Called as a source is destroyed: no channel may keep its address, which a new source could be
// given.
void AudioSystem::Release(const AudioSource& owner) { Stop(owner, false); }

bool AudioSystem::MainPlaying(const AudioSource& owner) {
    if (!S().open) return false;
    for (int ch = 0; ch < kMainChannels; ++ch) {
        const Channel& c = S().channels[static_cast<std::size_t>(ch)];
        if (c.owner == &owner && c.main && Sounding(ch)) return true;
    }
    return false;
}

// Paused one-shots are not counted, although they still hold their channels.
int AudioSystem::OneShotsPlaying(const AudioSource& owner) {
    if (!S().open) return 0;
    int n = 0;
    for (int ch = kMainChannels; ch < kChannels; ++ch)
        if (S().channels[static_cast<std::size_t>(ch)].owner == &owner && Sounding(ch)) ++n;
    return n;
}

}  // namespace Velm
