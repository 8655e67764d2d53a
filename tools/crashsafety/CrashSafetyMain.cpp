// quillmoor-crash-safety: plays and buys against one data folder and one cloud folder, killing the
// programs with SIGKILL at random moments, and checks the player record after every run:
//   - it loads (the profile binds, the record reads) and nothing in it went back: no granted
//     purchase disappeared and the coins never fell;
//   - what a run completed is there: a won level's coins once its play ended (a killed play keeps
//     the coins it had earned, never more than a win pays), a purchase once the shop said
//     "Payment successful";
//   - no purchase was granted twice: coins and swap boosters grew by exactly one pack for each
//     new transaction, and every transaction is listed once.
// A play run is quillmoor-play's bot winning level 1 through the desktop host; a buy run is the
// game headless with an event script that buys the first pack in the shop, the host answering
// "buy". A run that ends before its kill is a completed run and must have saved everything.
//
//   quillmoor-crash-safety --game PATH --play PATH --level FILE [--kills N] [--seed N] [--folder DIR]
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <fcntl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/platform/Prefs.h"
#include "game/progress/PlayerData.h"
#include "game/progress/PlayerDataHandler.h"
#include "game/progress/PlayerDataHost.h"
#include "host/profile/VeskProfile.h"

namespace fs = std::filesystem;
using Quillmoor::PlayerData;
using Quillmoor::PlayerDataHandler;

namespace {

constexpr const char* kPlayer = "crash-player";
constexpr int kPackCoins = 500;   // the first pack of the shipped catalogue
constexpr int kPackSwaps = 3;     // the desktop host's extra reward with every pack
constexpr const char* kPaid = "purchase_ended message=\"Payment successful\"";

struct Options {
    std::string game, play, level;
    int kills = 300;
    unsigned seed = 20261224;
    fs::path folder;
};

// The record as the game would find it at its next start.
struct Record {
    bool loaded = false;
    std::string error;
    bool hasData = false;
    int coins = 0;
    int swaps = 0;
    std::vector<std::string> granted;
};

struct Outcome {
    bool ended = false;  // before the kill
    int exitCode = -1;
    double seconds = 0;
};

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

Record Read(const fs::path& data) {
    Record record;
    Velm::Application::SetPersistentDataPath(data);
    if (!Velm::Prefs::Open(data / "preferences.db")) {
        record.error = "the preference store does not open";
        return record;
    }
    try {
        OrvexSDK::VeskProfile::Bind(kPlayer);
        PlayerDataHandler::ResetCache();
        record.hasData = PlayerDataHandler::HasData();
        const PlayerData player = PlayerDataHandler::Load();
        record.coins = player.TotalCoins;
        record.swaps = player.CurrentSwapCount;
        record.granted = player.ListGrantedTransaction;
        record.loaded = true;
    } catch (const std::exception& e) {
        record.error = std::string("the profile does not bind: ") + e.what();
    }
    OrvexSDK::VeskProfile::Unbind();
    PlayerDataHandler::ResetCache();
    Velm::Prefs::Close();
    return record;
}

// Starts `args` with its output in `log`; kills it with SIGKILL once `killAfter` has passed.
Outcome Run(const std::vector<std::string>& args, const fs::path& log, std::optional<double> killAfter) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            ::dup2(fd, STDOUT_FILENO);
            ::dup2(fd, STDERR_FILENO);
        }
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    Outcome outcome;
    const auto deadline = killAfter ? start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                  std::chrono::duration<double>(*killAfter))
                                    : std::chrono::steady_clock::time_point::max();
    int status = 0;
    for (;;) {
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            outcome.ended = true;
            break;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    outcome.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (outcome.ended) outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return outcome;
}

std::size_t Count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

class Harness {
public:
    explicit Harness(Options options) : o_(std::move(options)), random_(o_.seed) {}

