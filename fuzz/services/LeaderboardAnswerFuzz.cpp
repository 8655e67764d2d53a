// Leaderboard answers (the pipe text), the typed name and the settings file. Entries read from a
// board and written again read back the same; the sorted board is in order and within its
// limit; a name the leaderboard screen accepts is one the service accepts too.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "fuzz/support/FuzzCheck.h"
#include "fuzz/support/FuzzEnvironment.h"
#include "game/services/LeaderboardComparer.h"
#include "game/services/LeaderboardManager.h"
#include "service/LeaderboardServer.h"

using Quillmoor::LeaderboardComparer;
using Quillmoor::LeaderboardManager;
using Quillmoor::LeaderboardParams;

namespace {
// Set once in LLVMFuzzerInitialize and used by each input after that, so its serviceUrl carries
// over from one input to the next.
LeaderboardManager* manager = nullptr;
}

// Runs once, before the first input. The engine is made before the manager's object, and neither
// is deleted here.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    QuillmoorFuzz::PrepareProcess();
    new Velm::Engine();  // lives as long as the process, as the manager's object does
    manager = &Velm::GameObject::Create("LeaderboardManager").AddComponent<LeaderboardManager>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = QuillmoorFuzz::Text(data, size);

    const std::vector<LeaderboardParams> entries = LeaderboardManager::ParseBoard(text);
    QUILLMOOR_FUZZ_CHECK(entries.size() <= LeaderboardManager::kMaxBoardLines, "a board holds at most its line limit");
    // The entries are written back as one "name|level" line each. There are no more lines than
    // entries, so the second parse cannot lose any to the line limit.
    std::string written;
    for (const LeaderboardParams& entry : entries) {
        // A break inside a name would shift the fields or lines of the text built here, and the
        // comparison below would then say nothing about the parser.
        QUILLMOOR_FUZZ_CHECK(entry.Username.find_first_of("|\n") == std::string::npos, "a name holds no line or field break");
        written += entry.Username + "|" + std::to_string(entry.Level) + "\n";
    }
    const std::vector<LeaderboardParams> again = LeaderboardManager::ParseBoard(written);
    QUILLMOOR_FUZZ_CHECK(again.size() == entries.size(), "a board written again has the same entries");
    for (std::size_t i = 0; i < again.size(); ++i)
        QUILLMOOR_FUZZ_CHECK(again[i].Username == entries[i].Username && again[i].Level == entries[i].Level,
                             "a board written again has the same entries");

    // The first byte picks a limit from -1 to 6: byte 0 gives -1, byte 9 gives 0 and byte 255
    // gives 6. Empty input has no byte to read and uses 0.
    const int limit = size ? static_cast<int>(data[0] % 8) - 1 : 0;
    const std::vector<LeaderboardParams> sorted = LeaderboardManager::SortAndLimit(entries, limit);
    QUILLMOOR_FUZZ_CHECK(std::is_sorted(sorted.begin(), sorted.end(), LeaderboardComparer()), "the board is sorted");
    // A limit of 0 or less means no cut. With ten entries, limit 3 must leave three and limit -1
    // all ten.
    QUILLMOOR_FUZZ_CHECK(limit <= 0 ? sorted.size() == entries.size()
                                    : sorted.size() == std::min(entries.size(), static_cast<std::size_t>(limit)),
                         "the board is cut to its limit");

    // The screen judges the raw text, but the service gets the trimmed name, so the trimmed form
    // is what must pass NameFault.
    if (LeaderboardManager::IsValidUsername(text)) {
        const std::string name = LeaderboardManager::TrimUsername(text);
        QUILLMOOR_FUZZ_CHECK(Quillmoor::LeaderboardService::LeaderboardServer::NameFault(name).empty(),
                             "a name the screen accepts is one the service accepts");
    }

    const std::filesystem::path settings = QuillmoorFuzz::ScratchFolder() / LeaderboardManager::kSettingsFile;
    QuillmoorFuzz::WriteBytes(settings, text);
    // Copied before loading, because a refused file must leave the address as it was, whatever
    // earlier inputs set it to.
    const std::string url = manager->serviceUrl;
    if (manager->LoadSettings(settings))
        QUILLMOOR_FUZZ_CHECK(manager->serviceUrl.empty() || manager->serviceUrl.back() != '/', "the service address ends without a slash");
    else
        QUILLMOOR_FUZZ_CHECK(manager->serviceUrl == url, "refused settings change nothing");
    return 0;
}
