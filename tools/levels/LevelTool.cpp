/*
 * Carries out the commands of the level tool: validate, stats, generate and plan. Run picks the
 * command and hands it the remaining arguments; options are peeled off in passes, each parser
 * leaving the words it does not know to the next. Generate and Plan both go through
 * GenerateChecked, which builds a level, validates it, reads its text back and may have the bot
 * play it, and then through WriteAtomically. Plan with --fit-time first measures the levels under
 * the longest limit, rewrites the table and then generates from the fitted knobs. Exit codes are 0
 * for success, 1 for a failure in the work and 2 for arguments or input that cannot be used.
 */
#include "LevelTool.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <unistd.h>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include "CurvePlot.h"
#include "LevelGenerator.h"
#include "LevelMeasure.h"
#include "LevelPlan.h"
#include "game/rules/LevelLoader.h"
#include "game/rules/LevelValidator.h"

namespace Quillmoor::LevelTool {

namespace {

namespace fs = std::filesystem;

// Ends in an open heading, which the knob list from LevelGenerator::KnobUsage continues where it
// is printed too.
constexpr const char* kUsage =
    "usage: quillmoor-levels validate FILES|DIR...\n"
    "       quillmoor-levels stats FILES|DIR... [--seeds N] [--jobs N] [--pace S] [--csv FILE] [--plot FILE.png]\n"
    "       quillmoor-levels generate --seed N --out FILE [knobs] [--check-seeds N] [--attempts N] [--pace S]\n"
    "       quillmoor-levels plan TABLE --out DIR [--levels A[-B]] [--check-seeds N] [--jobs N]\n"
    "                             [--fit-time [--seeds N]]\n"
    "stats plays each level with the bot over seeds 1..N (20) at a player's pace (0.8 s a move)\n"
    "and prints its win rate, mean stars, mean time left, boosters used and taps.\n"
    "generate writes a level that validates, holds every ordered food and that the bot wins with\n"
    "each of its check seeds (3); a layout the bot loses is replaced by the next seed's, up to\n"
    "--attempts (10). plan --fit-time first plays each level given an hour and sets its --time in\n"
    "the table so that the bot's mean time left is the line's --left. Its knobs:\n";

// The level files to work on, with the folders kept apart so that Validate can also check each
// folder's numbering. `ok` turns false when a path does not exist.
struct Inputs {
    std::vector<fs::path> files;
    std::vector<fs::path> folders;
    bool ok = true;
};

// Goes on after a bad path, so one run names them all.
Inputs Collect(const std::vector<std::string>& args, std::ostream& err) {
    Inputs in;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const fs::path p(args[i]);
        std::error_code ec;
        if (fs::is_directory(p, ec)) {
            in.folders.push_back(p);
            std::vector<fs::path> found;
            for (const auto& entry : fs::directory_iterator(p, ec))
                if (entry.is_regular_file(ec) && entry.path().extension() == ".json") found.push_back(entry.path());
            // Directory order is unspecified, so sorting makes the output repeatable. The order is
            // that of the text: Level_10 comes before Level_2.
            std::sort(found.begin(), found.end());
            in.files.insert(in.files.end(), found.begin(), found.end());
        } else if (fs::is_regular_file(p, ec)) {
            in.files.push_back(p);
        } else {
            err << args[i] << ": no such file or folder\n";
            in.ok = false;
        }
    }
    return in;
}

// A collection folder holds only "Level_N" files, numbered 1 ... n without a gap.
std::vector<std::string> CheckCollection(const fs::path& folder) {
    std::vector<std::string> problems;
    std::set<int> numbers;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        if (!entry.is_regular_file(ec)) continue;
        const int n = entry.path().extension() == ".json" ? LevelMeasure::LevelNumberOf(entry.path()) : 0;
        if (n == 0)
            problems.push_back(entry.path().filename().string() + " is not named Level_N.json");
        else
            numbers.insert(n);
    }
    int expected = 1;
    // The set runs upward, so the first number that differs from `expected` marks the first gap.
    // With 1, 2 and 4, `expected` is 3 when 4 comes up, and Level_3 is reported; later gaps are
    // not.
    for (int n : numbers) {
        if (n != expected) {
            problems.push_back("Level_" + std::to_string(expected) + " is missing: levels after it are never reached");
            break;
        }
        ++expected;
    }
    return problems;
}

