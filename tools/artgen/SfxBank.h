#pragma once

#include <string>
#include <vector>

namespace Quillmoor::ArtGen {

// The game's effect clips, each synthesised from tones, bells and filtered noise and written as
// mono 44.1 kHz WAV under Audio/Sfx/.
class SfxBank {
public:
    static const std::vector<std::string>& Names();
    static std::vector<float> Make(const std::string& name);
    static void MakeAll(const std::string& outDir, const std::string& only);
};

}
