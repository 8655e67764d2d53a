// A level that passes the play checks is played headless through the "Ingame" scene for a few
// seconds of game time, with taps spread over the board.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/support/FuzzCheck.h"
#include "fuzz/support/FuzzEnvironment.h"
#include "game/rules/GridManager.h"
#include "game/rules/LevelLoader.h"
#include "game/rules/LevelValidator.h"
#include "tools/play/PlayRunner.h"

using namespace Quillmoor;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    QuillmoorFuzz::PrepareProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = QuillmoorFuzz::Text(data, size);
    const LevelLoader::Result loaded = LevelLoader::Parse(text, "Level_1.json");
    if (!loaded || !LevelValidator::PlayProblems(*loaded.level).empty()) return 0;

    const std::filesystem::path file = QuillmoorFuzz::ScratchFolder() / "Level_1.json";
    QuillmoorFuzz::WriteBytes(file, text);
    // Three seconds: taps on cells picked from the input's bytes, a quarter second apart.
    const int width = loaded.level->gridData.gridWidth;
    std::string script;
    for (std::size_t i = 0; i < 12; ++i) {
        const unsigned pick = size ? data[(i * 7919) % size] : 0u;
        script += "tap " + std::to_string(pick % static_cast<unsigned>(width)) + " " +
                  std::to_string((pick / 16) % GridManager::VISIBLE_ROWS) + "\nwait 0.25\n";
    }
    Play::PlayOptions options;
    options.level = file;
    options.seed = size ? data[0] : 1u;
    options.script.emplace();
    std::string error;
    QUILLMOOR_FUZZ_CHECK(Play::ParsePlayScript(script, "taps", *options.script, error), "the harness's own script reads");
    const Play::PlayResult result = Play::RunPlay(options);
    QUILLMOOR_FUZZ_CHECK(result.exitCode != 2, result.error.c_str());
    QUILLMOOR_FUZZ_CHECK(result.stored, "the play's record was stored");
    return 0;
}