// Checks each file by loading it and asking for its authoring problems, then each folder for its
// numbering. Problems go to `err` and the verdicts to `out`. A faulty folder adds one to `failed`
// beside its files.
int Validate(const Inputs& in, std::ostream& out, std::ostream& err) {
    int failed = 0;
    for (const auto& file : in.files) {
        auto result = LevelLoader::LoadFile(file);
        if (!result) {
            err << result.error << "\n";
            ++failed;
            continue;
        }
        const auto problems = LevelValidator::AuthoringProblems(*result.level);
        for (const auto& p : problems) err << file.string() << ": " << p << "\n";
        if (problems.empty())
            out << "ok " << file.string() << "\n";
        else
            ++failed;
    }
    for (const auto& folder : in.folders) {
        const auto problems = CheckCollection(folder);
        for (const auto& p : problems) err << folder.string() << ": " << p << "\n";
        if (!problems.empty()) ++failed;
    }
    out << in.files.size() << " level(s), " << failed << " failed\n";
    return failed == 0 ? 0 : 1;
}

std::string Fixed(double v, int decimals = 1) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, v);
    return buffer;
}

// Describes a level from its record alone, without playing it.
void PrintStats(const fs::path& file, const LevelData& level, std::ostream& out) {
    const GridData& g = level.gridData;
    out << file.string() << "\n";
    out << "  grid " << g.gridWidth << " x " << g.gridHeight << ", " << g.GetTotalFoodCount() << " pieces, "
        << level.customers.size() << " customer(s), rise every " << level.clicksToSpawnRow << " taps\n";
    out << "  time " << Fixed(level.totalLevelTime) << " s; stars at " << Fixed(level.GetStarTimeThreshold(1)) << " / "
        << Fixed(level.GetStarTimeThreshold(2)) << " / " << Fixed(level.GetStarTimeThreshold(3)) << " s left; coin reward "
        << level.coinReward << "\n";
    // Only cells that hold a food are counted, so the states add up to pieces and not to grid
    // cells.
    std::map<FoodState, int> states;
    for (int y = 0; y < g.gridHeight; ++y)
        for (int x = 0; x < g.gridWidth; ++x)
            if (g.GetFood(x, y) != FoodType::None) ++states[g.GetState(x, y)];
    out << "  states";
    for (const auto& [s, n] : states) out << " " << FoodStateName(s) << " " << n;
    out << "\n";
    out << "  food            in grid  ordered  spare  spawn %\n";
    for (int t = 0; t < FoodTypeCount; ++t) {
        const auto type = static_cast<FoodType>(t);
        const int have = level.GetFoodCountInGrid(type);
        const int need = level.GetFoodOrderedByCustomers(type);
        const float spawn = level.GetActualSpawnPercentage(type);
        // Foods that are neither in the grid, ordered nor spawned get no row.
        if (have == 0 && need == 0 && spawn == 0) continue;
        std::string name(FoodTypeName(type));
        // Pads the name to 15 characters for the column; a longer name is kept whole.
        name.resize(std::max<std::size_t>(name.size(), 15), ' ');
        // The spare column is grid minus orders: 12 pieces with 9 ordered leave 3, and a negative
        // number means that the grid alone cannot fill the orders.
        out << "  " << name << " " << have << "\t" << need << "\t" << (have - need) << "\t" << Fixed(spawn) << "\n";
    }
}

// States that no piece has are absent from the map.
std::map<FoodState, int> StateCounts(const LevelData& level) {
    std::map<FoodState, int> states;
    const GridData& g = level.gridData;
    for (int y = 0; y < g.gridHeight; ++y)
        for (int x = 0; x < g.gridWidth; ++x)
            if (g.GetFood(x, y) != FoodType::None) ++states[g.GetState(x, y)];
    return states;
}

