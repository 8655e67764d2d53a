#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/app/EventScript.h"
#include "engine/input/KeyCode.h"
#include "engine/ui/SafeArea.h"
#include "support/ReadWholeFile.h"
#include "support/TempFolder.h"
#include "tests/app_events/Picture.h"
#include "tests/app_events/WinScript.h"

namespace {

using Velm::EventScript;
using VelmTest::ReadWholeFile;
namespace fs = std::filesystem;

TEST(EventScriptFormat, ReadsEveryCommandInTimeOrder) {
    EventScript script;
    std::string error;
    ASSERT_TRUE(script.Parse("# a comment line\n"
                             "at 2 click 270 570   # after the home screen\n"
                             "at 0.5 press 10 20\n"
                             "at 0.5 move 30 40\n"
                             "at 1 release 30 40\n"
                             "\n"
                             "at 3 key Escape\n"
                             "at 3 key a\n"
                             "at 4 screenshot shot.png\n"
                             "at 5 quit\n",
                             error))
        << error;
    const auto& c = script.Commands();
    ASSERT_EQ(c.size(), 8u);
    using K = EventScript::Command::Kind;
    EXPECT_EQ(c[0].kind, K::Press);
    EXPECT_EQ(c[1].kind, K::Move) << "same time: file order";
    EXPECT_EQ(c[2].kind, K::Release);
    EXPECT_EQ(c[3].kind, K::Click);
    EXPECT_EQ(c[3].point.x, 270);
    EXPECT_EQ(c[3].point.y, 570);
    EXPECT_EQ(c[3].line, 2);
    EXPECT_EQ(c[4].key, Velm::KeyCode::Escape) << "names in any case";
    EXPECT_EQ(c[5].key, 'a');
    EXPECT_EQ(c[6].file, "shot.png");
    EXPECT_EQ(c[7].kind, K::Quit);
    EXPECT_EQ(EventScript::KeyCode("escape"), Velm::KeyCode::Escape);
    EXPECT_EQ(EventScript::KeyCode("A"), 'a');
}

TEST(EventScriptFormat, ABadLineIsNamedAndNothingRuns) {
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"click 1 2", "1: expected 'at SECONDS"},
        {"at soon click 1 2", "is not a time"},
        {"at -1 click 1 2", "is not a time"},
        {"at 1 click 1", "click needs X Y"},
        {"at 1 tap 1 2", "unknown command 'tap'"},
        {"at 1 key", "key needs one key name"},
        {"at 1 key hyper", "key needs one key name"},
        {"at 1 screenshot /no/such/folder/x.png", "does not exist"},
        {"at 1 quit now", "quit takes nothing more"},
        {"at 1 move 3 4\nat 2 move x 4", "2: move needs X Y"},
    };
    for (const auto& c : cases) {
        EventScript script;
        std::string error;
        EXPECT_FALSE(script.Parse(c.text, error)) << c.text;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.text << " -> " << error;
    }
    EventScript script;
    std::string error;
    EXPECT_FALSE(script.Load("/no/such/script.txt", error));
    EXPECT_NE(error.find("cannot read"), std::string::npos);
}

// Runs the game headless with a script (and further options); the exit status.
int RunGame(const fs::path& folder, const std::string& script, const std::string& name, const std::string& options = {}) {
    const fs::path file = folder / (name + ".txt");
    std::ofstream(file) << script;
    const std::string command = std::string("'") + QUILLMOOR_GAME + "' --headless --data '" + (folder / (name + "-data")).string() +
                                "' " + options + " --events '" + file.string() + "' > '" + (folder / (name + ".log")).string() + "' 2>&1";
    return std::system(command.c_str());
}

