// Play scripts: what reads keeps its lines in order, waits a run can take, and cells and foods
// that the runner can check against a level.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/support/FuzzCheck.h"
#include "fuzz/support/FuzzEnvironment.h"
#include "tools/play/PlayRunner.h"
#include "tools/play/PlayScript.h"

using namespace Quillmoor::Play;

// Parses the input as a play script and checks either the refusal message or the accepted
// commands, walking them once while carrying the last line number and the sum of the waits.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    QuillmoorFuzz::PrepareProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    PlayScript script;
    std::string error;
    if (!ParsePlayScript(QuillmoorFuzz::Text(data, size), "fuzz", script, error)) {
        QUILLMOOR_FUZZ_CHECK(error.starts_with("fuzz:"), "a refused script names itself and the line");
        return 0;
    }
    int line = 0;
    double seconds = 0;
    for (const PlayCommand& c : script.commands) {
        // Starting from 0, the strict comparison also demands line numbers of 1 or more and at
        // most one command per line.
        QUILLMOOR_FUZZ_CHECK(c.line > line, "commands keep their lines' order");
        line = c.line;
        if (c.kind == PlayCommand::Kind::Wait) {
            QUILLMOOR_FUZZ_CHECK(std::isfinite(c.seconds) && c.seconds >= 0, "a wait is a time a run can take");
            seconds += c.seconds;
        }
        if (c.kind == PlayCommand::Kind::Basket) QUILLMOOR_FUZZ_CHECK(c.food != Quillmoor::FoodType::None, "a basket drops a food");
    }
    // Only each single wait is checked above, not their total, so the conversion has to give a
    // non-negative count for whatever the sum comes to.
    QUILLMOOR_FUZZ_CHECK(SaturatingFrames(seconds) >= 0, "the script's time is a number of frames");
    return 0;
}
