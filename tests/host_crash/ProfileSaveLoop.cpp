// Saves the bound player's coin total again and again, as play does: one save per coin, up to
// the given total. After each completed save it prints the total on its own line.
//   profile_save_loop DATA_DIR PLAYER TARGET
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/platform/Prefs.h"
#include "game/progress/PlayerData.h"
#include "game/progress/PlayerDataHandler.h"
#include "game/progress/PlayerDataHost.h"
#include "host/profile/VeskProfile.h"

using Quillmoor::PlayerData;
using Quillmoor::PlayerDataHandler;

int main(int argc, char** argv) {
    if (argc != 4) return 2;
    Velm::Log::SetStderrLevel(Velm::LogLevel::Error);
    Velm::Application::SetPersistentDataPath(argv[1]);
    Velm::Prefs::Open(Velm::Application::PersistentDataPath() / "preferences.db");
    Quillmoor::PlayerDataHost::ConnectCloudProfile(500);
    OrvexSDK::VeskProfile::Bind(argv[2]);
    if (!PlayerDataHandler::HasData()) {
        PlayerData fresh = PlayerData::CreateFresh(0);
        PlayerDataHandler::SaveData(fresh, true, false);
    }
    const int target = std::atoi(argv[3]);
    for (int coins = PlayerDataHandler::GetTotalCoin() + 1; coins <= target; ++coins) {
        PlayerDataHandler::UpdateTotalCoin(coins);
        std::printf("%d\n", coins);
        std::fflush(stdout);
    }
    return 0;
}
