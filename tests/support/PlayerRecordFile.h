#pragma once

#include "engine/platform/Prefs.h"
#include "game/progress/PlayerData.h"
#include "game/progress/PlayerDataHandler.h"
#include "support/TempFolder.h"

namespace VelmTest {

// A fresh player record with the given coins in a real preference file of its own folder, for as
// long as this lives.
class PlayerRecordFile {
public:
    explicit PlayerRecordFile(int coins = 500) {
        if (!Velm::Prefs::Open(folder_.Path() / "prefs.db")) throw std::runtime_error("the preference file cannot be opened");
        Quillmoor::PlayerDataHandler::ResetCache();
        Quillmoor::PlayerData fresh = Quillmoor::PlayerData::CreateFresh(coins);
        Quillmoor::PlayerDataHandler::SaveData(fresh, true, false);
    }
    ~PlayerRecordFile() {
        Velm::Prefs::Close();
        Quillmoor::PlayerDataHandler::ResetCache();
    }
    PlayerRecordFile(const PlayerRecordFile&) = delete;
    PlayerRecordFile& operator=(const PlayerRecordFile&) = delete;

private:
    TempFolder folder_;
};

}  // namespace VelmTest
