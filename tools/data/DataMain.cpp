// quillmoor-data show [--data DIR] [--player ID]: prints the stored player record as JSON, the
// guest record of the preference store, or with --player the signed-in player's profile (its
// backup when the profile itself is damaged). Reads only; nothing is written or moved.
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/platform/AtomicFile.h"
#include "engine/platform/FileSystem.h"
#include "engine/platform/Json.h"
#include "engine/platform/PreferenceStore.h"
#include "game/progress/PlayerData.h"
#include "game/progress/PlayerDataHandler.h"
#include "game/progress/PlayerDataHost.h"
#include "host/profile/VeskProfile.h"

namespace {

constexpr const char* kUsage = "usage: quillmoor-data show [--data DIR] [--player ID]\n";

// Returns 2 so that main can hand it on as the exit status. The same status covers a wrong command
// line and a data folder without a preference store; a record that is absent or unreadable ends
// with 1 instead.
int Bad(const std::string& message) {
    std::cerr << "quillmoor-data: " << message << "\n" << kUsage;
    return 2;
}

// The document in the record's own form, or nothing (with the reason) when it is not a record.
std::optional<std::string> Normalized(const std::string& text, std::string& reason) {
    try {
        // Normalize reports a text it rejects by throwing. Turning that into an empty optional
        // lets the same check serve as a yes-or-no test while the exception's text survives in
        // reason.
        return OrvexSDK::VeskProfile::Normalize(text);
    } catch (const std::exception& e) {
        reason = e.what();
        return std::nullopt;
    }
}

int Print(const std::string& document) {
    // Text that does not parse is printed as it stands, still with status 0, so a stored record
    // can be looked at even when it is not valid JSON.
    const auto json = Velm::ParseJson(document);
    std::cout << (json ? Velm::DumpJson(*json, 2) : document) << "\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    // The empty case has to be tested first, because the later conditions read args[0]. A bare
    // call prints the same usage text as --help but exits with 2 rather than 0.
    if (args.empty() || args[0] == "--help" || args[0] == "-h") {
        std::cout << kUsage;
        return args.empty() ? 2 : 0;
    }
    if (args[0] != "show") return Bad("unknown command \"" + args[0] + "\"");
    std::optional<std::string> player;
    for (std::size_t i = 1; i < args.size(); ++i) {
        // An option in last place has no value, fails the i + 1 test and is reported as
        // incomplete. The ++i below steps over the value, and a repeated option replaces the
        // earlier one.
        if ((args[i] == "--data" || args[i] == "--player") && i + 1 < args.size()) {
            if (args[i] == "--data")
                Velm::Application::SetPersistentDataPath(args[++i]);
            else
                player = args[++i];
        } else {
            return Bad("unknown or incomplete argument \"" + args[i] + "\"");
        }
    }
    Velm::Log::SetStderrLevel(Velm::LogLevel::Error);
    Quillmoor::PlayerDataHost::ConnectCloudProfile(Quillmoor::PlayerData{}.TotalCoins);
    // Read only after the loop above, so that a --data folder is already in effect.
    const std::filesystem::path data = Velm::Application::PersistentDataPath();

    if (!player) {
        const std::filesystem::path file = data / "preferences.db";
        if (!Velm::FileSystem::Exists(file)) return Bad("no preference store in " + data.string());
        Velm::PreferenceStore store(file);
        const std::string key(Quillmoor::PlayerDataHandler::PLAYER_DATA);
        if (!store.HasKey(key)) {
            std::cerr << "quillmoor-data: no guest record in " << data.string()
                      << " (a signed-in player's is shown with --player ID)\n";
            return 1;
        }
        return Print(store.GetString(key));
    }

    // An empty id or one of only spaces and tabs is refused before a folder name is made from it.
    if (player->find_first_not_of(" \t") == std::string::npos) return Bad("--player needs a player id");
    const std::filesystem::path profile =
        OrvexSDK::VeskProfile::ProfilePath(data / "players" / OrvexSDK::VeskProfile::FolderId(*player));
    // This text stays when the check below never gets to run; a rejected document overwrites it
    // with its own reason.
    std::string reason = "the file cannot be read";
    const auto contents = Velm::AtomicFile::Read(profile, Velm::AtomicFile::Fallback::ToBackup,
                                                 [&](std::string_view text) { return Normalized(std::string(text), reason).has_value(); });
    if (!contents) {
        std::cerr << "quillmoor-data: no readable profile for player \"" << *player << "\" in " << data.string() << " ("
                  << reason << ")\n";
        return 1;
    }
    if (contents->source == Velm::AtomicFile::Source::Backup)
        std::cerr << "quillmoor-data: the profile is damaged; showing its backup\n";
    // The check above kept only a yes or no, so the accepted bytes are normalized again for
    // printing. The dereference relies on their having passed that same check.
    return Print(*Normalized(contents->bytes, reason));
}
