#include "engine/audio/AudioClip.h"

#include <SDL.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <optional>
#include <vector>

#include "engine/audio/AudioSystem.h"
#include "engine/audio/MixerLibrary.h"
#include "engine/core/Log.h"

namespace Velm {

namespace {

std::uint32_t Le32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24); }
std::uint16_t Le16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

// The length of a PCM or float WAV file from its chunks, without reading the samples; nothing
// when the file is not such a WAV.
std::optional<float> WavHeaderLength(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    unsigned char riff[12];
    if (!in.read(reinterpret_cast<char*>(riff), 12) || std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(riff + 8, "WAVE", 4) != 0)
        return std::nullopt;
    std::uint32_t bytesPerSecond = 0;
    std::uint16_t format = 0;
    for (int chunks = 0; chunks < 64; ++chunks) {
        unsigned char head[8];
        if (!in.read(reinterpret_cast<char*>(head), 8)) return std::nullopt;
        const std::uint32_t size = Le32(head + 4);
        if (std::memcmp(head, "fmt ", 4) == 0) {
            unsigned char fmt[16];
            if (size < 16 || !in.read(reinterpret_cast<char*>(fmt), 16)) return std::nullopt;
            format = Le16(fmt);
            bytesPerSecond = Le32(fmt + 8);
            in.seekg(size - 16 + (size & 1), std::ios::cur);
        } else if (std::memcmp(head, "data", 4) == 0) {
            // Only plain samples have a length that follows from their size.
            if ((format != 1 && format != 3) || bytesPerSecond == 0) return std::nullopt;
            const auto start = in.tellg();
            in.seekg(0, std::ios::end);
            const auto available = static_cast<std::uint64_t>(in.tellg() - start);
            const std::uint64_t bytes = std::min<std::uint64_t>(size, available);
            return static_cast<float>(static_cast<double>(bytes) / bytesPerSecond);
        } else {
            in.seekg(size + (size & 1), std::ios::cur);
        }
    }
    return std::nullopt;
}

std::uint64_t Le64(const unsigned char* p) { return Le32(p) | (std::uint64_t(Le32(p + 4)) << 32); }

// The length of an Ogg Vorbis file from its headers: the sample rate in the stream's first packet
// and the sample count in its last page's granule position, as the decoder reports it for a
// stream that starts at sample 0. Nothing when the file is not such a stream.
std::optional<float> OggVorbisLength(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    const std::streamoff size = in.tellg();
    unsigned char first[58];
    if (!in || size < static_cast<std::streamoff>(sizeof first)) return std::nullopt;
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(first), sizeof first)) return std::nullopt;
    // One page holding the identification packet alone: 27 bytes of page header, one segment.
    if (std::memcmp(first, "OggS", 4) != 0 || first[26] != 1 || first[28] != 1 || std::memcmp(first + 29, "vorbis", 6) != 0)
        return std::nullopt;
    const std::uint32_t serial = Le32(first + 14);
    const std::uint32_t rate = Le32(first + 40);
    if (rate == 0 || Le64(first + 6) != 0) return std::nullopt;
    // The last page begins within the last 64 kB (a page holds at most 65,307 bytes).
    const std::streamoff tail = std::min<std::streamoff>(size, 65536 + 27);
    std::vector<unsigned char> end(static_cast<std::size_t>(tail));
    in.seekg(size - tail);
    if (!in.read(reinterpret_cast<char*>(end.data()), tail)) return std::nullopt;
    for (std::size_t at = end.size() - 27 + 1; at-- > 0;) {
        if (std::memcmp(end.data() + at, "OggS", 4) != 0 || end[at + 4] != 0 || Le32(end.data() + at + 14) != serial) continue;
        const std::uint64_t samples = Le64(end.data() + at + 6);
        if (samples == ~std::uint64_t{0}) return std::nullopt;  // a page no packet ends on
        return static_cast<float>(static_cast<double>(samples) / rate);
    }
    return std::nullopt;
}

