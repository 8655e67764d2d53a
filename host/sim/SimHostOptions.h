#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "host/sim/SimScript.h"

namespace OrvexSDK {

// How the desktop stand-in host is set up.
struct SimHostOptions {
    // The host's own data (player id, unfinished purchases, telemetry); empty: "orvex-sim" in the
    // persistent data folder.
    std::filesystem::path folder;
    // Signs in this player instead of the one kept in the folder (--player ID).
    std::optional<std::string> playerId;
    // Where the cloud copies live, one per player (--cloud DIR); empty: "cloud" in the folder.
    // Two game data folders that share it behave as two devices of one account.
    std::filesystem::path cloudFolder;
    // The store catalogue document; empty: the configuration's "catalogFile" below the packaged
    // files, else "config/orvexsim_store_catalog.json" there.
    std::filesystem::path catalogFile;
    // Test mode (--sim-script FILE): scripted answers instead of the purchase dialog.
    std::optional<SimScript> script;

    // Reads --player ID, --cloud DIR and --sim-script FILE from the app's extra arguments.
    static std::optional<SimHostOptions> FromArguments(const std::vector<std::string>& args, std::string& error);
};

}  // namespace OrvexSDK
