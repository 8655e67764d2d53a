#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace Velm {

// A sound loaded by resource name ("Audio/Sfx/button") from a .ogg or .wav file. Loading reads
// only what the length needs (a WAV header, an Ogg stream's headers); the samples are decoded
// the first time the clip plays on a device, once, and never with the silent backend. Long clips
// (music) are not decoded whole at all: they stream from their file while they play. Loading
// opens the audio system if it is not open yet.
class AudioClip {
public:
    // Clips longer than this stream from their file when they play as a source's main clip.
    static constexpr float kStreamSeconds = 10.0f;

    static const std::vector<std::string>& Extensions();
    // Null (with a warning) when the file cannot be read or is not a sound.
    static std::shared_ptr<AudioClip> LoadFromFile(const std::filesystem::path& path);

    AudioClip(std::string name, std::filesystem::path path, float lengthSeconds);
    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    const std::string& Name() const { return name_; }
    float Length() const { return length_; }
    bool Streamed() const { return length_ > kStreamSeconds; }
    // The decoded samples, decoded on the first call; null when there is no decoder or the file
    // cannot be decoded (logged once).
    Mix_Chunk* Chunk();
    // The stream of a streamed clip, opened on the first call; null as Chunk.
    Mix_Music* Music();
    // Whether the samples have been decoded into memory.
    bool Decoded() const { return chunk_ != nullptr; }

private:
    std::string name_;
    std::filesystem::path path_;
    float length_ = 0;
    Mix_Chunk* chunk_ = nullptr;
    Mix_Music* music_ = nullptr;
    bool failed_ = false;
};

}  // namespace Velm
