// Level records: whatever loads is written and loaded again as the same record, and the
// validator gives an answer for it without faulting.
#include <cstddef>
#include <cstdint>

#include "engine/platform/Json.h"
#include "fuzz/support/FuzzCheck.h"
#include "fuzz/support/FuzzEnvironment.h"
#include "game/rules/LevelLoader.h"
#include "game/rules/LevelValidator.h"

using Quillmoor::LevelLoader;
using Quillmoor::LevelValidator;

// Parses the input as a level, writes it out, parses that text again, and compares the two levels
// by their JSON and by the validator's play problems.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    QuillmoorFuzz::PrepareProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const LevelLoader::Result loaded = LevelLoader::Parse(QuillmoorFuzz::Text(data, size), "Level_1.json");
    if (!loaded) {
        QUILLMOOR_FUZZ_CHECK(!loaded.error.empty(), "a refused level says why");
        return 0;
    }
    // This text is the reference for the round trip, since the input's own spacing need not
    // survive the first load.
    const std::string written = Velm::DumpJson(LevelLoader::ToJson(*loaded.level));
    const LevelLoader::Result again = LevelLoader::Parse(written, "Level_1.json");
    QUILLMOOR_FUZZ_CHECK(again, "a written level loads again");
    QUILLMOOR_FUZZ_CHECK(Velm::DumpJson(LevelLoader::ToJson(*again.level)) == written, "a level read back is the same record");
    const auto play = LevelValidator::PlayProblems(*loaded.level);
    const auto authoring = LevelValidator::AuthoringProblems(*loaded.level);
    // The two lists are compared by length alone: authoring must report at least as many problems
    // as play does.
    QUILLMOOR_FUZZ_CHECK(authoring.size() >= play.size(), "authoring checks include the play checks");
    // A level may load and still have play problems; what matters here is that writing it out
    // neither adds nor removes one.
    QUILLMOOR_FUZZ_CHECK(LevelValidator::PlayProblems(*again.level) == play, "a level read back has the same problems");
    return 0;
}