    int Main() {
        std::error_code ignored;
        fs::remove_all(o_.folder, ignored);
        fs::create_directories(o_.folder / "inputs");
        WriteInputs();
        if (!Calibrate()) return 1;
        const fs::path data = o_.folder / "data", cloud = o_.folder / "cloud";
        Record before = Read(data);
        int kills = 0, runs = 0;
        while (kills < o_.kills && failures_ < 20) {
            const bool buy = std::uniform_int_distribution<int>(0, 1)(random_) == 1;
            const double typical = buy ? buySeconds_ : playSeconds_;
            const double killAfter = std::uniform_real_distribution<double>(0.0, typical * 1.5)(random_);
            const fs::path log = o_.folder / "last.log";
            const Outcome outcome = Run(buy ? BuyArgs(data, cloud) : PlayArgs(data, cloud), log, killAfter);
            ++runs;
            if (!outcome.ended) ++kills;
            const Record after = Read(data);
            Check(runs, buy, outcome, ReadText(log), before, after);
            if (after.loaded) before = after;
        }
        std::printf("crash safety: %d kills in %d runs (%d completed: %d plays, %d purchases); %d completed saves checked, "
                    "%d purchases granted, %d losses, %d double grants, %d unreadable records\n",
                    kills, runs, completedRuns_, completedPlays_, completedBuys_, savesChecked_,
                    static_cast<int>(before.granted.size()), losses_, doubleGrants_, unreadable_);
        return failures_ == 0 ? 0 : 1;
    }

private:
    void WriteInputs() {
        // Home's Shop button, the first pack's buy button and the confirmation's Collect in the
        // 540 x 960 window.
        std::ofstream(o_.folder / "inputs" / "buy.txt") << "at 1.6 click 270 805\nat 2.7 click 410 200\nat 4.1 click 270 612\nat 5 quit\n";
        std::ofstream(o_.folder / "inputs" / "host.json") << R"({"purchases": ["buy"]})";
    }

    std::vector<std::string> PlayArgs(const fs::path& data, const fs::path& cloud) const {
        return {o_.play, "--level", o_.level, "--bot", "--data", data.string(), "--player", kPlayer, "--cloud", cloud.string()};
    }
    std::vector<std::string> BuyArgs(const fs::path& data, const fs::path& cloud) const {
        return {o_.game, "--headless", "--data", data.string(), "--player", kPlayer, "--cloud", cloud.string(),
                "--host-script", (o_.folder / "inputs" / "host.json").string(), "--events",
                (o_.folder / "inputs" / "buy.txt").string()};
    }

    // Uninterrupted runs in a folder of their own: what a won level pays, and how long each run takes.
    bool Calibrate() {
        const fs::path data = o_.folder / "calibration" / "data", cloud = o_.folder / "calibration" / "cloud";
        const fs::path log = o_.folder / "calibration.log";
        const Outcome buy = Run(BuyArgs(data, cloud), log, std::nullopt);
        const Record bought = Read(data);
        if (buy.exitCode != 0 || Count(ReadText(log), kPaid) != 1 || !bought.loaded || bought.granted.size() != 1) {
            std::fprintf(stderr, "crash safety: an uninterrupted purchase did not complete (exit %d); see %s\n", buy.exitCode,
                         log.c_str());
            return false;
        }
        const Outcome play = Run(PlayArgs(data, cloud), log, std::nullopt);
        const Record played = Read(data);
        winCoins_ = played.coins - bought.coins;
        if (play.exitCode != 0 || !played.loaded || winCoins_ <= 0) {
            std::fprintf(stderr, "crash safety: an uninterrupted play did not win (exit %d); see %s\n", play.exitCode, log.c_str());
            return false;
        }
        buySeconds_ = buy.seconds;
        playSeconds_ = play.seconds;
        std::printf("crash safety: a purchase run takes %.2f s, a won play %.2f s and pays %d coins\n", buySeconds_, playSeconds_,
                    winCoins_);
        return true;
    }

    void Fail(int run, const std::string& what) {
        ++failures_;
        std::fprintf(stderr, "crash safety: run %d: %s\n", run, what.c_str());
    }

