#pragma once

#include <string>

namespace Quillmoor::ArtGen {

// Customer voices: short happy phrases spoken by espeak-ng's male and female voices, then
// trimmed, filtered, compressed and normalised with sox into Audio/Voices/.
class VoiceMaker {
public:
    static void MakeAll(const std::string& outDir, const std::string& workDir, const std::string& only);
};

}
