#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>

#include "engine/platform/FileSystem.h"
#include "engine/platform/Json.h"
#include "support/TempFolder.h"

namespace {

const std::string kBin = std::string(QUILLMOOR_BINARY_DIR) + "/bin/";
const std::string kLevel = std::string(QUILLMOOR_RESOURCE_ROOT_DIR) + "/Levels/Level_1.json";

// Runs a command; its standard output, and its exit status in `status`.
std::string RunCommand(const std::string& command, int& status) {
    std::string out;
    FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r");
    if (!pipe) return out;
    std::array<char, 4096> buffer{};
    for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;) out.append(buffer.data(), n);
    status = ::pclose(pipe);
    return out;
}

int CoinsShown(const std::string& data, const std::string& player) {
    int status = -1;
    const std::string shown = RunCommand(kBin + "quillmoor-data show --data " + data + " --player " + player, status);
    const auto record = Velm::ParseJsonObject(shown);
    if (status != 0 || !record) return -1;
    return Velm::JsonGetInt(*record, "TotalCoins").value_or(-1);
}

// A bot play through the host session lands in the player's profile and the cloud copy; a play
// with another data folder sharing the cloud folder starts from it.
TEST(HostPlay, BotPlaysReachTheProfileAndTheSharedCloud) {
    VelmTest::TempFolder root;
    const std::string cloud = (root / "cloud").string();
    const std::string phone = (root / "phone").string(), tablet = (root / "tablet").string();
    int status = -1;
    const std::string first =
        RunCommand(kBin + "quillmoor-play --level " + kLevel + " --bot --data " + phone + " --player ada --cloud " + cloud, status);
    ASSERT_EQ(status, 0) << first;
    const int afterFirst = CoinsShown(phone, "ada");
    EXPECT_GT(afterFirst, 500);  // the level's payouts, on top of a first run's coins

    const std::string second =
        RunCommand(kBin + "quillmoor-play --level " + kLevel + " --bot --data " + tablet + " --player ada --cloud " + cloud, status);
    ASSERT_EQ(status, 0) << second;
    EXPECT_GT(CoinsShown(tablet, "ada"), afterFirst);  // started from the phone's coins

    // Another player on the tablet has nothing stored; the tablet has no guest record either.
    EXPECT_EQ(CoinsShown(tablet, "someone-else"), -1);
    RunCommand(kBin + "quillmoor-data show --data " + tablet, status);
    EXPECT_NE(status, 0);
}

}  // namespace