    void Check(int run, bool buy, const Outcome& outcome, const std::string& log, const Record& before, const Record& after) {
        const char* kind = buy ? "purchase run" : "play run";
        if (!after.loaded || (before.hasData && !after.hasData)) {
            ++unreadable_;
            Fail(run, std::string(kind) + ": the record does not load: " + (after.error.empty() ? "no record" : after.error));
            return;
        }
        if (outcome.ended) {
            ++completedRuns_;
            if (outcome.exitCode != 0) Fail(run, std::string(kind) + " ended with exit status " + std::to_string(outcome.exitCode));
        }
        const std::set<std::string> was(before.granted.begin(), before.granted.end());
        const std::set<std::string> now(after.granted.begin(), after.granted.end());
        if (now.size() != after.granted.size()) {
            ++doubleGrants_;
            Fail(run, "a transaction is listed twice");
        }
        std::size_t kept = 0;
        for (const std::string& key : was) kept += now.count(key);
        if (kept != was.size()) {
            ++losses_;
            Fail(run, "a granted purchase disappeared");
        }
        const int newGrants = static_cast<int>(now.size() - kept);
        const int gained = after.coins - before.coins - newGrants * kPackCoins;
        if (after.swaps - before.swaps != newGrants * kPackSwaps || gained < 0) {
            ++doubleGrants_;
            Fail(run, std::string(kind) + ": " + std::to_string(newGrants) + " new purchases but coins " +
                          std::to_string(before.coins) + " -> " + std::to_string(after.coins) + " and swaps " +
                          std::to_string(before.swaps) + " -> " + std::to_string(after.swaps));
            return;
        }
        if (buy) {
            const int paid = static_cast<int>(Count(log, kPaid));
            savesChecked_ += paid;
            if (outcome.ended) ++completedBuys_;
            if (newGrants < paid) {
                ++losses_;
                Fail(run, "the shop said \"Payment successful\" " + std::to_string(paid) + " times, the record has " +
                              std::to_string(newGrants) + " new purchases");
            }
            if (gained != 0) Fail(run, "a purchase run changed the coins by " + std::to_string(gained) + " beyond its packs");
        } else {
            // A play that ended with its win (exit status 0) has stored it; any other end was
            // already reported above.
            const bool won = outcome.ended && outcome.exitCode == 0;
            if (won) {
                ++completedPlays_;
                ++savesChecked_;
            }
            // Coins are stored as they are earned during play: a killed play keeps part of them.
            if (won ? gained != winCoins_ : gained > winCoins_) {
                if (won && gained < winCoins_) ++losses_;
                Fail(run, "a play run changed the coins by " + std::to_string(gained) + " (a win pays " +
                              std::to_string(winCoins_) + ")");
            }
        }
    }

    Options o_;
    std::mt19937 random_;
    double buySeconds_ = 0, playSeconds_ = 0;
    int winCoins_ = 0;
    int failures_ = 0, losses_ = 0, doubleGrants_ = 0, unreadable_ = 0;
    int completedRuns_ = 0, completedPlays_ = 0, completedBuys_ = 0, savesChecked_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    Options options;
    options.folder = fs::temp_directory_path() / ("quillmoor-crash-safety-" + std::to_string(::getpid()));
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i], value = argv[i + 1];
        if (name == "--game") options.game = value;
        else if (name == "--play") options.play = value;
        else if (name == "--level") options.level = value;
        else if (name == "--kills") options.kills = std::atoi(value.c_str());
        else if (name == "--seed") options.seed = static_cast<unsigned>(std::strtoul(value.c_str(), nullptr, 10));
        else if (name == "--folder") options.folder = value;
        else {
            std::fprintf(stderr, "unknown option %s\n", name.c_str());
            return 2;
        }
    }
    if (options.game.empty() || options.play.empty() || options.level.empty() || options.kills < 1 || argc % 2 == 0) {
        std::fprintf(stderr, "usage: quillmoor-crash-safety --game PATH --play PATH --level FILE [--kills N] [--seed N] [--folder DIR]\n");
        return 2;
    }
    Velm::Log::SetStderrLevel(Velm::LogLevel::Error);
    Quillmoor::PlayerDataHost::ConnectCloudProfile(500);
    const int status = Harness(options).Main();
    if (status == 0) {
        std::error_code ignored;
        fs::remove_all(options.folder, ignored);
    }
    return status;
}
