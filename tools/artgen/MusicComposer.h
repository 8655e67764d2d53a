#pragma once

#include <string>
#include <vector>

namespace Quillmoor::ArtGen {

// Background music: seamless loops written by rule (authored chord progressions, rhythm cells
// and a seeded melody walk) and played by our own instruments, then encoded with oggenc.
class MusicComposer {
public:
    static const std::vector<std::string>& Names();
    // Interleaved stereo samples of one whole loop at 44.1 kHz.
    static std::vector<float> Render(const std::string& name);
    static void MakeAll(const std::string& outDir, const std::string& workDir, const std::string& only);
};

}
