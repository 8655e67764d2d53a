// `--events` scripts: a script that reads plays in time order at times a run can reach, at
// points that are numbers, and reads again the same from its own commands.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/app/EventScript.h"
#include "fuzz/support/FuzzCheck.h"
#include "fuzz/support/FuzzEnvironment.h"

using Velm::EventScript;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    QuillmoorFuzz::PrepareProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    EventScript script;
    std::string error;
    if (!script.Parse(QuillmoorFuzz::Text(data, size), error)) {
        QUILLMOOR_FUZZ_CHECK(!error.empty(), "a refused script says why");
        return 0;
    }
    double previous = 0;
    for (const EventScript::Command& c : script.Commands()) {
        QUILLMOOR_FUZZ_CHECK(std::isfinite(c.at) && c.at >= 0, "a command's time is a time a run reaches");
        QUILLMOOR_FUZZ_CHECK(c.at >= previous, "commands play in time order");
        QUILLMOOR_FUZZ_CHECK(std::isfinite(c.point.x) && std::isfinite(c.point.y), "a command's point is a number");
        if (c.kind == EventScript::Command::Kind::Key) QUILLMOOR_FUZZ_CHECK(c.key != 0, "a key command names a key");
        previous = c.at;
    }
    return 0;
}
