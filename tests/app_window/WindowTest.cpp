#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/scenes/ingame/IngameSceneSettings.h"
#include "engine/platform/Prefs.h"
#include "game/effects/CameraController.h"
#include "game/progress/PlayerData.h"
#include "game/progress/PlayerDataHandler.h"
#include "game/rules/BoardGeometry.h"
#include "game/rules/LevelLoader.h"
#include "support/ScreenShot.h"
#include "support/VirtualScreen.h"
#include "tests/app_events/WinScript.h"

extern char** environ;

using namespace Quillmoor;
using VelmTest::CommandOutput;
using VelmTest::OnPath;
using VelmTest::ReadWholeFile;
using VelmTest::ScreenShot;
namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 540;
constexpr int kHeight = 960;

// A process this test started; stopped by its id when the test ends.
class Child {
public:
    Child(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv, const fs::path& log) {
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        // The given variables replace those of the same name (tests run with the offscreen driver).
        std::vector<std::string> env = extraEnv;
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            const std::string name = entry.substr(0, entry.find('=') + 1);
            bool replaced = false;
            for (const auto& x : extraEnv) replaced = replaced || x.rfind(name, 0) == 0;
            if (!replaced) env.push_back(entry);
        }
        std::vector<char*> envp;
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        if (posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Child() { Stop(); }
    bool Started() const { return pid_ > 0; }
    bool Running() {
        if (pid_ <= 0) return false;
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return false;
        }
        return true;
    }
    void Stop() {
        if (!Running()) return;
        ::kill(pid_, SIGTERM);
        for (int i = 0; i < 50 && Running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (Running()) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
};

// Where a world point of the game scene appears in the window, in pixels from its top-left.
struct Pixel {
    int x, y;
};
// The camera is fitted to the level's board (six columns) for the window's shape.
Pixel ToWindow(float worldX, float worldY) {
    const IngameSceneSettings scene;
    const float cameraSize = CameraController::OrthographicSizeFor(6, scene.cameraFitRows, {kWidth, kHeight}).value();
    const float pixelsPerUnit = kHeight / (2.0f * cameraSize);
    return {static_cast<int>(std::lround(kWidth * 0.5f + (worldX - scene.cameraPosition.x) * pixelsPerUnit)),
            static_cast<int>(std::lround(kHeight * 0.5f - (worldY - scene.cameraPosition.y) * pixelsPerUnit))};
}

// A left click at a point of the window, through xdotool.
void Click(const std::string& display, const std::string& window, Pixel at) {
    std::system(("DISPLAY=" + display + " xdotool mousemove --window " + window + " " + std::to_string(at.x) + " " +
                 std::to_string(at.y) + " click 1")
                    .c_str());
}

}  // namespace

// The game opens on the home screen in a real window; Play, the map's first stop and Start start
// the player's level, and two xdotool clicks on the bottom row of the board play two turns: the pieces leave the
// board and land in the first two tray slots.
TEST(WindowTest, ClicksOnBoardCellsPlayTurns) {
    if (!OnPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(OnPath("xdotool") && OnPath("import") && OnPath("convert")) << "scripts/setup.sh installs xdotool and imagemagick";

    const fs::path dir = fs::temp_directory_path() / ("quillmoor-window-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
    // A player who has seen the tutorial, so that play starts at once.
    ASSERT_TRUE(Velm::Prefs::Open(dir / "data" / "preferences.db"));
    PlayerDataHandler::ResetCache();
    PlayerData fresh;
    PlayerDataHandler::SaveData(fresh, true, false);
    PlayerDataHandler::UpdateWatchedTutorial();
    Velm::Prefs::Close();

    const VelmTest::VirtualScreen screen(dir);
    const std::string display = screen.Display();
    ASSERT_FALSE(display.empty()) << "Xvfb did not start";

    Child game({QUILLMOOR_GAME, "--data", (dir / "data").string(), "--seed", "3", "--frames", "100000"},
               {"DISPLAY=" + display, "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy"}, dir / "game.log");
    ASSERT_TRUE(game.Started());
    std::string window = CommandOutput("DISPLAY=" + display + " timeout 20 xdotool search --sync --name '^Quillmoor$' | head -1");
    window.erase(window.find_last_not_of(" \n") + 1);
    ASSERT_FALSE(window.empty()) << ReadWholeFile(dir / "game.log");
    // The app opens on the home screen; Play goes through the loading screen to the level. The
    // log names each screen shown; a click that came too early is given again.
    const auto waitForLog = [&](const std::string& line, int seconds) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            if (ReadWholeFile(dir / "game.log").find(line) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    };
    ASSERT_TRUE(waitForLog("view HOME_VIEW shown", 20)) << ReadWholeFile(dir / "game.log");
    // The sound card opens once the first picture is on screen, not on the way to it.
    ASSERT_TRUE(waitForLog("Audio: mixing on the 'dummy' driver", 5)) << ReadWholeFile(dir / "game.log");
    const std::string opening = ReadWholeFile(dir / "game.log");
    EXPECT_LT(opening.find("first frame drawn"), opening.find("Audio: mixing")) << opening;
    std::this_thread::sleep_for(std::chrono::milliseconds(800));  // the Play button pops in
    const Pixel play{kWidth / 2, kHeight / 2 + 90};
    bool started = false;
    for (int attempt = 0; attempt < 3 && !started; ++attempt) {
        Click(display, window, play);
        started = waitForLog("scene Loading loaded", 4);
    }
    ASSERT_TRUE(started) << ReadWholeFile(dir / "game.log");
    // Play opens the level map, which rests at its top for a new player: the first stop opens
    // its panel, whose Start plays the level.
    ASSERT_TRUE(waitForLog("view LEVEL_VIEW shown", 20)) << ReadWholeFile(dir / "game.log");
    const Pixel firstStop{192, 600}, startButton{kWidth / 2, 565};
    bool playing = false;
    for (int attempt = 0; attempt < 3 && !playing; ++attempt) {
        for (const Pixel& at : {firstStop, startButton}) {
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            Click(display, window, at);
        }
        playing = waitForLog("scene Ingame loaded", 6);
    }
    ASSERT_TRUE(playing) << ReadWholeFile(dir / "game.log");
    ASSERT_TRUE(waitForLog("view INGAME_VIEW shown", 20)) << ReadWholeFile(dir / "game.log");
    std::this_thread::sleep_for(std::chrono::milliseconds(600));  // the level starts 0.15 s after the scene

    const IngameSceneSettings scene;
    const BoardGeometry board(scene.cellSize, 6);
    const auto slot = [&](int i) {
        return ToWindow(scene.trayPosition.x + (static_cast<float>(i) - (scene.slotCount - 1) * 0.5f) * scene.slotSpacing,
                        scene.trayPosition.y);
    };
    // On a busy machine the first picture may come late: the board must be on screen before the
    // picture everything is compared with.
    ScreenShot before;
    for (int i = 0; i < 50 && !before.ShowsSomething(); ++i) {
        if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(200));
        before = ScreenShot::Take(display, dir / "before.ppm");
    }
    ASSERT_EQ(before.width, kWidth);
    ASSERT_TRUE(before.ShowsSomething()) << ReadWholeFile(dir / "game.log");
    const auto slotFilled = [&](int i, const std::string& name) {
        const ScreenShot now = ScreenShot::Take(display, dir / (name + ".ppm"));
        return now.width == kWidth && before.DifferenceAround(now, slot(i).x, slot(i).y, 18) > 12.0;
    };
    int slotIndex = 0;
    for (int column : {1, 4}) {
        const Velm::Vector3 cell = board.CellCenter(column, 5);
        const Pixel at = ToWindow(cell.x, cell.y);
        // A click that comes before play has started or while the last turn still runs is not a
        // tap; it is given again, a few times at most.
        bool landed = false;
        for (int attempt = 0; attempt < 3 && !landed; ++attempt) {
            Click(display, window, at);
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(4);
            while (!landed && std::chrono::steady_clock::now() < deadline) landed = slotFilled(slotIndex, "poll");
        }
        ASSERT_TRUE(landed) << "the click on column " << column << " played no turn\n" << ReadWholeFile(dir / "game.log");
        ++slotIndex;
        std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the rest of the turn
    }
    const ScreenShot after = ScreenShot::Take(display, dir / "after.ppm");
    ASSERT_EQ(after.width, kWidth);
    EXPECT_TRUE(game.Running()) << ReadWholeFile(dir / "game.log");

    // Each tapped column lost its top piece (the stack was three high), and two slots filled.
    for (int column : {1, 4}) {
        const Velm::Vector3 top = board.CellCenter(column, 3);
        const Pixel p = ToWindow(top.x, top.y);
        EXPECT_GT(before.DifferenceAround(after, p.x, p.y, 18), 12.0) << "column " << column << " did not fall";
    }
    for (int i : {0, 1}) EXPECT_GT(before.DifferenceAround(after, slot(i).x, slot(i).y, 18), 12.0) << "slot " << i << " is empty";
    EXPECT_LT(before.DifferenceAround(after, slot(4).x, slot(4).y, 18), 3.0) << "slot 4 changed";

    game.Stop();
    fs::remove_all(dir);
}

// The whole visit of the scripted run (home, Play, level 1 to its win, the end screen, Next), in a
// real window this time, where frames take real time.
TEST(WindowTest, AnEventScriptPlaysALevelToItsEndAndGoesOn) {
    if (!OnPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    const fs::path dir = fs::temp_directory_path() / ("quillmoor-window-events-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const auto script = QuillmoorTest::MakeWinScript(dir, QUILLMOOR_PLAY_TOOL, QUILLMOOR_RESOURCE_ROOT_DIR "/Levels/Level_1.json");
    ASSERT_FALSE(script.text.empty()) << "the bot did not win level 1";
    std::ofstream(dir / "script.txt") << script.text;

    const VelmTest::VirtualScreen screen(dir);
    const std::string display = screen.Display();
    ASSERT_FALSE(display.empty()) << "Xvfb did not start";

    Child game({QUILLMOOR_GAME, "--data", (dir / "data").string(), "--seed", "1", "--events", (dir / "script.txt").string()},
               {"DISPLAY=" + display, "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy"}, dir / "game.log");
    ASSERT_TRUE(game.Started());
    // The script quits by itself; it takes about half a minute of game time.
    for (int i = 0; i < 1200 && game.Running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(game.Running()) << "the script did not end\n" << ReadWholeFile(dir / "game.log");
    const std::string log = ReadWholeFile(dir / "game.log");
    const std::size_t end = log.find("view ENDGAME_VIEW shown");
    ASSERT_NE(end, std::string::npos) << log;
    EXPECT_NE(log.find("scene Ingame loaded", end), std::string::npos) << "Next did not start a level\n" << log;
    EXPECT_FALSE(ReadWholeFile(script.endShot).empty()) << log;
    EXPECT_FALSE(ReadWholeFile(script.nextShot).empty()) << log;
    fs::remove_all(dir);
}