// Prints one row per level. A level with an error gets the message in place of its numbers, even
// if some of its seeds were played.
void PrintMeasures(const std::vector<LevelSummary>& measured, int seeds, std::ostream& out) {
    out << "bot over seeds 1-" << seeds << "\n";
    out << "level  boosters  wins    stars  time left  boosters used  taps\n";
    for (const LevelSummary& s : measured) {
        char line[160];
        if (!s.error.empty() || s.plays == 0) {
            std::snprintf(line, sizeof line, "%5d  %-8s  not played: %s\n", s.level, s.withBoosters ? "stock" : "none", s.error.c_str());
        } else {
            const std::string wins = std::to_string(s.wins) + "/" + std::to_string(s.plays);
            std::snprintf(line, sizeof line, "%5d  %-8s  %-6s  %5.2f  %9.1f  %13.2f  %5.1f\n", s.level, s.withBoosters ? "stock" : "none",
                          wins.c_str(), s.meanStars, s.meanTimeLeft, s.meanBoosters, s.meanTaps);
        }
        out << line;
    }
}

// Writes one row per measured level, joining the bot's results with figures from the level's
// record.
bool WriteCsv(const std::vector<LevelSummary>& measured, const fs::path& file, std::string& error) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) {
        error = "cannot write " + file.string();
        return false;
    }
    out << "level,file,boosters,plays,wins,win_rate,mean_stars,mean_time_left,mean_boosters_used,mean_taps,"
           "width,depth,pieces,customers,foods,frozen,decay,bombs,rainbows,time_limit,clicks_per_rise\n";
    for (const LevelSummary& s : measured) {
        // A summary carries no layout, so the file is loaded again for the later columns; a level
        // that does not load gets no row.
        const auto loaded = LevelLoader::LoadFile(s.file);
        if (!loaded) continue;
        const LevelData& l = *loaded.level;
        // Not const, because operator[] below adds a 0 for a state the level lacks.
        auto states = StateCounts(l);
        out << s.level << ',' << s.file.filename().string() << ',' << (s.withBoosters ? "stock" : "none") << ',' << s.plays << ','
            << s.wins << ',' << Fixed(s.plays ? static_cast<double>(s.wins) / s.plays : 0, 3) << ',' << Fixed(s.meanStars, 2) << ','
            << Fixed(s.meanTimeLeft, 2) << ',' << Fixed(s.meanBoosters, 2) << ',' << Fixed(s.meanTaps, 1) << ','
            << l.gridData.gridWidth << ',' << l.gridData.gridHeight << ',' << l.gridData.GetTotalFoodCount() << ','
            << l.customers.size() << ',' << l.availableFoods.size() << ',' << states[FoodState::Frozen] << ','
            << states[FoodState::Decay] << ',' << states[FoodState::Bomb] << ',' << states[FoodState::Rainbow] << ','
            << Fixed(l.totalLevelTime) << ',' << l.clicksToSpawnRow << '\n';
    }
    // Flushing first makes a failed write of buffered data show in the stream's state before it is
    // tested.
    out.flush();
    if (!out) {
        error = "cannot write " + file.string();
        return false;
    }
    return true;
}

// Reads "--name N" options of the measuring commands into `options`; the rest stays in `rest`.
bool ParseMeasureOptions(const std::vector<std::string>& args, LevelMeasure::Options& options, std::vector<std::string>& rest,
                         std::string& error, int minSeeds = 0) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a != "--seeds" && a != "--check-seeds" && a != "--jobs" && a != "--pace") {
            rest.push_back(a);
            continue;
        }
        // A missing value becomes the empty string, which the number test refuses, so the option
        // is reported and not ignored.
        const std::string v = i + 1 < args.size() ? args[++i] : "";
        char* end = nullptr;
        const double n = std::strtod(v.c_str(), &end);
        const bool number = !v.empty() && *end == '\0';
        if (a == "--pace") {
            if (!number || !(n >= 0 && n <= 60)) {
                error = "--pace takes seconds from 0 to 60, found \"" + v + "\"";
                return false;
            }
            options.pace = n;
            continue;
        }
        // Zero workers make no sense, but zero seeds do: the callers take that as leaving out the
        // bot's plays.
        const int low = a == "--jobs" ? 1 : minSeeds;
        if (!number || n != static_cast<int>(n) || n < low || n > 1000) {
            error = a + " takes a whole number from " + std::to_string(low) + " to 1000, found \"" + v + "\"";
            return false;
        }
        // --seeds and --check-seeds set the same field, so whichever comes last counts.
        int& target = a == "--jobs" ? options.jobs : options.seeds;
        target = static_cast<int>(n);
    }
    return true;
}

