#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/platform/FileSystem.h"
#include "engine/platform/Prefs.h"
#include "game/progress/PlayerData.h"
#include "game/progress/PlayerDataHandler.h"
#include "game/progress/PlayerDataHost.h"
#include "host/profile/VeskProfile.h"
#include "support/TempFolder.h"

// A data folder of its own with a real preference file, and the game's record connected to the
// cloud profile as the app connects it.
struct ProfileFixture : ::testing::Test {
    static constexpr int kInitialCoins = 300;
    VelmTest::TempFolder data;
    Velm::Engine engine;

    void SetUp() override {
        Velm::Application::SetPersistentDataPath(data.Path());
        Velm::Prefs::Open(data / "preferences.db");
        Quillmoor::PlayerDataHost::ConnectCloudProfile(kInitialCoins);
        OrvexSDK::VeskProfile::BeginSession();
        Quillmoor::PlayerDataHandler::ResetCache();
    }
    void TearDown() override {
        OrvexSDK::VeskProfile::Unbind();
        Velm::Prefs::Close();
    }

    static std::filesystem::path ProfileOf(const std::string& owner) {
        return Velm::Application::PersistentDataPath() / "players" / OrvexSDK::VeskProfile::FolderId(owner) /
               "profile.json";
    }
    static std::string Read(const std::filesystem::path& path) {
        return Velm::FileSystem::ReadFile(path).value_or("<missing>");
    }
    // A complete stored record with the given coins.
    static std::string Record(int coins, bool progress = true) {
        Quillmoor::PlayerData d = Quillmoor::PlayerData::CreateFresh(coins);
        d.HasProgress = progress;
        return d.ToJsonText();
    }
};
