/*
 * Plays level files with the bot and condenses the results into one summary per file. Measure
 * loads the files, makes a job of each loaded level and seed, and forks workers that draw jobs
 * from a shared counter and write each result into the shared slot with the job's index. A play
 * starts from a fresh player record in the worker's own folder, and the boosters it used are the
 * drop in that record's stock. The parent waits for its workers before it reads the slots, adds
 * them up and turns the sums into means.
 */
#include "LevelMeasure.h"

#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <system_error>

#include "PlayRunner.h"
#include "engine/platform/Prefs.h"
#include "game/progress/PlayerData.h"
#include "game/progress/PlayerDataHandler.h"
#include "game/rules/LevelLoader.h"

namespace Quillmoor::LevelTool {

namespace fs = std::filesystem;

namespace {

// One play's result, written by a worker into memory the parent shares.
struct Sample {
    // Set last, after the fields it vouches for. A worker that dies in the middle of a play leaves
    // 0 here, and the parent reports that.
    std::atomic<int> done;  // 0 not played, 1 played, 2 could not be played
    bool win;
    float timeLeft;
    int taps;
    int boosters;
    // A fixed array, because a std::string would keep its text on the worker's own heap, out of
    // the parent's reach. Longer messages are cut to 159 characters.
    char error[160];
};

// `level` is an index into the files and their summaries, not a level number.
struct Job {
    std::size_t level;
    std::uint32_t seed;
};

int StockTotal() {
    return PlayerDataHandler::GetCurrentSwapCount() + PlayerDataHandler::GetCurrentHammerCount() +
           PlayerDataHandler::GetCurrentCoolerCount() + PlayerDataHandler::GetCurrentDisruptorCount() +
           PlayerDataHandler::GetCurrentBasketCount();
}

// A player record in `folder` with the starting stock or with no boosters; its stock total.
int PreparePlayer(const fs::path& folder, bool withBoosters) {
    std::error_code ec;
    // A worker uses one folder for all its jobs, so the last play's record and its spent boosters
    // must go first.
    fs::remove_all(folder, ec);
    fs::create_directories(folder, ec);
    if (!Velm::Prefs::Open(folder / "preferences.db")) return -1;
    PlayerDataHandler::ResetCache();
    PlayerData record;
    record.WatchedTutorial = 1;
    if (!withBoosters)
        record.CurrentSwapCount = record.CurrentHammerCount = record.CurrentCoolerCount = record.CurrentDisruptorCount =
            record.CurrentBasketCount = 0;
    PlayerDataHandler::SaveData(record, true, false);
    const int stock = StockTotal();
    Velm::Prefs::Close();
    return stock;
}

// Reads the total back from the record a play left in `folder`; -1 when it cannot be opened.
int StockIn(const fs::path& folder) {
    if (!Velm::Prefs::Open(folder / "preferences.db")) return -1;
    PlayerDataHandler::ResetCache();
    const int stock = StockTotal();
    Velm::Prefs::Close();
    return stock;
}

// Runs one job: prepares the record, plays on it, then compares its stock with the one before.
// Each path out sets `done`, so a 0 can only mean that the play never finished.
void Play(const fs::path& file, bool withBoosters, std::uint32_t seed, double pace, const fs::path& folder, Sample& out) {
    const int before = PreparePlayer(folder, withBoosters);
    if (before < 0) {
        std::snprintf(out.error, sizeof out.error, "cannot prepare a player record in %s", folder.string().c_str());
        out.done = 2;
        return;
    }
    Play::PlayOptions options;
    options.level = file;
    options.seed = seed;
    options.dataDir = folder;
    options.thinkSeconds = pace;
    const Play::PlayResult result = Play::RunPlay(options);
    if (result.exitCode == 2) {
        std::snprintf(out.error, sizeof out.error, "%s", result.error.c_str());
        out.done = 2;
        return;
    }
    const int after = StockIn(folder);
    out.win = result.outcome == "win";
    out.timeLeft = result.timeLeft;
    out.taps = result.taps;
    // A stock of 10 before and 7 after gives 3 used. A stock that grew or could not be read counts
    // as 0.
    out.boosters = after < 0 ? 0 : std::max(0, before - after);
    out.done = 1;
}

// The player records of the plays live in memory where the system offers it: every play saves
// the record several times, and waiting for a disk to confirm each save is most of a play's time.
fs::path WorkerFolder(int worker) {
    std::error_code ec;
    const fs::path shm = "/dev/shm";
    const fs::path base = fs::is_directory(shm, ec) && ::access(shm.c_str(), W_OK) == 0 ? shm : fs::temp_directory_path();
    // The process id keeps two runs of the tool out of each other's folders.
    return base / ("quillmoor-levels-" + std::to_string(::getpid()) + "-" + std::to_string(worker));
}

}  // namespace

// Finds the lowest unlock level above 1. With unlocks at 1, 5 and 8 that is 5, so level 4 is
// played without boosters and level 5 with them; with no unlock above 1 the answer is always
// false.
bool LevelMeasure::PlaysWithBoosters(const LevelData& level, int levelNumber) {
    int firstUnlock = 0;
    for (const PowerUpData& p : level.powerUps)
        if (p.unlockLevel > 1 && (firstUnlock == 0 || p.unlockLevel < firstUnlock)) firstUnlock = p.unlockLevel;
    return firstUnlock > 0 && levelNumber >= firstUnlock;
}

int LevelMeasure::LevelNumberOf(const fs::path& file) {
    const std::string stem = file.stem().string();
    const std::string prefix = "Level_";
    // At most six digits may follow the prefix, which keeps `n` far from overflow. A leading zero
    // is refused below, so "Level_07" gives 0 and each number has one spelling.
    if (stem.rfind(prefix, 0) != 0 || stem.size() == prefix.size() || stem.size() > prefix.size() + 6) return 0;
    if (stem[prefix.size()] == '0') return 0;
    int n = 0;
    for (std::size_t i = prefix.size(); i < stem.size(); ++i) {
        if (stem[i] < '0' || stem[i] > '9') return 0;
        n = n * 10 + (stem[i] - '0');
    }
    return n;
}

// Checks the highest threshold first. A win below the two-star threshold still earns one star, so
// the caller must not ask for a loss.
int LevelMeasure::StarsFor(const LevelData& level, float timeLeft) {
    if (timeLeft >= level.GetStarTimeThreshold(3)) return 3;
    if (timeLeft >= level.GetStarTimeThreshold(2)) return 2;
    return 1;
}

std::vector<LevelSummary> LevelMeasure::Measure(const std::vector<fs::path>& files, const Options& options) {
    std::vector<LevelSummary> summaries(files.size());
    std::vector<std::shared_ptr<LevelData>> levels(files.size());
    std::vector<Job> jobs;
    for (std::size_t i = 0; i < files.size(); ++i) {
        LevelSummary& s = summaries[i];
        s.file = files[i];
        const LevelLoader::Result loaded = LevelLoader::LoadFile(files[i]);
        if (!loaded) {
            s.error = loaded.error;
            // A file that does not load gets no jobs, so its empty entry in `levels` is never
            // dereferenced.
            continue;
        }
        levels[i] = loaded.level;
        s.level = LevelNumberOf(files[i]);
        if (s.level == 0) s.level = loaded.level->levelNumber;
        s.withBoosters = PlaysWithBoosters(*loaded.level, s.level);
        for (int seed = 1; seed <= options.seeds; ++seed) jobs.push_back({i, static_cast<std::uint32_t>(seed)});
    }

    // Shared with the workers: the next job to take and every job's result.
    const std::size_t bytes = sizeof(std::atomic<std::size_t>) + sizeof(Sample) * std::max<std::size_t>(jobs.size(), 1);
    // The mapping stays common to parent and children across fork, where ordinary memory becomes a
    // private copy, so the workers' results reach the parent.
    void* shared = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (shared == MAP_FAILED) {
        for (LevelSummary& s : summaries)
            if (s.error.empty()) s.error = "cannot map memory for the workers";
        return summaries;
    }
    auto* next = new (shared) std::atomic<std::size_t>(0);
    auto* samples = reinterpret_cast<Sample*>(static_cast<char*>(shared) + sizeof(std::atomic<std::size_t>));
    for (std::size_t j = 0; j < jobs.size(); ++j) new (&samples[j]) Sample{};

    const auto work = [&](int worker) {
        const fs::path folder = WorkerFolder(worker);
        // fetch_add gives each index to one worker only, so a long play holds up no one but the
        // worker on it.
        for (std::size_t j = next->fetch_add(1); j < jobs.size(); j = next->fetch_add(1))
            Play(files[jobs[j].level], summaries[jobs[j].level].withBoosters, jobs[j].seed, options.pace, folder, samples[j]);
        std::error_code ec;
        fs::remove_all(folder, ec);
    };
    // No more workers than jobs, and at least one even when there is nothing to play.
    const int workers = std::clamp(options.jobs, 1, static_cast<int>(std::max<std::size_t>(jobs.size(), 1)));
    if (workers == 1) {
        work(0);
    } else {
        std::vector<pid_t> children;
        for (int w = 0; w < workers; ++w) {
            const pid_t pid = ::fork();
            if (pid == 0) {
                // _exit skips the exit handlers and stdio buffers inherited from the parent, so
                // pending output is not written twice.
                work(w);
                ::_exit(0);
            }
            if (pid > 0) children.push_back(pid);
        }
        // When no fork succeeded, the parent plays the jobs itself.
        if (children.empty()) work(0);
        for (pid_t pid : children) {
            int status = 0;
            // A signal can interrupt the wait; only then is it repeated.
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }
    }

    for (std::size_t j = 0; j < jobs.size(); ++j) {
        LevelSummary& s = summaries[jobs[j].level];
        const Sample& r = samples[j];
        const std::string seed = "seed " + std::to_string(jobs[j].seed);
        if (r.done != 1) {
            // Keeps the first failure of a level. Its other seeds still count, so a summary can
            // hold both an error and plays.
            if (s.error.empty()) s.error = seed + ": " + (r.done == 2 ? std::string(r.error) : std::string("the worker playing it stopped"));
            continue;
        }
        ++s.plays;
        s.meanTaps += r.taps;
        s.meanBoosters += r.boosters;
        if (r.win) {
            ++s.wins;
            s.meanTimeLeft += r.timeLeft;
            s.meanStars += StarsFor(*levels[jobs[j].level], r.timeLeft);
        } else {
            char line[96];
            std::snprintf(line, sizeof line, "%s: loss after %d taps, %.1f s left", seed.c_str(), r.taps, static_cast<double>(r.timeLeft));
            s.losses.push_back(line);
        }
    }
    for (LevelSummary& s : summaries) {
        // Until here the means hold sums. Skipping levels without plays avoids a division by zero.
        if (s.plays == 0) continue;
        s.meanTaps /= s.plays;
        s.meanBoosters /= s.plays;
        s.meanStars /= s.plays;
        if (s.wins > 0) s.meanTimeLeft /= s.wins;
    }
    ::munmap(shared, bytes);
    return summaries;
}

}  // namespace Quillmoor::LevelTool