// Prints what each level's record says, then has the bot play the levels unless --seeds is 0, and
// last writes the table and the curve if asked to.
int Stats(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    LevelMeasure::Options options;
    std::vector<std::string> rest, paths;
    std::string error;
    if (!ParseMeasureOptions(args, options, rest, error)) {
        err << error << "\n";
        return 2;
    }
    std::string csv, plot;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] == "--csv" || rest[i] == "--plot") {
            if (i + 1 >= rest.size()) {
                err << rest[i] << " needs a file\n";
                return 2;
            }
            std::string& target = rest[i] == "--csv" ? csv : plot;
            target = rest[++i];
        } else if (rest[i].rfind("--", 0) == 0) {
            // Options must be caught before the last branch, which takes any other word as a path.
            err << "unknown option \"" << rest[i] << "\"\n" << kUsage;
            return 2;
        } else {
            paths.push_back(rest[i]);
        }
    }
    const Inputs in = Collect(paths, err);
    if (!in.ok) return 2;
    if (in.files.empty()) {
        err << "no level files given\n";
        return 2;
    }
    int failed = 0;
    for (const auto& file : in.files) {
        auto result = LevelLoader::LoadFile(file);
        if (!result) {
            err << result.error << "\n";
            ++failed;
            continue;
        }
        PrintStats(file, *result.level, out);
    }
    // Without seeds there are no measures, so --csv and --plot write nothing.
    if (options.seeds == 0) return failed == 0 ? 0 : 1;

    std::vector<LevelSummary> measured = LevelMeasure::Measure(in.files, options);
    // The files come in text order, so the rows are put in order of level number here.
    std::sort(measured.begin(), measured.end(), [](const LevelSummary& a, const LevelSummary& b) { return a.level < b.level; });
    PrintMeasures(measured, options.seeds, out);
    for (const LevelSummary& s : measured) {
        // A file that did not load has an error here as well and is counted twice. That does no
        // harm, since only whether `failed` is zero matters.
        if (!s.error.empty()) ++failed;
        for (const std::string& loss : s.losses) out << "  level " << s.level << " " << loss << "\n";
    }
    if (!csv.empty() && !WriteCsv(measured, csv, error)) {
        err << error << "\n";
        return 1;
    }
    if (!plot.empty()) {
        if (!CurvePlot::Draw(measured, plot, error)) {
            err << error << "\n";
            return 1;
        }
        out << "curve drawn to " << plot << "\n";
    }
    return failed == 0 ? 0 : 1;
}

// Whether the bot wins `level` with every check seed, tried as the file Level_N.json.
bool BotWins(const LevelData& level, const LevelMeasure::Options& options, std::string& report) {
    // mkdtemp writes the chosen name into this array, so it must be a writable copy and not a
    // pointer to the literal.
    char pattern[] = "/tmp/quillmoor-generate-XXXXXX";
    if (!::mkdtemp(pattern)) {
        report = "cannot make a temporary folder";
        return false;
    }
    const fs::path folder = pattern;
    // The name matters: Measure reads the level number from it and decides by that number whether
    // the bot gets boosters.
    const fs::path file = folder / ("Level_" + std::to_string(level.levelNumber) + ".json");
    std::ofstream(file, std::ios::binary) << LevelGenerator::ToText(level);
    const std::vector<LevelSummary> measured = LevelMeasure::Measure({file}, options);
    std::error_code ec;
    fs::remove_all(folder, ec);
    // One file went in, so there is exactly one summary.
    const LevelSummary& s = measured.front();
    if (!s.error.empty()) {
        report = s.error;
        return false;
    }
    char line[160];
    std::snprintf(line, sizeof line, "the bot won %d of %d (%s boosters), %.1f s left on average", s.wins, s.plays,
                  s.withBoosters ? "with the starting" : "without", s.meanTimeLeft);
    report = line;
    // Zero wins of zero plays would count as a win, so callers must ask for at least one seed, as
    // GenerateChecked does.
    return s.wins == s.plays;
}

