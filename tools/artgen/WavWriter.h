#pragma once

#include <string>
#include <vector>

namespace Quillmoor::ArtGen {

// Writes 16-bit PCM RIFF WAVE files. Samples are rounded, never dithered, so equal input gives
// equal bytes.
class WavWriter {
public:
    static void Write(const std::string& path, const std::vector<float>& interleaved, int channels, int sampleRate);
};

}
