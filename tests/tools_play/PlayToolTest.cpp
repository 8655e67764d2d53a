/*
 * Plays small hand-made levels, and two shipped ones, through the play tool and checks its exit
 * status, its printed summary and its line-by-line trace. The fixture writes level and script
 * files into a scratch directory. A test then runs the tool as a separate process and reads its
 * output back, or calls Play::RunPlay in this process and looks at the result. The exit statuses
 * pinned down here are 0 for a win, 1 for a loss or an unfinished level, 2 for bad input, 3 for a
 * result that could not be stored, and 128 plus the signal number for a stopped play.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "PlayRunner.h"
#include "engine/core/Log.h"
#include "engine/platform/Json.h"
#include "engine/platform/Prefs.h"
#include "game/progress/PlayerData.h"
#include "game/progress/PlayerDataHandler.h"
#include "game/rules/LevelData.h"
#include "game/rules/LevelLoader.h"
#include "support/FileWriteFailures.h"

using namespace Quillmoor;
namespace fs = std::filesystem;

namespace {

// Tool waits for the process and suits tests that look at a finished play; Spawn returns at once
// with the process id, for the test that has to act while the tool is still running.
class PlayToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name keep tests that run at the same time in separate
        // processes from sharing files.
        dir = fs::temp_directory_path() /
              ("quillmoor-play-test-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A directory left by an earlier process with the same id is cleared first; removing a
        // path that does not exist is no error.
        fs::remove_all(dir);
        fs::create_directories(dir);
        // This sets the level for the test process, where Play::RunPlay runs; the tool started by
        // Tool or Spawn is a process of its own. TearDown puts Info back for the next test.
        Velm::Log::SetStderrLevel(Velm::LogLevel::Error);
    }
    void TearDown() override {
        fs::remove_all(dir);
        Velm::Log::SetStderrLevel(Velm::LogLevel::Info);
    }

    // A level whose rows are given in the order they enter the board (the first on top of the
    // starting three); "Apple/F" is a frozen apple, "-" an empty layout cell.
    fs::path WriteLevel(const std::string& name, const std::vector<std::vector<std::string>>& rows,
                        const std::vector<std::vector<std::pair<FoodType, int>>>& orders) {
        LevelData level;
        // The first row sets the width, so there must be at least one row and the others must be
        // at least as long.
        const int width = static_cast<int>(rows.front().size());
        const int height = static_cast<int>(rows.size());
        level.gridData.InitializeGrid(width, height);
        for (int i = 0; i < height; ++i)
            for (int x = 0; x < width; ++x) {
                const std::string& token = rows[static_cast<std::size_t>(i)][static_cast<std::size_t>(x)];
                if (token == "-") continue;
                // The layout is stored upside down relative to `rows`: with three rows, rows[0]
                // goes to y 2 and rows[2] to y 0. On the board in play, rows[0] shows up at row 3
                // and rows[1] at row 4, which are the rows the scripts tap.
                const int y = height - 1 - i;
                // "Apple/F" has 7 characters, so the name is its first 5. The size check keeps
                // size() - 2 from wrapping round on a shorter token such as "-" or an empty one.
                const bool frozen = token.size() > 2 && token.substr(token.size() - 2) == "/F";
                // The parse result is used unchecked, so each token must be a food name that
                // ParseFoodType knows.
                level.gridData.SetFood(x, y, *ParseFoodType(frozen ? token.substr(0, token.size() - 2) : token));
                if (frozen) level.gridData.SetState(x, y, FoodState::Frozen);
            }
        for (const auto& order : orders) {
            CustomerData c;
            for (const auto& [food, units] : order) c.AddFoodRequirement(food, units);
            // Each customer gets the same patience; a test that needs another value changes it
            // through Variant.
            c.timeLimit = 100;
            level.customers.push_back(c);
        }
        // Apple is the one food on offer, and BadInputExitsTwoWithAMessage expects the message "it
        // offers Apple"; another food here would change that text.
        level.availableFoods = {{FoodType::Apple, 100}};
        level.InitializeDefaultPowerUps();
        const fs::path path = dir / (name + ".json");
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the tool can open it.
        std::ofstream(path) << LevelLoader::ToJson(level).dump(2);
        return path;
    }
    // The level file `base` with its record changed by `change`, as a new file.
    template <typename Change>
    std::string Variant(const fs::path& base, const std::string& name, Change change) {
        // The edit is made on the JSON record and written without going through LevelData again,
        // so a test can store values the game would refuse. The base file itself must load.
        Velm::Json doc = LevelLoader::ToJson(*LevelLoader::LoadFile(base).level);
        change(doc);
        return WriteFile(name + ".json", doc.dump()).string();
    }
    fs::path WriteFile(const std::string& name, const std::string& text) {
        const fs::path path = dir / name;
        std::ofstream(path) << text;
        return path;
    }

    struct Run {
        // Stays -1 unless the process ended by exiting, so it cannot be mistaken for one of the
        // tool's own statuses.
        int code = -1;
        std::string out, err;
    };
    // Runs the tool itself with the arguments.
    Run Tool(const std::vector<std::string>& args) {
        std::string command = "'" QUILLMOOR_PLAY_TOOL "'";
        // The quotes keep the shell from splitting or expanding an argument, so an argument must
        // not contain a single quote itself.
        for (const auto& a : args) command += " '" + a + "'";
        // Each call overwrites the same two files, which is why their text is copied into the Run
        // before returning.
        const fs::path out = dir / "stdout.txt", err = dir / "stderr.txt";
        command += " >'" + out.string() + "' 2>'" + err.string() + "'";
        const int status = std::system(command.c_str());
        Run r;
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = Read(out);
        r.err = Read(err);
        return r;
    }
    // Starts the tool with its output in files; its process id, or -1.
    static pid_t Spawn(const std::vector<std::string>& args, const fs::path& out, const fs::path& err) {
        // The pointers refer to the strings in `args`, which outlive the call. args[0] must be the
        // full path of the program, since posix_spawn does not search PATH, and the list has to
        // end with a null pointer.
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        // The redirection applies to the child alone. Truncating matters when a test starts the
        // tool twice with the same files: the second run must not leave old text behind its own.
        posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&files, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        pid_t pid = -1;
        // posix_spawn returns an error number instead of setting errno, and the id is not to be
        // relied on after a failure, so it is set back to -1. On success the caller has to reap
        // the process with waitpid.
        if (::posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ) != 0) pid = -1;
        posix_spawn_file_actions_destroy(&files);
        return pid;
    }
    // A file that is missing or cannot be opened gives an empty string.
    static std::string Read(const fs::path& path) {
        std::ifstream in(path);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // A line that does not parse fails the test but is left out, which shifts the later indexes;
    // callers therefore assert the number of lines before they index. EXPECT is used because
    // ASSERT cannot return from a function that has a result.
    static std::vector<Velm::Json> Lines(const fs::path& path) {
        std::vector<Velm::Json> lines;
        std::ifstream in(path);
        for (std::string line; std::getline(in, line);) {
            auto parsed = Velm::ParseJsonObject(line);
            EXPECT_TRUE(parsed.has_value()) << line;
            if (parsed) lines.push_back(*parsed);
        }
        return lines;
    }

    fs::path dir;
};

// The three apples can be tapped at 0 3, 1 3 and 0 4, and together they fill an order for one
// Apple. Each other food occurs once, so no second triple is possible, and the frozen banana at 2
// 3 cannot be tapped.
const std::vector<std::vector<std::string>> kThreeApples{
    {"Apple", "Apple", "Banana/F"}, {"Apple", "Kiwi", "Lemon"}, {"Pear", "Peach", "Mango"}};

}  // namespace

// The last tap completes the only order: the triple is still flying when the script ends, and the
// runner plays on until the customer has been served and the level is won.
TEST_F(PlayToolTest, AScriptWhoseLastTapWinsReportsTheWin) {
    const fs::path level = WriteLevel("Level_4", kThreeApples, {{{FoodType::Apple, 1}}});
    const fs::path trace = dir / "trace.jsonl";
    const Run r = Tool({"--level", level.string(), "--script", WriteFile("s.txt", "tap 0 3\ntap 1 3\ntap 0 4\n").string(),
                        "--trace", trace.string()});
    EXPECT_EQ(r.code, 0) << r.out << r.err;
    // rfind with position 0 can match at the very start alone, so this tests for a prefix; the
    // other summary checks use the same form.
    EXPECT_EQ(r.out.rfind("win after 3 turns", 0), 0u) << r.out;
    const std::vector<Velm::Json> lines = Lines(trace);
    // Three taps and the closing outcome line.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[3]["outcome"], "win");
    // The bound is above the customer's limit of 100, so the figure has to come from the level's
    // own clock.
    EXPECT_GT(lines[3]["timeLeft"].get<float>(), 170.0f);
}

// A play whose result cannot be stored (the disk is full: the kernel refuses every file write)
// is not reported as a success.
TEST_F(PlayToolTest, APlayWhoseResultCannotBeStoredFails) {
    const fs::path level = WriteLevel("Level_4", kThreeApples, {{{FoodType::Apple, 1}}});
    Play::PlayOptions options;
    options.level = level;
    options.dataDir = dir / "data";
    ASSERT_EQ(Play::RunPlay(options).exitCode, 0) << "a first play makes the record";
    // Declared outside the block so that the checks run after the write failures have ended.
    Play::PlayResult result;
    {
        VelmTest::FullDisk full;
        ASSERT_TRUE(full.Active());
        result = Play::RunPlay(options);
    }
    EXPECT_EQ(result.outcome, "win");
    EXPECT_FALSE(result.stored);
    // The play itself was won, yet the status differs from both the 0 of a win and the 1 of a
    // loss.
    EXPECT_EQ(result.exitCode, 3);
}

// SIGTERM and SIGINT end a play at its next frame: the trace gets its last line, the store is
// closed (no write-ahead log is left behind) and the status tells which signal it was.
TEST_F(PlayToolTest, ASignalStopsThePlayCleanly) {
    const fs::path level = WriteLevel("Level_6", kThreeApples, {{{FoodType::Apple, 1}}});
    // Both clocks are set to an hour, so neither the level's time nor the customer's patience ends
    // the play before the signal does.
    const std::string slow = Variant(level, "Level_7", [](Velm::Json& d) {
        d["totalLevelTime"] = 3600.0;
        d["customers"][0]["timeLimit"] = 3600.0;
    });
    // Taps on an empty cell: each is refused and writes a line, far more than the trace pipe holds.
    std::string taps;
    for (int i = 0; i < 400; ++i) taps += "tap 0 0\n";
    const fs::path script = WriteFile("taps.txt", taps);
    for (const auto& [name, number] : std::vector<std::pair<std::string, int>>{{"TERM", SIGTERM}, {"INT", SIGINT}}) {
        SCOPED_TRACE(name);
        // Each signal gets its own store; otherwise the second round would find the preferences.db
        // of the first and prove nothing.
        const fs::path data = dir / ("data-" + name), trace = dir / ("trace-" + name);
        const fs::path out = dir / "out.txt", err = dir / "err.txt";
        // The trace is a pipe that is not read until the signal has been sent: the play fills it
        // and waits in the middle, so it cannot end first however the machine schedules the two.
        ASSERT_EQ(::mkfifo(trace.c_str(), 0600), 0);
        // Opening a pipe for reading with O_NONBLOCK returns at once even without a writer. It has
        // to happen before the tool starts, because opening the other end waits for a reader, or
        // fails without one.
        const int reader = ::open(trace.c_str(), O_RDONLY | O_NONBLOCK);
        ASSERT_GE(reader, 0);
        ::fcntl(reader, F_SETPIPE_SZ, 4096);  // the smallest pipe: a few lines fill it
        const std::vector<std::string> args{QUILLMOOR_PLAY_TOOL, "--level", slow, "--script", script.string(),
                                            "--trace", trace.string(), "--data", data.string()};
        // Tool would not do here: it returns after the process has ended, and the signal needs a
        // live process id.
        const pid_t pid = Spawn(args, out, err);
        ASSERT_GT(pid, 0);
        // The first line shows the play under way; the handlers are set before the trace opens.
        pollfd ready{reader, POLLIN, 0};
        // poll returns 0 after 100 ms without data. The loop then checks that the child is still
        // running, so a tool that fails at startup ends the test with its error text instead of
        // hanging it.
        while (::poll(&ready, 1, 100) == 0) {
            int ignored = 0;
            ASSERT_EQ(::waitpid(pid, &ignored, WNOHANG), 0) << "the tool ended before it wrote a line: " << Read(err);
        }
        ASSERT_EQ(::kill(pid, number), 0);
        // Reading lets the play go on to its next frame, where it stops and writes its last line.
        ::fcntl(reader, F_SETFL, 0);
        std::string written;
        char buffer[4096];
        // A read of 0 bytes means the writing end is closed, so the loop collects everything up to
        // the tool's last line. A read interrupted by a signal is tried again.
        for (ssize_t got; (got = ::read(reader, buffer, sizeof buffer)) != 0;) {
            if (got < 0 && errno == EINTR) continue;
            ASSERT_GT(got, 0) << std::strerror(errno);
            written.append(buffer, static_cast<std::size_t>(got));
        }
        ::close(reader);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        // True for a normal exit and false for a process killed by the signal, so the tool must
        // have handled it.
        ASSERT_TRUE(WIFEXITED(status));
        // SIGTERM is 15 and SIGINT is 2, which gives 143 and 130.
        EXPECT_EQ(WEXITSTATUS(status), 128 + number);
        EXPECT_NE(Read(err).find("stopped by SIG" + name), std::string::npos) << Read(err);
        // The refused taps before the signal do not count as turns.
        EXPECT_EQ(Read(out).rfind("none after 0 turns", 0), 0u) << Read(out);
        ASSERT_FALSE(written.empty());
        // The search starts before the final newline and finds the one that ends the line before.
        // For "a\nb\n" it starts at 2, finds 1 and leaves "b\n". With a single line rfind gives
        // npos, and adding 1 wraps to 0, so the whole text is taken.
        const std::string last = written.substr(written.rfind('\n', written.size() - 2) + 1);
        const auto end = Velm::ParseJsonObject(last);
        ASSERT_TRUE(end) << last;
        EXPECT_EQ((*end)["outcome"], "none");
        EXPECT_TRUE(fs::exists(data / "preferences.db"));
        EXPECT_FALSE(fs::exists(data / "preferences.db-wal")) << "the store was closed";
    }
}

TEST_F(PlayToolTest, TheToolExitsZeroAfterAWin) {
    const Run r = Tool({"--level", QUILLMOOR_SOURCE_DIR "/assets/levels/Level_1.json", "--bot", "--seed", "7"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out.rfind("win", 0), 0u) << r.out;
}

// One line per finished or refused tap with the session's state, then the outcome. A script that
// ends before the level does ends with "none" and exit status 1.
TEST_F(PlayToolTest, TraceHasOneLinePerTapAndTheOutcome) {
    // The second customer wants a banana and the board holds a single frozen one, so serving the
    // first customer cannot win the level.
    const fs::path level = WriteLevel("Level_5", kThreeApples, {{{FoodType::Apple, 1}}, {{FoodType::Banana, 1}}});
    const fs::path script = WriteFile("script.txt",
                                      "# the frozen banana, then an empty cell\n"
                                      "tap 2 3\n"
                                      "tap 0 0   # nothing there\n"
                                      "\n"
                                      "tap 0 3\n"
                                      "wait 0.5\n"
                                      "tap 1 3\n"
                                      "tap 0 4\n");
    const fs::path trace = dir / "trace.jsonl";
    const Run r = Tool({"--level", level.string(), "--script", script.string(), "--trace", trace.string(), "--data",
                        (dir / "data").string()});
    EXPECT_EQ(r.code, 1) << r.err;
    const std::vector<Velm::Json> lines = Lines(trace);
    // Five taps and the outcome; the comment, the blank line and the wait leave no line of their
    // own.
    ASSERT_EQ(lines.size(), 6u);

    for (std::size_t i = 0; i < 5; ++i) {
        const Velm::Json& line = lines[i];
        SCOPED_TRACE(i);
        for (const char* member : {"turn", "board", "tray", "customers", "boosters", "coins", "timeLeft", "stars", "state"})
            EXPECT_TRUE(line.contains(member)) << member;
        // The number runs over refused taps too, from 1 to 5, while "turns" in the outcome line
        // counts the three accepted ones.
        EXPECT_EQ(line["turn"], static_cast<int>(i) + 1);
        // Three starting rows and the three rows of the layout.
        ASSERT_EQ(line["board"].size(), 6u);
        EXPECT_EQ(line["board"][0].size(), 3u);
        EXPECT_EQ(line["tray"].size(), 7u);
        EXPECT_EQ(line["customers"].size(), 2u);
        EXPECT_TRUE(line["coins"].is_number_integer());
        EXPECT_TRUE(line["timeLeft"].is_number_float());
        EXPECT_EQ(line["stars"], 3);
        EXPECT_EQ(line["state"], "Ingame_Playing");
        if (i > 0) {
            // The clock must fall from each line to the next, after a refused tap as well.
            EXPECT_LT(line["timeLeft"].get<float>(), lines[i - 1]["timeLeft"].get<float>());
        }
    }
    EXPECT_EQ(lines[0]["refused"], true);
    EXPECT_EQ(lines[0]["board"][3], (Velm::Json{"Apple", "Apple", "Banana:Frozen"}));
    // The starting rows are empty in this level, which is what makes "tap 0 0" a tap on nothing.
    EXPECT_EQ(lines[0]["board"][2], (Velm::Json{nullptr, nullptr, nullptr}));
    EXPECT_EQ(lines[0]["customers"][0]["entries"],
              Velm::Json::parse(R"([{"food":"Apple","current":0,"required":1}])"));
    EXPECT_TRUE(lines[0]["customers"][1]["remainingTime"].is_number_float());
    EXPECT_EQ(lines[1]["refused"], true);
    EXPECT_EQ(lines[1]["board"], lines[0]["board"]);
    EXPECT_EQ(lines[2]["refused"], false);
    EXPECT_EQ(lines[2]["tray"][0], "Apple");
    EXPECT_EQ(lines[2]["board"][3], (Velm::Json{nullptr, "Apple", "Banana:Frozen"}));
    EXPECT_EQ(lines[3]["tray"][1], "Apple");
    // The third apple clears the triple, which goes to the first customer.
    EXPECT_EQ(lines[4]["tray"], (Velm::Json{nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr}));
    const Velm::Json& first = lines[4]["customers"][0];
    // The served customer may already have left, which shows as null, or still stand there with
    // its one unit delivered. The null test comes first so that a null is never indexed.
    EXPECT_TRUE(first.is_null() || first["entries"][0]["current"] == 1) << first.dump();

    EXPECT_EQ(lines[5]["outcome"], "none");
    EXPECT_EQ(lines[5]["turns"], 3);
    EXPECT_TRUE(lines[5]["timeLeft"].is_number_float());
}

// Seven different foods fill the tray: the level is lost at the seventh tap, and the taps after
// it are never made.
TEST_F(PlayToolTest, AFullTrayLosesWithExitStatusOne) {
    const std::vector<std::string> seven{"Apple", "Banana", "Cherry", "Kiwi", "Lemon", "Lime", "Pear"};
    // Nobody can be served, since the board has no mango, and the seven pieces of a row are all
    // different, so nothing leaves the tray.
    const fs::path level = WriteLevel("Level_2", {seven, seven, seven}, {{{FoodType::Mango, 1}}});
    std::string text;
    for (int x = 0; x < 7; ++x) text += "tap " + std::to_string(x) + " 3\n";
    // This eighth tap would add a line to the trace if it were made; the count below, seven taps
    // and the outcome, shows that it is not.
    text += "tap 0 4\n";
    const fs::path trace = dir / "trace.jsonl";
    const Run r = Tool({"--level", level.string(), "--script", WriteFile("s.txt", text).string(), "--trace", trace.string()});
    EXPECT_EQ(r.code, 1) << r.err;
    const std::vector<Velm::Json> lines = Lines(trace);
    ASSERT_EQ(lines.size(), 8u);
    // Six pieces in the tray still leave the level in play; the seventh ends it.
    EXPECT_EQ(lines[5]["state"], "Ingame_Playing");
    EXPECT_EQ(lines[6]["state"], "Ingame_GameOver");
    EXPECT_EQ(lines[6]["tray"][6], "Pear");
    EXPECT_EQ(lines[7]["outcome"], "loss");
    EXPECT_EQ(lines[7]["turns"], 7);
}

TEST_F(PlayToolTest, BadInputExitsTwoWithAMessage) {
    const fs::path level = WriteLevel("Level_3", kThreeApples, {{{FoodType::Apple, 1}}});
    const std::string good = WriteFile("good.txt", "tap 0 3\n").string();
    // `message` has to occur somewhere in the tool's error output; it need not be the whole text.
    struct Case {
        const char* name;
        std::vector<std::string> args;
        const char* message;
    };
    // The files are all written while this list is built, before the first run, so each case needs
    // a file name of its own. The board is 3 wide and 6 high, so "tap 3 0" and "booster swap 0 6"
    // each lie one past the edge.
    const std::vector<Case> cases{
        {"unknown command", {"--level", level.string(), "--script", WriteFile("a.txt", "tap 0 3\njump 1 2\n").string()},
         "a.txt:2: unknown command \"jump\""},
        {"tap off the board", {"--level", level.string(), "--script", WriteFile("b.txt", "tap 3 0\n").string()},
         "is not on the board"},
        {"tap without a row", {"--level", level.string(), "--script", WriteFile("c.txt", "tap 1\n").string()}, "c.txt:1"},
        {"negative wait", {"--level", level.string(), "--script", WriteFile("d.txt", "wait -1\n").string()}, "d.txt:1"},
        {"missing level", {"--level", (dir / "nowhere.json").string(), "--bot"}, "nowhere.json"},
        {"broken level", {"--level", WriteFile("Level_9.json", "{\"gridData\": [").string(), "--bot"}, "Level_9.json"},
        {"missing script", {"--level", level.string(), "--script", (dir / "none.txt").string()}, "none.txt"},
        {"both modes", {"--level", level.string(), "--bot", "--script", good}, "exactly one"},
        {"no mode", {"--level", level.string()}, "exactly one"},
        {"no level", {"--bot"}, "--level"},
        {"bad seed", {"--level", level.string(), "--bot", "--seed", "-3"}, "--seed"},
        {"unknown option", {"--level", level.string(), "--bot", "--fast"}, "--fast"},
        {"no customers", {"--level", Variant(level, "Level_10", [](Velm::Json& d) { d["customers"] = Velm::Json::array(); }), "--bot"},
         "no customers"},
        {"no time", {"--level", Variant(level, "Level_11", [](Velm::Json& d) { d["totalLevelTime"] = 0.0; }), "--bot"},
         "totalLevelTime"},
        {"negative time", {"--level", Variant(level, "Level_12", [](Velm::Json& d) { d["totalLevelTime"] = -30.0; }), "--bot"},
         "totalLevelTime"},
        {"huge time", {"--level", Variant(level, "Level_13", [](Velm::Json& d) { d["totalLevelTime"] = 3e38; }), "--bot"},
         "totalLevelTime"},
        {"no rise", {"--level", Variant(level, "Level_14", [](Velm::Json& d) { d["clicksToSpawnRow"] = 0; }), "--bot"},
         "clicksToSpawnRow"},
        {"huge order",
         {"--level", Variant(level, "Level_15", [](Velm::Json& d) { d["customers"][0]["foodRequirements"][0]["requiredAmount"] = 715827883; }),
          "--bot"},
         "requiredAmount"},
        {"the basket is no aimed booster", {"--level", level.string(), "--script", WriteFile("e.txt", "booster basket 0 3\n").string()},
         "e.txt:1: \"booster\" takes swap, hammer, cooler or disruptor"},
        {"booster off the board", {"--level", level.string(), "--script", WriteFile("f.txt", "booster swap 0 6\n").string()},
         "is not on the board"},
        {"booster without a cell", {"--level", level.string(), "--script", WriteFile("g.txt", "booster hammer\n").string()}, "g.txt:1"},
        {"no such food", {"--level", level.string(), "--script", WriteFile("h.txt", "basket Apples\n").string()},
         "h.txt:1: \"basket\" takes a food by name"},
        {"a food the level does not offer", {"--level", level.string(), "--script", WriteFile("i.txt", "basket Kiwi\n").string()},
         "line 1: the level's basket has no Kiwi (it offers Apple)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Run r = Tool(c.args);
        EXPECT_EQ(r.code, 2);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}

// Scripted boosters: each line names the booster and shows the stock after it; one used up is
// refused the next time, one that finds nothing to treat costs nothing, and neither counts as a
// turn.
TEST_F(PlayToolTest, ScriptedBoostersShowInTheTraceWithTheStock) {
    // As in the trace test, the banana order cannot be filled, so the script ends with the level
    // still open and status 1.
    const fs::path level = WriteLevel("Level_4", kThreeApples, {{{FoodType::Apple, 1}}, {{FoodType::Banana, 1}}});
    const fs::path script = WriteFile("script.txt",
                                      "booster hammer 2 3   # the frozen banana\n"
                                      "booster hammer 2 3   # none left\n"
                                      "booster cooler 0 3   # nothing decays\n"
                                      "booster swap 1 4     # the kiwi becomes the customer's apple\n"
                                      "basket Apple\n"
                                      "tap 1 4\n");
    const fs::path trace = dir / "trace.jsonl";
    const Run r = Tool({"--level", level.string(), "--script", script.string(), "--trace", trace.string()});
    EXPECT_EQ(r.code, 1) << r.err;
    // The hammer, the swap and the basket that worked are counted; the two refused boosters are
    // not.
    EXPECT_NE(r.out.find("after 1 turns (1 taps, 3 boosters)"), std::string::npos) << r.out;
    const std::vector<Velm::Json> lines = Lines(trace);
    // Six commands, refused ones included, and the outcome.
    ASSERT_EQ(lines.size(), 7u);
    const auto stock = [](int swap, int hammer, int cooler, int disruptor, int basket) {
        return Velm::Json{{"Swap", swap}, {"Hammer", hammer}, {"Cooler", cooler}, {"Disruptor", disruptor}, {"Basket", basket}};
    };
    EXPECT_EQ(lines[0]["booster"], "Hammer");
    EXPECT_EQ(lines[0]["tap"], (Velm::Json{2, 3}));
    EXPECT_EQ(lines[0]["refused"], false);
    EXPECT_EQ(lines[0]["board"][3], (Velm::Json{"Apple", "Apple", "Banana"}));
    // The player starts with one of each booster, and the hammer has just been spent.
    EXPECT_EQ(lines[0]["boosters"], stock(1, 0, 1, 1, 1));
    EXPECT_EQ(lines[1]["refused"], true);
    EXPECT_EQ(lines[2]["booster"], "Cooler");
    EXPECT_EQ(lines[2]["refused"], true);
    EXPECT_EQ(lines[2]["boosters"], stock(1, 0, 1, 1, 1));
    EXPECT_EQ(lines[3]["booster"], "Swap");
    EXPECT_EQ(lines[3]["board"][4][1], "Apple");
    EXPECT_EQ(lines[3]["boosters"], stock(0, 0, 1, 1, 1));
    EXPECT_EQ(lines[4]["basket"], "Apple");
    // The basket is not aimed at a cell, so its line has no position.
    EXPECT_FALSE(lines[4].contains("tap"));
    EXPECT_EQ(lines[4]["refused"], false);
    EXPECT_EQ(lines[4]["boosters"], stock(0, 0, 1, 1, 0));
    int apples = 0;
    for (const Velm::Json& row : lines[4]["board"])
        for (const Velm::Json& piece : row) apples += piece == "Apple";
    // Three apples come from the layout and one from the swapped kiwi; the basket accounts for the
    // fifth.
    EXPECT_EQ(apples, 5);
    EXPECT_EQ(lines[5]["tap"], (Velm::Json{1, 4}));
    EXPECT_EQ(lines[5]["tray"][0], "Apple");
    // A plain tap leaves the stock as it was.
    EXPECT_EQ(lines[5]["boosters"], stock(0, 0, 1, 1, 0));
    EXPECT_EQ(lines[6]["turns"], 1);
}

// Two apples in the tray and every piece left frozen: without boosters nothing can be taken and
// the customer's patience runs out; with the player's stock the bot frees an apple (a hammer, or
// a basket of apples) and wins.
TEST_F(PlayToolTest, TheBotUsesABoosterWhenItWouldOtherwiseLose) {
    const fs::path level = WriteLevel("Level_6", {{"Apple/F", "Apple", "Apple"}, {"Kiwi/F", "Lemon/F", "Lime/F"}, {"Pear/F", "Peach/F", "Mango/F"}},
                                      {{{FoodType::Apple, 1}}});
    // Both plays use the same level and settings, so the data directory, and with it the stock, is
    // the one difference between them.
    const auto play = [&](const fs::path& data) {
        Play::PlayOptions options;
        options.level = level;
        options.dataDir = data;
        return Play::RunPlay(options);
    };

    const fs::path none = dir / "none";
    fs::create_directories(none);
    // The file name must be the one the tool uses in its data directory, or the play would not
    // find this record.
    ASSERT_TRUE(Velm::Prefs::Open(none / "preferences.db"));
    PlayerDataHandler::ResetCache();
    PlayerData empty;
    // The five counts are set to zero and the rest of the record keeps its defaults, so nothing
    // but the missing boosters separates this player from a new one.
    empty.CurrentSwapCount = empty.CurrentHammerCount = empty.CurrentCoolerCount = empty.CurrentDisruptorCount =
        empty.CurrentBasketCount = 0;
    PlayerDataHandler::SaveData(empty, true, false);
    // The store is closed before the play opens the same directory in this process.
    Velm::Prefs::Close();
    const Play::PlayResult without = play(none);
    EXPECT_EQ(without.outcome, "loss");
    EXPECT_EQ(without.boosters, 0);

    // This directory holds no record yet, so the play starts with a new player's stock.
    const Play::PlayResult with = play(dir / "stock");
    EXPECT_EQ(with.outcome, "win");
    EXPECT_EQ(with.boosters, 1);
    // Two free apples and the one made available by the booster; the booster itself is not a turn.
    EXPECT_EQ(with.turns, 3);
}

// At a player's pace the clock runs on while the bot looks, and each seed draws its own pauses.
TEST_F(PlayToolTest, ThePaceSpendsTheLevelsTimeBySeed) {
    Play::PlayOptions options;
    options.level = QUILLMOOR_SOURCE_DIR "/assets/levels/Level_2.json";
    const Play::PlayResult quick = Play::RunPlay(options);
    // The options are changed in place: the second play differs from the first in pace alone, and
    // the third keeps that pace and differs in its seed.
    options.thinkSeconds = 1.0;
    const Play::PlayResult paced = Play::RunPlay(options);
    options.seed = 2;
    const Play::PlayResult other = Play::RunPlay(options);
    // The remaining times can be compared only if both plays ran to a win, so the test stops here
    // otherwise.
    ASSERT_EQ(quick.outcome, "win");
    ASSERT_EQ(paced.outcome, "win");
    // With a pace of one second, each tap must cost at least half a second on average. With 20
    // taps, the paced play has to end more than 10 seconds lower than the quick one.
    EXPECT_LT(paced.timeLeft, quick.timeLeft - 0.5f * static_cast<float>(paced.taps));
    EXPECT_NE(other.timeLeft, paced.timeLeft);
    EXPECT_EQ(Tool({"--level", options.level.string(), "--bot", "--pace", "-1"}).code, 2);
}