// Runs a script plain and on a notched phone and reads back the picture each run takes; `script`
// gives the script for a run's tag ("plain", "notched") and saves the picture as TAG.png in the
// folder.
struct PlainAndNotched {
    QuillmoorTest::Picture plain, notched;
};
void RunPlainAndNotched(const fs::path& folder, const std::function<std::string(const std::string&)>& script, PlainAndNotched& out) {
    ASSERT_EQ(RunGame(folder, script("plain"), "plain"), 0) << ReadWholeFile(folder / "plain.log");
    ASSERT_EQ(RunGame(folder, script("notched"), "notched", "--safe-area phone"), 0) << ReadWholeFile(folder / "notched.log");
    out.plain = QuillmoorTest::Picture::Load(folder / "plain.png");
    out.notched = QuillmoorTest::Picture::Load(folder / "notched.png");
    ASSERT_EQ(out.plain.width, 540);
    ASSERT_EQ(out.plain.height, 960);
    ASSERT_EQ(out.plain.rgb.size(), out.notched.rgb.size());
}

// Play opens the level map; the first stop opens its panel, whose Start plays the level.
TEST(EventScriptRun, AScriptDrivesTheAppAndGivesTheSamePicturesEveryTime) {
    VelmTest::TempFolder folder;
    const auto script = [&](const std::string& tag) {
        return "at 1.5 screenshot " + (folder / (tag + "-home.png")).string() +
               "\n"
               "at 1.6 click 270 570   # Play\n"
               "at 4 screenshot " +
               (folder / (tag + "-map.png")).string() +
               "\n"
               "at 4.1 click 192 600   # the first stop\n"
               "at 4.6 click 270 565   # Start\n"
               "at 7 screenshot " +
               (folder / (tag + "-level.png")).string() + "\nat 7.1 quit\n";
    };
    ASSERT_EQ(RunGame(folder.Path(), script("a"), "a"), 0) << ReadWholeFile(folder / "a.log");
    ASSERT_EQ(RunGame(folder.Path(), script("b"), "b"), 0) << ReadWholeFile(folder / "b.log");
    const std::string log = ReadWholeFile(folder / "a.log");
    // The log follows the script's path through the scenes and screens.
    for (const char* line : {"scene SignIn loaded", "scene Home loaded", "view HOME_VIEW shown", "scene Loading loaded",
                             "view LOADING_VIEW shown", "scene Level loaded", "view LEVEL_VIEW shown", "scene Ingame loaded",
                             "view INGAME_VIEW shown", "events: quit at line 7"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    for (const char* shot : {"home", "map", "level"}) {
        const std::string a = ReadWholeFile(folder / ("a-" + std::string(shot) + ".png"));
        ASSERT_FALSE(a.empty()) << shot;
        EXPECT_EQ(a, ReadWholeFile(folder / ("b-" + std::string(shot) + ".png"))) << shot;
    }
    EXPECT_NE(ReadWholeFile(folder / "a-home.png"), ReadWholeFile(folder / "a-map.png"));
    EXPECT_NE(ReadWholeFile(folder / "a-map.png"), ReadWholeFile(folder / "a-level.png"));
}

// The map's controls move inside a notched phone's safe area; the map itself stays.
TEST(EventScriptRun, TheMapOnAPlainScreenAndOnANotchedPhone) {
    VelmTest::TempFolder folder;
    const auto script = [&](const std::string& tag) {
        return "at 1.6 click 270 570\nat 4 screenshot " + (folder / (tag + ".png")).string() + "\nat 4.1 quit\n";
    };
    PlainAndNotched pictures;
    ASSERT_NO_FATAL_FAILURE(RunPlainAndNotched(folder.Path(), script, pictures));
    for (const char* name : {"plain.log", "notched.log"})
        EXPECT_NE(ReadWholeFile(folder / name).find("view LEVEL_VIEW shown"), std::string::npos);
    const auto& [plain, notched] = pictures;
    // The home button in the top corner and "My level" along the bottom.
    EXPECT_GT(BandDifference(plain, notched, 10, 120), 4.0);
    EXPECT_GT(BandDifference(plain, notched, 860, 950), 4.0);
    EXPECT_LT(BandDifference(plain, notched, 300, 700), 1.0) << "the map stays";
}

TEST(EventScriptRun, AScriptPlaysFromTheStartThroughALevelsEndToTheNextLevel) {
    VelmTest::TempFolder folder;
    const auto script = QuillmoorTest::MakeWinScript(folder.Path(), QUILLMOOR_PLAY_TOOL, QUILLMOOR_RESOURCE_ROOT_DIR "/Levels/Level_1.json");
    ASSERT_FALSE(script.text.empty()) << "the bot did not win level 1 in " << script.taps << " taps";
    ASSERT_EQ(RunGame(folder.Path(), script.text, "win"), 0) << ReadWholeFile(folder / "win.log");
    const std::string log = ReadWholeFile(folder / "win.log");
    const auto at = [&](const std::string& line, std::size_t from = 0) { return log.find(line, from); };
    const std::size_t end = at("view ENDGAME_VIEW shown");
    ASSERT_NE(end, std::string::npos) << log;
    const std::size_t again = at("scene Ingame loaded", end);
    ASSERT_NE(again, std::string::npos) << "Next did not start a level\n" << log;
    EXPECT_NE(at("view INGAME_VIEW shown", again), std::string::npos);
    EXPECT_LT(at("events: saved " + script.endShot), again) << "the end screen's picture comes before Next";
    EXPECT_FALSE(ReadWholeFile(script.endShot).empty());
    EXPECT_FALSE(ReadWholeFile(script.nextShot).empty());
    EXPECT_NE(ReadWholeFile(script.endShot), ReadWholeFile(script.nextShot));
}

// Mean difference, over rows [top, bottom) of the notched picture, between it and the plain
// picture squeezed into the band between the insets (nearest pixel).
double SqueezedDifference(const QuillmoorTest::Picture& plain, const QuillmoorTest::Picture& notched, float insetTop,
                          float insetBottom, int top, int bottom) {
    const int width = plain.width, height = plain.height;
    const float scale = static_cast<float>(height) / (static_cast<float>(height) - insetTop - insetBottom);
    double sum = 0;
    std::size_t n = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < width; ++x) {
            const int px = static_cast<int>(std::lround(width * 0.5f + (static_cast<float>(x) - width * 0.5f) * scale));
            const int py = static_cast<int>(std::lround((static_cast<float>(y) - insetTop) * scale));
            if (px < 0 || px >= width || py < 0 || py >= height) continue;
            const auto a = notched.At(x, y), b = plain.At(px, py);
            for (int c = 0; c < 3; ++c, ++n) sum += std::abs(a[c] - b[c]);
        }
    return n ? sum / static_cast<double>(n) : 0;
}

TEST(EventScriptRun, ANotchedPhoneMovesTheBarsAndFramesTheBoardBetweenThem) {
    VelmTest::TempFolder folder;
    const auto script = [&](const std::string& tag) {
        return "at 1.6 click 270 570\nat 4 click 192 600\nat 4.5 click 270 565\nat 7.5 click 270 200\nat 8 click 270 200\n"
               "at 9 screenshot " +
               (folder / (tag + ".png")).string() + "\nat 9.1 quit\n";
    };
    PlainAndNotched pictures;
    ASSERT_NO_FATAL_FAILURE(RunPlainAndNotched(folder.Path(), script, pictures));
    const auto& [plain, notched] = pictures;
    // The top bar moves below the notch and the booster row above the gesture bar; the board
    // and the customers are the plain picture squeezed into the band left between them, so the
    // bars cover neither the orders nor the tray.
    EXPECT_GT(BandDifference(plain, notched, 20, 70), 20.0);
    EXPECT_GT(BandDifference(plain, notched, 900, 940), 20.0);
    const auto insets = Velm::UI::SafeArea::NotchedPhone({540, 960});
    const double squeezed = SqueezedDifference(plain, notched, insets.top, insets.bottom, 380, 720);
    EXPECT_LT(squeezed, 0.5 * BandDifference(plain, notched, 380, 720));
    EXPECT_LT(squeezed, 12.0);
}

// A star's gold against the grey of an empty star's slot.
bool Gold(std::array<int, 3> p) { return p[0] > 200 && p[1] > 150 && p[2] < 110; }
bool Grey(std::array<int, 3> p) { return std::abs(p[0] - p[2]) < 40 && p[0] > 80 && p[0] < 190; }

// The end screen after a win of level 1 slow enough for two stars, plain and on a notched
// phone: two gold stars and an empty slot, the same result panel in both pictures, and the bars
// moved in by the phone's insets.
TEST(EventScriptRun, TheEndScreenAfterATwoStarWinPlainAndNotched) {
    VelmTest::TempFolder folder;
    // About 30 s of the level's 84 before the first tap: the win leaves between 40 % and 65 % of
    // the time, two stars.
    const auto win = QuillmoorTest::MakeWinScript(folder.Path(), QUILLMOOR_PLAY_TOOL,
                                                  QUILLMOOR_RESOURCE_ROOT_DIR "/Levels/Level_1.json", 30);
    ASSERT_FALSE(win.text.empty()) << "the bot did not win level 1";
    // The script up to the end screen's picture, which each run takes under its own name.
    const std::size_t shot = win.text.find(win.endShot);
    ASSERT_NE(shot, std::string::npos);
    const std::size_t lineStart = win.text.rfind("\nat ", shot) + 1;
    const double at = std::stod(win.text.substr(lineStart + 3));
    const auto script = [&](const std::string& tag) {
        return win.text.substr(0, lineStart) + "at " + std::to_string(at) + " screenshot " + (folder / (tag + ".png")).string() +
               "\nat " + std::to_string(at + 0.1) + " quit\n";
    };
    PlainAndNotched pictures;
    ASSERT_NO_FATAL_FAILURE(RunPlainAndNotched(folder.Path(), script, pictures));
    for (const char* log : {"plain.log", "notched.log"})
        ASSERT_NE(ReadWholeFile(folder / log).find("view ENDGAME_VIEW shown"), std::string::npos) << ReadWholeFile(folder / log);
    const auto& [plain, notched] = pictures;
    // The stars sit on the result panel, 160 reference units above the middle; 2 reference
    // units are 1 pixel here.
    for (const auto* picture : {&plain, &notched}) {
        EXPECT_TRUE(Gold(picture->At(270 - 120, 400 + 20))) << "left star";
        EXPECT_TRUE(Gold(picture->At(270, 400 - 5))) << "centre star";
        EXPECT_TRUE(Grey(picture->At(270 + 120, 400 + 20))) << "the right star's empty slot";
    }
    EXPECT_LT(BandDifference(plain, notched, 260, 540), 1.0) << "the result panel stays";
    const auto insets = Velm::UI::SafeArea::NotchedPhone({540, 960});
    const int h = plain.height;
    EXPECT_GT(BandDifference(plain, notched, 10, static_cast<int>(insets.top) + 60), 20.0) << "the top bar moves down";
    EXPECT_GT(BandDifference(plain, notched, h - static_cast<int>(insets.bottom) - 100, h - 10), 20.0)
        << "the bottom bar moves up";
}

TEST(EventScriptRun, AHeadlessScriptWithoutQuitEndsAfterItsLastCommand) {
    VelmTest::TempFolder folder;
    ASSERT_EQ(RunGame(folder.Path(), "at 0.5 key space\n", "s"), 0);
    EXPECT_NE(ReadWholeFile(folder / "s.log").find("events: the script has ended"), std::string::npos);
    EXPECT_NE(RunGame(folder.Path(), "at 1 jump\n", "bad"), 0);
    EXPECT_NE(ReadWholeFile(folder / "bad.log").find("unknown command 'jump'"), std::string::npos);
}

}  // namespace
