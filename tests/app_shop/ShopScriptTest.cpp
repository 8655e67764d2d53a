/*
 * Drives the game's shop from outside: each test writes a timed click script into a temporary
 * folder, runs the game through the shell until it quits, and judges the run by what it left on
 * disk. Two tests share the inputs of WriteInputs, which also fix the host's answers, and pass the
 * result of Collect to ExpectThePurchases, once headless and once in a window. The last test gives
 * the host no answers and no means to show its dialog. Reading starts only after the game has
 * exited, so the log and saves are final.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "engine/platform/Json.h"
#include "support/ChildProcess.h"
#include "support/TempFolder.h"
#include "support/VirtualScreen.h"

namespace fs = std::filesystem;

namespace {

using VelmTest::OnPath;
using VelmTest::ReadWholeFile;

// Home's Shop button, the first pack's (500 coins) and the third pack's buy buttons, and the
// confirmation's Collect, in the 540 x 960 window.
std::string Script(const fs::path& folder) {
    // The three buy clicks (2.7, 5.5, 7.0) meet the three answers in host.json in the same order,
    // so adding or moving a purchase means changing both. The first picture is taken at 3.8,
    // before Collect at 4.1, and the second at 5.0, after it.
    return "at 1.6 click 270 805      # Shop\n"
           "at 2.7 click 410 200      # buy the stack: the host's answer is buy\n"
           "at 3.8 screenshot " + (folder / "confirm.png").string() + "\n"
           "at 4.1 click 270 612      # Collect\n"
           "at 5.0 screenshot " + (folder / "shop.png").string() + "\n"
           "at 5.5 click 410 200      # again: cancel\n"
           "at 7.0 click 410 460      # the vault: pending\n"
           "at 8.5 quit\n";
}

struct ShopRun {
    std::string log;
    Velm::Json profile;
    std::string cloud;
};

void WriteInputs(const fs::path& folder) {
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before the game is started.
    std::ofstream(folder / "script.txt") << Script(folder);
    std::ofstream(folder / "host.json") << R"({"purchases": ["buy", "cancel", "pending"]})";
}

// Needs the data/players and cloud folders to exist, since the directory iterators throw on a
// missing path. A profile that does not parse becomes an empty object, so the -1 defaults used
// later make the coin checks fail.
ShopRun Collect(const fs::path& folder) {
    ShopRun run;
    run.log = ReadWholeFile(folder / "game.log");
    for (const auto& entry : fs::recursive_directory_iterator(folder / "data" / "players"))
        if (entry.path().filename() == "profile.json")
            run.profile = Velm::ParseJsonObject(ReadWholeFile(entry.path())).value_or(Velm::Json::object());
    // Directory order is unspecified, so the joined text is fit only for substring searches.
    for (const auto& entry : fs::recursive_directory_iterator(folder / "cloud"))
        if (entry.is_regular_file()) run.cloud += ReadWholeFile(entry.path());
    return run;
}

// Each search starts where an earlier one matched, which checks order as well as presence: shop
// shown, paid, canceled, error. A failed ASSERT leaves only this helper, and the calling test goes
// on.
void ExpectThePurchases(const ShopRun& run) {
    const auto at = [&](const std::string& line, std::size_t from = 0) { return run.log.find(line, from); };
    const std::size_t shop = at("view IAP_VIEW shown");
    ASSERT_NE(shop, std::string::npos) << run.log;
    const std::size_t paid = at("purchase_ended message=\"Payment successful\"", shop);
    ASSERT_NE(paid, std::string::npos) << run.log;
    EXPECT_NE(at("save_requested reason=game_transaction", shop), std::string::npos) << "the cloud save at once\n" << run.log;
    EXPECT_NE(at("shop_reward_counted amount=500", paid), std::string::npos) << "the confirmation counted up\n" << run.log;
    const std::size_t canceled = at("purchase_ended message=\"Payment canceled\"", paid);
    EXPECT_NE(canceled, std::string::npos) << run.log;
    // If the cancel was not found, this search starts at npos and finds nothing, so it fails too.
    EXPECT_NE(at("purchase_ended message=\"Payment Error\"", canceled), std::string::npos) << "pending\n" << run.log;
    // A new player's 500 coins and the pack's 500; the desktop host adds 3 swap boosters to it.
    EXPECT_EQ(run.profile.value("TotalCoins", -1), 1000) << run.profile.dump();
    // The 3 added boosters give 4 because the player already had one.
    EXPECT_EQ(run.profile.value("CurrentSwapCount", -1), 4) << run.profile.dump();
    // Matches the exact text, so the cloud copy must have no space after the colon.
    EXPECT_NE(run.cloud.find("\"TotalCoins\":1000"), std::string::npos) << "the cloud copy has the coins\n" << run.cloud;
}

TEST(ShopScript, HeadlessBuyCancelAndPending) {
    VelmTest::TempFolder folder;
    WriteInputs(folder.Path());
    const std::string command = std::string("'") + QUILLMOOR_GAME + "' --headless --data '" + (folder / "data").string() +
                                "' --cloud '" + (folder / "cloud").string() + "' --host-script '" +
                                (folder / "host.json").string() + "' --events '" + (folder / "script.txt").string() + "' > '" +
                                (folder / "game.log").string() + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << ReadWholeFile(folder / "game.log");
    ExpectThePurchases(Collect(folder.Path()));
    // Compares the bytes of the two files.
    EXPECT_NE(ReadWholeFile(folder / "confirm.png"), ReadWholeFile(folder / "shop.png")) << "the confirmation was on screen";
}

TEST(ShopScript, InAWindow) {
    if (!OnPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    VelmTest::TempFolder folder;
    WriteInputs(folder.Path());
    const VelmTest::VirtualScreen screen(folder.Path());
    ASSERT_FALSE(screen.Display().empty()) << "Xvfb did not start";
    // If the game hangs, timeout ends it after 120 seconds and returns a nonzero status, which
    // fails the assertion below.
    const std::string command = "DISPLAY=" + screen.Display() + " SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy timeout 120 '" + QUILLMOOR_GAME +
                                "' --data '" + (folder / "data").string() + "' --cloud '" + (folder / "cloud").string() +
                                "' --host-script '" + (folder / "host.json").string() + "' --events '" +
                                (folder / "script.txt").string() + "' > '" + (folder / "game.log").string() + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << ReadWholeFile(folder / "game.log");
    ExpectThePurchases(Collect(folder.Path()));
}

// A window without any way to show the host's purchase dialog (the offscreen driver, no display
// and no helper program to fall back on): each purchase fails to start with its reason logged. It
// is not a cancel the player never made, nothing is bought, and the next purchase can start.
TEST(ShopScript, APurchaseDialogThatCannotBeShownFailsToStart) {
    VelmTest::TempFolder folder;
    // Serves as the whole PATH of the game, so a helper program looked up by name is not found.
    fs::create_directories(folder / "empty");
    std::ofstream(folder / "script.txt") << "at 1.6 click 270 805      # Shop\n"
                                            "at 2.7 click 410 200      # buy the stack\n"
                                            "at 4.0 click 410 200      # and again\n"
                                            "at 5.0 quit\n";
    // The shell finds env through the test's own PATH; the empty one applies only to what env
    // starts.
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY PATH='" + (folder / "empty").string() +
                                "' SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '" + QUILLMOOR_GAME + "' --data '" +
                                (folder / "data").string() + "' --cloud '" + (folder / "cloud").string() + "' --events '" +
                                (folder / "script.txt").string() + "' > '" + (folder / "game.log").string() + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << ReadWholeFile(folder / "game.log");
    const ShopRun run = Collect(folder.Path());
    ASSERT_NE(run.log.find("view IAP_VIEW shown"), std::string::npos) << run.log;
    // Headless mode would never try the dialog, so this makes sure the windowed path was tested.
    EXPECT_EQ(run.log.find("Renderer: software (headless)"), std::string::npos) << "the game ran with a window\n" << run.log;
    const auto count = [&](const std::string& line) {
        std::size_t n = 0;
        for (std::size_t at = run.log.find(line); at != std::string::npos; at = run.log.find(line, at + 1)) ++n;
        return n;
    };
    // Two clicks, at 2.7 and 4.0, must give two failures; a first purchase left open would block
    // the second.
    EXPECT_EQ(count("[OrvexSim] purchase_dialog_failed clientPurchaseId="), 2u) << run.log;
    EXPECT_EQ(count("purchase_ended message=\"Unable to start payment\""), 2u) << run.log;
    EXPECT_EQ(count("Payment canceled"), 0u) << run.log;
    // Still the 500 coins a new player starts with.
    EXPECT_EQ(run.profile.value("TotalCoins", -1), 500) << run.profile.dump();
    EXPECT_EQ(run.profile.value("ListGrantedTransaction", Velm::Json::array()).size(), 0u) << run.profile.dump();
}

}  // namespace
