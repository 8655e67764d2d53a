#pragma once

#include <SDL_mixer.h>

namespace Velm {

// The functions of SDL_mixer the audio system calls, from the library opened when audio opens
// (see SharedLibrary): linked, it and the long tail of decoder libraries it brings would all be
// loaded and bound before main; opened, they are bound as they are first called.
struct MixerLibrary {
    decltype(&::Mix_Init) Init;
    decltype(&::Mix_Quit) Quit;
    decltype(&::Mix_OpenAudio) OpenAudio;
    decltype(&::Mix_CloseAudio) CloseAudio;
    decltype(&::Mix_AllocateChannels) AllocateChannels;
    decltype(&::Mix_ReserveChannels) ReserveChannels;
    decltype(&::Mix_QuerySpec) QuerySpec;
    decltype(&::Mix_HaltMusic) HaltMusic;
    decltype(&::Mix_HaltChannel) HaltChannel;
    decltype(&::Mix_PlayingMusic) PlayingMusic;
    decltype(&::Mix_Playing) Playing;
    decltype(&::Mix_PausedMusic) PausedMusic;
    decltype(&::Mix_Paused) Paused;
    decltype(&::Mix_VolumeMusic) VolumeMusic;
    decltype(&::Mix_Volume) Volume;
    decltype(&::Mix_PlayMusic) PlayMusic;
    decltype(&::Mix_PlayChannel) PlayChannel;
    decltype(&::Mix_PauseMusic) PauseMusic;
    decltype(&::Mix_ResumeMusic) ResumeMusic;
    decltype(&::Mix_Pause) Pause;
    decltype(&::Mix_Resume) Resume;
    decltype(&::Mix_LoadWAV_RW) LoadWAV_RW;
    decltype(&::Mix_LoadMUS) LoadMUS;
    decltype(&::Mix_MusicDuration) MusicDuration;
    decltype(&::Mix_FreeMusic) FreeMusic;
    decltype(&::Mix_FreeChunk) FreeChunk;

    // SDL_mixer's functions, opening it first if needed; null when it cannot be opened, which is
    // logged once. For the main thread.
    static const MixerLibrary* Get();
};

// SDL_mixer on the paths that run only once it is open (a clip decoded, a channel playing).
inline const MixerLibrary& Mixer() { return *MixerLibrary::Get(); }

}  // namespace Velm
