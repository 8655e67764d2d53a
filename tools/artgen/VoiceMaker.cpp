#include "tools/artgen/VoiceMaker.h"

#include "tools/artgen/ProcessRunner.h"

#include <filesystem>
#include <string>
#include <vector>

namespace Quillmoor::ArtGen {

namespace {

struct Line {
    const char* name;
    const char* voice;
    int pitch;
    int speed;
    const char* text;
};

// Three voices of each sex, each with its own phrase, so that a row of happy customers does not
// sound like one person.
constexpr Line kLines[] = {
    {"Male_0", "en-us+m3", 42, 150, "Thank you!"},
    {"Male_1", "en-us+m1", 50, 145, "Yummy!"},
    {"Male_2", "en+m7", 38, 150, "Great!"},
    {"Male_3", "en-us+m3", 46, 150, "Delicious!"},
    {"Female_0", "en-us+f3", 68, 155, "Thank you!"},
    {"Female_1", "en-us+f2", 75, 150, "Yummy!"},
    {"Female_2", "en+f4", 64, 150, "Delicious!"},
    {"Female_3", "en-us+f3", 72, 155, "Wonderful!"},
};

}

void VoiceMaker::MakeAll(const std::string& outDir, const std::string& workDir, const std::string& only)
{
    std::filesystem::create_directories(workDir);
    const std::filesystem::path voices = std::filesystem::path(outDir) / "Audio" / "Voices";
    std::filesystem::create_directories(voices);
    for (const Line& line : kLines) {
        const std::string name = line.name;
        if (!only.empty() && name.rfind(only, 0) != 0) {
            continue;
        }
        const std::string raw = (std::filesystem::path(workDir) / (name + ".raw.wav")).string();
        const std::string target = (voices / (name + ".wav")).string();
        ProcessRunner::Run({"espeak-ng", "-v", line.voice, "-p", std::to_string(line.pitch), "-s",
                            std::to_string(line.speed), "-a", "80", "-w", raw, line.text});
        // Clean-up chain: cut the rumble and hiss, even the level out, trim the silence at both
        // ends, leave a breath of room, resample for the mixer and peak at -1 dBFS. No dither, so
        // the output is repeatable.
        ProcessRunner::Run({"sox", "-D", "-R", "-V1", raw, "-b", "16", "-c", "1", target, "gain", "-4",
                            "highpass", "90", "lowpass", "9000", "equalizer", "2800", "1q", "3",
                            "compand", "0.01,0.2", "6:-70,-70,-30,-16,0,-6", "-3",
                            "silence", "1", "0.02", "-45d", "reverse", "silence", "1", "0.02", "-45d", "fade", "q", "0.04",
                            "reverse", "fade", "q", "0.01", "pad", "0.02", "0.06", "rate", "-v", "44100",
                            "norm", "-1"});
        std::filesystem::remove(raw);
    }
}

}
