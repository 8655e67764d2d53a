/*
 * Opens SDL_mixer at run time and fills one static table with its functions. The first Get runs
 * Load and keeps the result, table or null, for the rest of the process, so a failed open is
 * neither tried nor logged again.
 */
#include "engine/audio/MixerLibrary.h"

#include "engine/core/Log.h"
#include "engine/core/SharedLibrary.h"

namespace Velm {

namespace {

// Built on first use and kept beyond Load, because the pointers bound there are called long after
// it returns.
SharedLibrary& Library() {
    static SharedLibrary library(QUILLMOOR_MIXER_SONAME);
    return library;
}

const MixerLibrary* Load() {
    SharedLibrary& lib = Library();
    if (!lib.Open()) {
        Log::Warning("Audio: " + lib.Error() + "; sound is silent");
        return nullptr;
    }
    static MixerLibrary mix{};
    // The chain stops at the first name that does not bind, which leaves the later pointers null,
    // so the table is handed out only when all are bound. A function added to the struct needs its
    // Bind here too.
    const bool bound = lib.Bind(mix.Init, "Mix_Init") && lib.Bind(mix.Quit, "Mix_Quit") &&
                       lib.Bind(mix.OpenAudio, "Mix_OpenAudio") && lib.Bind(mix.CloseAudio, "Mix_CloseAudio") &&
                       lib.Bind(mix.AllocateChannels, "Mix_AllocateChannels") &&
                       lib.Bind(mix.ReserveChannels, "Mix_ReserveChannels") &&
                       lib.Bind(mix.QuerySpec, "Mix_QuerySpec") && lib.Bind(mix.HaltMusic, "Mix_HaltMusic") &&
                       lib.Bind(mix.HaltChannel, "Mix_HaltChannel") && lib.Bind(mix.PlayingMusic, "Mix_PlayingMusic") &&
                       lib.Bind(mix.Playing, "Mix_Playing") && lib.Bind(mix.PausedMusic, "Mix_PausedMusic") &&
                       lib.Bind(mix.Paused, "Mix_Paused") && lib.Bind(mix.VolumeMusic, "Mix_VolumeMusic") &&
                       lib.Bind(mix.Volume, "Mix_Volume") && lib.Bind(mix.PlayMusic, "Mix_PlayMusic") &&
                       lib.Bind(mix.PlayChannel, "Mix_PlayChannel") && lib.Bind(mix.PauseMusic, "Mix_PauseMusic") &&
                       lib.Bind(mix.ResumeMusic, "Mix_ResumeMusic") && lib.Bind(mix.Pause, "Mix_Pause") &&
                       lib.Bind(mix.Resume, "Mix_Resume") && lib.Bind(mix.LoadWAV_RW, "Mix_LoadWAV_RW") &&
                       lib.Bind(mix.LoadMUS, "Mix_LoadMUS") && lib.Bind(mix.MusicDuration, "Mix_MusicDuration") &&
                       lib.Bind(mix.FreeMusic, "Mix_FreeMusic") && lib.Bind(mix.FreeChunk, "Mix_FreeChunk");
    if (!bound) {
        Log::Warning("Audio: " + lib.Name() + " lacks a function the game needs; sound is silent");
        return nullptr;
    }
    return &mix;
}

}  // namespace

const MixerLibrary* MixerLibrary::Get() {
    // Mixer() dereferences this result unchecked, so it may be used only after Get has returned
    // non-null.
    static const MixerLibrary* mix = Load();
    return mix;
}

}  // namespace Velm