// Writes beside the target and renames, so a reader finds the old text or the new one, never half
// of it. The temporary file shares the target's folder because a rename cannot cross file systems.
bool WriteAtomically(const fs::path& file, const std::string& text, std::string& error) {
    const fs::path temporary = file.string() + ".tmp";
    {
        // The block closes the stream before the file is renamed.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        out.flush();
        if (!out) {
            error = "cannot write " + file.string();
            return false;
        }
    }
    std::error_code ec;
    fs::rename(temporary, file, ec);
    if (ec) {
        // The message is taken before the removal below, which overwrites `ec`.
        error = "cannot write " + file.string() + ": " + ec.message();
        fs::remove(temporary, ec);
        return false;
    }
    return true;
}

// A level from knobs that validates; with check seeds, also one the bot wins, trying the seeds
// after the given one in turn. The seed that gave it is returned in `used`.
std::optional<LevelData> GenerateChecked(GeneratorKnobs knobs, const LevelMeasure::Options& check, int attempts,
                                         std::uint32_t& used, std::ostream& out, std::string& error) {
    // `knobs` is a copy, so counting its seed up leaves the caller's knobs alone. Only a loss by
    // the bot leads to the next seed; knobs that cannot be met or that give an invalid level end
    // the search at once.
    for (int a = 0; a < attempts; ++a) {
        std::optional<LevelData> level = LevelGenerator::Generate(knobs, error);
        if (!level) return std::nullopt;
        const auto problems = LevelValidator::AuthoringProblems(*level);
        if (!problems.empty()) {
            error = "the knobs make a level that does not validate: " + problems.front();
            return std::nullopt;
        }
        // The file must read back as the same record.
        const auto reread = LevelLoader::Parse(LevelGenerator::ToText(*level), "generated level");
        if (!reread) {
            error = reread.error;
            return std::nullopt;
        }
        std::string report;
        if (check.seeds == 0 || BotWins(*level, check, report)) {
            used = knobs.seed;
            if (!report.empty()) out << "seed " << knobs.seed << ": " << report << "\n";
            return level;
        }
        out << "seed " << knobs.seed << ": " << report << "\n";
        // Subtracting the attempt index gives back the first seed: starting from 5, the third
        // attempt has a = 2 and seed 7, and the message names 5 to 7. The text stays in `error`
        // even if a later seed succeeds, so callers must go by the returned level.
        error = "the bot lost every layout from seed " + std::to_string(knobs.seed - static_cast<std::uint32_t>(a)) + " to " +
                std::to_string(knobs.seed) + "; give it more time, patience or spare pieces";
        ++knobs.seed;
    }
    return std::nullopt;
}

// Writes one level. Its arguments pass through ParseKnobs, then ParseMeasureOptions, and what both
// leave over must be --out or --attempts.
int Generate(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    GeneratorKnobs knobs;
    LevelMeasure::Options check;
    // Set before parsing, so that --check-seeds and --jobs can override them.
    check.seeds = 3;
    check.jobs = 1;
    std::vector<std::string> rest, afterKnobs;
    std::string error;
    if (!LevelGenerator::ParseKnobs(args, knobs, rest, error) || !ParseMeasureOptions(rest, check, afterKnobs, error)) {
        err << error << "\n";
        return 2;
    }
    std::string outFile;
    int attempts = 10;
    bool levelGiven = std::find(args.begin(), args.end(), "--level") != args.end();
    for (std::size_t i = 0; i < afterKnobs.size(); ++i) {
        const std::string& a = afterKnobs[i];
        if (a == "--out" && i + 1 < afterKnobs.size()) {
            outFile = afterKnobs[++i];
        } else if (a == "--attempts" && i + 1 < afterKnobs.size()) {
            const std::string v = afterKnobs[++i];
            char* end = nullptr;
            const long n = std::strtol(v.c_str(), &end, 10);
            // strtol gives the limits of long for numbers too big for it, and the range test
            // refuses those.
            if (v.empty() || *end != '\0' || n < 1 || n > 1000) {
                err << "--attempts takes a whole number from 1 to 1000, found \"" << v << "\"\n";
                return 2;
            }
            attempts = static_cast<int>(n);
        } else {
            // An --out or --attempts without a value also ends up here.
            err << "unknown argument \"" << a << "\"\n" << kUsage << LevelGenerator::KnobUsage();
            return 2;
        }
    }
    if (std::find(args.begin(), args.end(), "--seed") == args.end() || outFile.empty()) {
        err << "generate needs --seed N and --out FILE\n" << kUsage << LevelGenerator::KnobUsage();
        return 2;
    }
    // Without --level the number comes from the output name: Level_12.json makes level 12, and a
    // name without a number makes level 1.
    if (!levelGiven) knobs.levelNumber = std::max(1, LevelMeasure::LevelNumberOf(outFile));
    std::uint32_t used = knobs.seed;
    const std::optional<LevelData> level = GenerateChecked(knobs, check, attempts, used, out, error);
    if (!level) {
        err << error << "\n";
        return 1;
    }
    if (!WriteAtomically(outFile, LevelGenerator::ToText(*level), error)) {
        err << error << "\n";
        return 1;
    }
    out << "wrote " << outFile << " (level " << level->levelNumber << ", seed " << used << ")\n";
    return 0;
}