float ChunkLength(const Mix_Chunk& chunk) {
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    if (Mixer().QuerySpec(&frequency, &format, &channels) == 0 || frequency <= 0 || channels <= 0) return 0;
    const int bytesPerFrame = static_cast<int>(SDL_AUDIO_BITSIZE(format) / 8) * channels;
    return bytesPerFrame > 0 ? static_cast<float>(chunk.alen) / static_cast<float>(bytesPerFrame * frequency) : 0;
}

Mix_Chunk* Decode(const std::filesystem::path& path) {
    SDL_RWops* file = SDL_RWFromFile(path.c_str(), "rb");
    if (!file) return nullptr;
    // The file is closed here: SDL_mixer 2.6 does not close it itself for an unknown format.
    Mix_Chunk* chunk = Mixer().LoadWAV_RW(file, 0);
    SDL_RWclose(file);
    return chunk;
}

}  // namespace

const std::vector<std::string>& AudioClip::Extensions() {
    static const std::vector<std::string> extensions{".ogg", ".wav"};
    return extensions;
}

std::shared_ptr<AudioClip> AudioClip::LoadFromFile(const std::filesystem::path& path) {
    const std::string name = path.stem().string();
    if (!std::ifstream(path, std::ios::binary)) {
        Log::Warning("Cannot read audio clip " + path.string());
        return nullptr;
    }
    // A plain WAV file's length is in its header: loading it needs no mixer (nor a sound card).
    if (const std::optional<float> length = WavHeaderLength(path)) return std::make_shared<AudioClip>(name, path, *length);
    // So is an Ogg Vorbis stream's, in its first and last pages.
    if (const std::optional<float> length = OggVorbisLength(path)) return std::make_shared<AudioClip>(name, path, *length);
    AudioSystem::EnsureOpen();
    if (!AudioSystem::CanDecode()) return std::make_shared<AudioClip>(name, path, 0.0f);
    // Other streams' headers give their length through the mixer; their samples stay in the file.
    if (Mix_Music* music = Mixer().LoadMUS(path.c_str())) {
        const double seconds = Mixer().MusicDuration(music);
        Mixer().FreeMusic(music);
        if (seconds > 0) return std::make_shared<AudioClip>(name, path, static_cast<float>(seconds));
    }
    // Anything else SDL_mixer reads (compressed WAV) is decoded to learn its length.
    Mix_Chunk* chunk = Decode(path);
    if (!chunk) {
        Log::Warning("Cannot decode audio clip " + path.string() + ": " + Mix_GetError());
        return nullptr;
    }
    auto clip = std::make_shared<AudioClip>(name, path, ChunkLength(*chunk));
    clip->chunk_ = chunk;
    return clip;
}

AudioClip::AudioClip(std::string name, std::filesystem::path path, float lengthSeconds)
    : name_(std::move(name)), path_(std::move(path)), length_(lengthSeconds) {}

AudioClip::~AudioClip() {
    // The mixer stops anything still playing the chunk or the stream before freeing it.
    if (chunk_) Mixer().FreeChunk(chunk_);
    if (music_) Mixer().FreeMusic(music_);
}

Mix_Chunk* AudioClip::Chunk() {
    if (chunk_ || failed_ || !AudioSystem::CanDecode()) return chunk_;
    chunk_ = Decode(path_);
    if (!chunk_) {
        failed_ = true;
        Log::Warning("Cannot decode audio clip " + path_.string() + ": " + Mix_GetError());
    }
    return chunk_;
}

Mix_Music* AudioClip::Music() {
    if (music_ || failed_ || !AudioSystem::CanDecode()) return music_;
    music_ = Mixer().LoadMUS(path_.c_str());
    if (!music_) {
        failed_ = true;
        Log::Warning("Cannot stream audio clip " + path_.string() + ": " + Mix_GetError());
    }
    return music_;
}

}  // namespace Velm
