#include "engine/audio/AudioClip.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <fstream>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"

namespace Velm {

namespace {

float ChunkLength(const Mix_Chunk& chunk) {
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    if (Mix_QuerySpec(&frequency, &format, &channels) == 0 || frequency <= 0 || channels <= 0) return 0;
    const int bytesPerFrame = static_cast<int>(SDL_AUDIO_BITSIZE(format) / 8) * channels;
    return bytesPerFrame > 0 ? static_cast<float>(chunk.alen) / static_cast<float>(bytesPerFrame * frequency) : 0;
}

// Without a decoder, a WAV file's header still gives its length.
float WavLength(const std::filesystem::path& path) {
    SDL_AudioSpec wavFormat;
    Uint8* buffer = nullptr;
    Uint32 bytes = 0;
    if (!SDL_LoadWAV(path.c_str(), &wavFormat, &buffer, &bytes)) return 0;
    SDL_FreeWAV(buffer);
    const int bytesPerFrame = static_cast<int>(SDL_AUDIO_BITSIZE(wavFormat.format) / 8) * wavFormat.channels;
    return bytesPerFrame > 0 && wavFormat.freq > 0 ? static_cast<float>(bytes) / static_cast<float>(bytesPerFrame * wavFormat.freq) : 0;
}

}  // namespace

const std::vector<std::string>& AudioClip::Extensions() {
    static const std::vector<std::string> extensions{".ogg", ".wav"};
    return extensions;
}

std::shared_ptr<AudioClip> AudioClip::LoadFromFile(const std::filesystem::path& path) {
    AudioSystem::EnsureOpen();
    const std::string name = path.stem().string();
    if (!AudioSystem::CanDecode()) {
        if (!std::ifstream(path, std::ios::binary)) {
            Log::Warning("Cannot read audio clip " + path.string());
            return nullptr;
        }
        return std::make_shared<AudioClip>(name, nullptr, path.extension() == ".wav" ? WavLength(path) : 0);
    }
    SDL_RWops* file = SDL_RWFromFile(path.c_str(), "rb");
    if (!file) {
        Log::Warning("Cannot read audio clip " + path.string() + ": " + SDL_GetError());
        return nullptr;
    }
    // The file is closed here: SDL_mixer 2.6 does not close it itself for an unknown format.
    Mix_Chunk* chunk = Mix_LoadWAV_RW(file, 0);
    SDL_RWclose(file);
    if (!chunk) {
        Log::Warning("Cannot decode audio clip " + path.string() + ": " + Mix_GetError());
        return nullptr;
    }
    return std::make_shared<AudioClip>(name, chunk, ChunkLength(*chunk));
}

AudioClip::AudioClip(std::string name, Mix_Chunk* chunk, float lengthSeconds)
    : name_(std::move(name)), chunk_(chunk), length_(lengthSeconds) {}

AudioClip::~AudioClip() {
    // The mixer stops any channel still playing the chunk before freeing it.
    if (chunk_) Mix_FreeChunk(chunk_);
}

}  // namespace Velm