// The planned levels' time limits from the bot's measure: each level is played with the longest
// limit a level may have, and its limit becomes the mean time the bot took plus the time the author
// wants left. The table's lines get the new --time; false with `error` when a level cannot be fitted.
bool FitTimes(std::vector<LevelPlan::Entry>& entries, const std::vector<std::size_t>& chosen, const LevelMeasure::Options& options,
              std::ostream& out, std::string& error) {
    constexpr float kLongest = LevelValidator::MAX_SECONDS;
    char pattern[] = "/tmp/quillmoor-fit-XXXXXX";
    if (!::mkdtemp(pattern)) {
        error = "cannot make a temporary folder";
        return false;
    }
    const fs::path folder = pattern;
    // Called on each way out once the folder exists; after the measuring the files are no longer
    // needed.
    const auto cleanUp = [&folder] {
        std::error_code ec;
        fs::remove_all(folder, ec);
    };
    std::vector<fs::path> files;
    for (std::size_t i : chosen) {
        const LevelPlan::Entry& e = entries[i];
        if (e.left < 0) {
            error = "level " + std::to_string(e.level) + " has no --left to fit its time to";
            cleanUp();
            return false;
        }
        // Only the copy gets the long limit; the entry keeps its own time until the fit succeeds.
        GeneratorKnobs knobs = e.knobs;
        knobs.time = kLongest;
        const std::optional<LevelData> level = LevelGenerator::Generate(knobs, error);
        if (!level) {
            error = "level " + std::to_string(e.level) + ": " + error;
            cleanUp();
            return false;
        }
        // One file is added per chosen level and Measure keeps their order, so measured[k] belongs
        // to chosen[k].
        files.push_back(folder / ("Level_" + std::to_string(e.level) + ".json"));
        std::ofstream(files.back(), std::ios::binary) << LevelGenerator::ToText(*level);
    }
    const std::vector<LevelSummary> measured = LevelMeasure::Measure(files, options);
    cleanUp();
    for (std::size_t k = 0; k < chosen.size(); ++k) {
        LevelPlan::Entry& e = entries[chosen[k]];
        const LevelSummary& s = measured[k];
        // Each play must be a win, since the mean time left covers wins only and would hide the
        // losses.
        if (!s.error.empty() || s.plays == 0 || s.wins < s.plays) {
            error = "level " + std::to_string(e.level) + ": " +
                    (s.error.empty() ? "the bot won " + std::to_string(s.wins) + " of " + std::to_string(s.plays) +
                                           " plays even with an hour; make it easier before fitting its time"
                                     : s.error);
            return false;
        }
        const double taken = kLongest - s.meanTimeLeft;
        // With a limit of 3600 s and a mean of 3480 s left, the bot took 120 s; a --left of 60
        // then makes the limit 180 s. Fractions round up, so the bot is left no less than was
        // asked.
        const int seconds = static_cast<int>(std::ceil(taken + e.left));
        if (seconds < 10 || seconds > kLongest) {
            error = "level " + std::to_string(e.level) + ": a limit of " + std::to_string(seconds) + " s is out of range";
            // Entries before this one already have their new times, but only in memory: Plan stops
            // without touching the table.
            return false;
        }
        e.knobs.time = static_cast<float>(seconds);
        out << "level " << e.level << ": the bot takes " << Fixed(taken) << " s; time " << seconds << " s leaves "
            << Fixed(e.left) << "\n";
    }
    return true;
}

