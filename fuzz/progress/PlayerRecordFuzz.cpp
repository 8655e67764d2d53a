// The stored player record: a document read as a record and written again reads back as the same
// record with no problems, and the handler reads any stored document from a real preference store
// without faulting, the same way every time.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/platform/Json.h"
#include "engine/platform/Prefs.h"
#include "fuzz/support/FuzzCheck.h"
#include "fuzz/support/FuzzEnvironment.h"
#include "game/progress/PlayerData.h"
#include "game/progress/PlayerDataHandler.h"

using Quillmoor::PlayerData;
using Quillmoor::PlayerDataHandler;

// Runs each input through two independent paths. The first stays in memory: text to JSON to
// PlayerData to text, and then round once more. The second puts the raw text, whether or not it is
// JSON, under the handler's key in the preference store opened at start-up, and reads it through
// PlayerDataHandler twice with a cache reset in between.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    QuillmoorFuzz::PrepareProcess();
    Velm::Prefs::Open(QuillmoorFuzz::ScratchFolder() / "preferences.db");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(QuillmoorFuzz::Text(data, size));
    if (const std::optional<Velm::Json> document = Velm::ParseJsonObject(text)) {
        const PlayerData record = PlayerData::FromJson(*document);
        const std::string written = record.ToJsonText();
        const std::optional<Velm::Json> reread = Velm::ParseJsonObject(written);
        QUILLMOOR_FUZZ_CHECK(reread, "a written record is a JSON object");
        std::vector<std::string> problems;
        const PlayerData again = PlayerData::FromJson(*reread, &problems);
        QUILLMOOR_FUZZ_CHECK(problems.empty(), "a written record reads without problems");
        // The comparison is with the first written text, not with the input, so the input's own
        // form need not survive the first reading.
        QUILLMOOR_FUZZ_CHECK(again.ToJsonText() == written, "a record read back is the same record");
    }

    if (!Velm::Prefs::IsOpen()) return 0;
    // The store and the handler's cache outlive one call, so both are cleared here; otherwise data
    // from an earlier input could answer for this one.
    Velm::Prefs::DeleteAll();
    Velm::Prefs::SetString(PlayerDataHandler::PLAYER_DATA, text);
    PlayerDataHandler::ResetCache();
    const bool hasData = PlayerDataHandler::HasData();
    const std::string first = PlayerDataHandler::Load().ToJsonText();
    // Without this second reset the repeat could be answered from the cache instead of the stored
    // text.
    PlayerDataHandler::ResetCache();
    QUILLMOOR_FUZZ_CHECK(PlayerDataHandler::HasData() == hasData, "reading a stored record twice gives the same answer");
    QUILLMOOR_FUZZ_CHECK(PlayerDataHandler::Load().ToJsonText() == first, "reading a stored record twice gives the same record");
    if (hasData) QUILLMOOR_FUZZ_CHECK(PlayerDataHandler::GetTotalCoin() >= 0, "a stored record has a coin total of 0 or more");
    return 0;
}
