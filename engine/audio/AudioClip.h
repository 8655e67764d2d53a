#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

struct Mix_Chunk;

namespace Velm {

// A sound decoded into the mixer's format, loaded by resource name ("Audio/Sfx/button") from a
// .ogg or .wav file. Loading opens the audio system if it is not open yet.
class AudioClip {
public:
    static const std::vector<std::string>& Extensions();
    // Null (with a warning) when the file cannot be read or decoded.
    static std::shared_ptr<AudioClip> LoadFromFile(const std::filesystem::path& path);

    // Takes ownership of the chunk, which may be null when no decoder is available.
    AudioClip(std::string name, Mix_Chunk* chunk, float lengthSeconds);
    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    const std::string& Name() const { return name_; }
    float Length() const { return length_; }
    Mix_Chunk* Chunk() const { return chunk_; }

private:
    std::string name_;
    Mix_Chunk* chunk_ = nullptr;
    float length_ = 0;
};

}  // namespace Velm