// Generates the planned levels into a folder, each from its own knobs and seed; with --fit-time
// their time limits are fitted first and written back into the table.
int Plan(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    LevelMeasure::Options check;
    // By default the planned levels are validated but not played.
    check.seeds = 0;
    std::vector<std::string> rest;
    std::string error;
    if (!ParseMeasureOptions(args, check, rest, error)) {
        err << error << "\n";
        return 2;
    }
    std::string table, folder;
    int from = 1, to = 1 << 30;
    bool fit = false;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        const std::string& a = rest[i];
        if (a == "--out" && i + 1 < rest.size()) {
            folder = rest[++i];
        } else if (a == "--fit-time") {
            fit = true;
        } else if (a == "--levels" && i + 1 < rest.size()) {
            const std::string v = rest[++i];
            // "5" reads one number and means that level alone; "3-5" reads both ends. Without the
            // option the range covers every level from 1 up to 1 << 30.
            if (std::sscanf(v.c_str(), "%d-%d", &from, &to) == 1) to = from;
            if (from < 1 || to < from) {
                err << "--levels takes A or A-B, found \"" << v << "\"\n";
                return 2;
            }
        } else if (table.empty() && a.rfind("--", 0) != 0) {
            table = a;
        } else {
            err << "unknown argument \"" << a << "\"\n" << kUsage;
            return 2;
        }
    }
    if (table.empty() || folder.empty()) {
        err << "plan needs a TABLE and --out DIR\n" << kUsage;
        return 2;
    }
    std::vector<LevelPlan::Entry> entries;
    if (!LevelPlan::Read(table, entries, error)) {
        err << error << "\n";
        return 2;
    }
    std::vector<std::size_t> chosen;
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i].level >= from && entries[i].level <= to) chosen.push_back(i);
    if (fit) {
        // A copy, so the 20 seeds used for fitting do not become check seeds.
        LevelMeasure::Options measure = check;
        if (measure.seeds == 0) measure.seeds = 20;
        if (!FitTimes(entries, chosen, measure, out, error)) {
            err << error << "\n";
            return 1;
        }
        // Read again as raw text, because the parsed entries have lost the comments and spacing
        // that the rewritten table must keep.
        std::ifstream in(table, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        std::string updated = text.str();
        // WithTime never adds or removes a row, so the line numbers from the first reading hold
        // through all the updates. The fitted times are whole seconds, so the cast drops nothing.
        for (std::size_t i : chosen) updated = LevelPlan::WithTime(updated, entries[i].line, static_cast<int>(entries[i].knobs.time));
        if (!WriteAtomically(table, updated, error)) {
            err << error << "\n";
            return 1;
        }
        out << "times written to " << table << "\n";
        // The bot has just won these levels while fitting, so they are not played again, even if
        // seeds were given.
        check.seeds = 0;
    }
    int failed = 0;
    for (std::size_t i : chosen) {
        const LevelPlan::Entry& e = entries[i];
        std::uint32_t used = e.knobs.seed;
        // One attempt only: the table names the seed, and a level from another seed would no
        // longer match its line.
        const std::optional<LevelData> level = GenerateChecked(e.knobs, check, 1, used, out, error);
        const fs::path file = fs::path(folder) / ("Level_" + std::to_string(e.level) + ".json");
        if (!level || !WriteAtomically(file, LevelGenerator::ToText(*level), error)) {
            err << "level " << e.level << ": " << error << "\n";
            // A failed level does not stop the others; it only turns the exit code to 1.
            ++failed;
            continue;
        }
        out << "wrote " << file.string() << "\n";
    }
    return failed == 0 ? 0 : 1;
}

}  // namespace

// Treats the first argument as the command. An unknown command, or validate without paths, prints
// the usage and returns 2.
int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.empty()) {
        err << kUsage << LevelGenerator::KnobUsage();
        return 2;
    }
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    if (args[0] == "generate") return Generate(rest, out, err);
    if (args[0] == "plan") return Plan(rest, out, err);
    if (args[0] == "stats") return Stats(rest, out, err);
    if (args[0] != "validate" || rest.empty()) {
        err << kUsage << LevelGenerator::KnobUsage();
        return 2;
    }
    const Inputs in = Collect(rest, err);
    if (!in.ok) return 2;
    if (in.files.empty()) {
        err << "no level files given\n";
        return 2;
    }
    return Validate(in, out, err);
}

}  // namespace Quillmoor::LevelTool
