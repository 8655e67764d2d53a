#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/Json.h"
#include "support/ChildProcess.h"
#include "support/ScreenShot.h"
#include "support/TempFolder.h"
#include "support/VirtualScreen.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

using VelmTest::CommandOutput;
using VelmTest::OnPath;
using VelmTest::ReadWholeFile;
struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
};

// The host's purchase dialog on the virtual screen, while one is open.
std::optional<Rect> FindDialog(const std::string& display) {
    const std::string tree = CommandOutput("DISPLAY=" + display + " xwininfo -root -tree 2>/dev/null");
    static const std::regex line(R"re("Purchase":.*\s(\d+)x(\d+)\+-?\d+\+-?\d+\s+\+(-?\d+)\+(-?\d+))re");
    std::smatch m;
    if (!std::regex_search(tree, m, line)) return std::nullopt;
    return Rect{std::stoi(m[3]), std::stoi(m[4]), std::stoi(m[1]), std::stoi(m[2])};
}

std::optional<Rect> WaitForDialog(const std::string& display, std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (auto dialog = FindDialog(display)) return dialog;
        std::this_thread::sleep_for(100ms);
    }
    return std::nullopt;
}

// The centres of the dialog's buttons, left to right: the lowest rows of the dialog that hold two
// wide stretches of something other than its background.
std::vector<std::pair<int, int>> FindButtons(const VelmTest::ScreenShot& shot, const Rect& dialog) {
    if (shot.width < dialog.x + dialog.width || shot.height < dialog.y + dialog.height) return {};
    const int background = shot.Pixel(dialog.x + 2, dialog.y + 2);
    std::vector<std::pair<int, int>> runs;  // [from, to) of the last row with two buttons
    int bottom = -1, top = -1;
    for (int y = dialog.y + dialog.height - 1; y > dialog.y; --y) {
        std::vector<std::pair<int, int>> row;
        for (int x = dialog.x; x < dialog.x + dialog.width;) {
            if (shot.Pixel(x, y) == background) {
                ++x;
                continue;
            }
            const int from = x;
            while (x < dialog.x + dialog.width && shot.Pixel(x, y) != background) ++x;
            if (x - from >= 20) row.emplace_back(from, x);
        }
        if (row.size() == 2) {
            if (bottom < 0) bottom = y;
            top = y;
            runs = row;
        } else if (bottom >= 0) {
            break;
        }
    }
    if (bottom < 0) return {};
    const int middle = (top + bottom) / 2;
    return {{(runs[0].first + runs[0].second) / 2, middle}, {(runs[1].first + runs[1].second) / 2, middle}};
}

void Click(const std::string& display, int x, int y) {
    std::system(("DISPLAY=" + display + " xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1").c_str());
}

bool WaitUntilClosed(const std::string& display, std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (FindDialog(display)) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(50ms);
    }
    return true;
}

// The game in a real window with the desktop host's own purchase dialog (no test script for the
// host): the first purchase is bought in the dialog, the second cancelled there.
TEST(PurchaseDialog, BuyAndCancelAreClickedInTheHostsDialog) {
    if (!OnPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(OnPath("xdotool") && OnPath("xwininfo") && OnPath("import")) << "scripts/setup.sh installs them";
    VelmTest::TempFolder folder;
    // Home's Shop button, the first pack's buy button and the confirmation's Collect in the 540 x
    // 960 window. The dialog holds the frame loop, so game time waits while it is open.
    std::ofstream(folder / "script.txt") << "at 1.6 click 270 805      # Shop\n"
                                            "at 2.7 click 410 200      # buy the stack: bought in the dialog\n"
                                            "at 4.1 click 270 612      # Collect\n"
                                            "at 5.5 click 410 200      # the stack again: cancelled in the dialog\n"
                                            "at 7.0 quit\n";
    const VelmTest::VirtualScreen screen(folder.Path());
    const std::string display = screen.Display();
    ASSERT_FALSE(display.empty()) << "Xvfb did not start";
    // The game writes to its own log file: the dialog's process, which SDL forks off the game,
    // must not hold the test's pipe open.
    const fs::path gameLog = folder / "game.log";
    VelmTest::ChildProcess game({"sh", "-c",
                                 "DISPLAY=" + display + " SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy exec '" + QUILLMOOR_GAME +
                                     "' --data '" + (folder / "data").string() + "' --cloud '" + (folder / "cloud").string() +
                                     "' --events '" + (folder / "script.txt").string() + "' > '" + gameLog.string() + "' 2>&1"});
    const auto logged = [&](const std::string& line) {
        for (int i = 0; i < 300; ++i) {
            if (ReadWholeFile(gameLog).find(line) != std::string::npos) return true;
            std::this_thread::sleep_for(100ms);
        }
        return false;
    };

    const struct {
        const char* button;
        std::size_t index;
        const char* result;
    } steps[] = {{"Buy", 0, "purchase_ended message=\"Payment successful\""},
                 {"Cancel", 1, "purchase_ended message=\"Payment canceled\""}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.button);
        const std::optional<Rect> dialog = WaitForDialog(display, 30s);
        ASSERT_TRUE(dialog) << "no purchase dialog\n" << ReadWholeFile(gameLog);
        // The dialog draws itself after it is mapped; its buttons are there once a picture shows two.
        std::vector<std::pair<int, int>> buttons;
        for (int i = 0; i < 50 && buttons.size() != 2; ++i) {
            buttons = FindButtons(VelmTest::ScreenShot::Take(display, folder / "dialog.ppm"), *dialog);
            if (buttons.size() != 2) std::this_thread::sleep_for(100ms);
        }
        ASSERT_EQ(buttons.size(), 2u) << "the dialog's two buttons were not found";
        EXPECT_EQ(ReadWholeFile(gameLog).find(step.result), std::string::npos) << "nothing is decided before the click";
        Click(display, buttons[step.index].first, buttons[step.index].second);
        ASSERT_TRUE(WaitUntilClosed(display, 10s)) << "the dialog stayed open";
        ASSERT_TRUE(logged(step.result)) << ReadWholeFile(gameLog);
    }
    for (int i = 0; i < 300 && !game.Exited(); ++i) std::this_thread::sleep_for(100ms);
    ASSERT_TRUE(game.Exited()) << "the game did not quit\n" << ReadWholeFile(gameLog);
    EXPECT_EQ(game.Wait(), 0) << ReadWholeFile(gameLog);
    const std::string log = ReadWholeFile(gameLog);
    EXPECT_EQ(log.find("purchase_dialog_failed"), std::string::npos) << log;
    EXPECT_NE(log.find("shop_reward_counted amount=500"), std::string::npos) << "the confirmation counted up\n" << log;

    // A new player's 500 coins and the pack's 500, with the 3 swap boosters the host adds, once.
    Velm::Json profile = Velm::Json::object();
    for (const auto& entry : fs::recursive_directory_iterator(folder / "data" / "players"))
        if (entry.path().filename() == "profile.json")
            profile = Velm::ParseJsonObject(ReadWholeFile(entry.path())).value_or(Velm::Json::object());
    EXPECT_EQ(profile.value("TotalCoins", -1), 1000) << profile.dump();
    EXPECT_EQ(profile.value("CurrentSwapCount", -1), 4) << profile.dump();
    EXPECT_EQ(profile.value("ListGrantedTransaction", Velm::Json::array()).size(), 1u) << profile.dump();
}

}  // namespace
