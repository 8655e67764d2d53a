#include "LevelTool.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>

#include "game/rules/LevelLoader.h"
#include "game/rules/LevelValidator.h"

namespace Quillmoor::LevelTool {

namespace {

namespace fs = std::filesystem;

constexpr const char* kUsage =
    "usage: quillmoor-levels validate FILES|DIR...\n"
    "       quillmoor-levels stats FILES|DIR...\n";

struct Inputs {
    std::vector<fs::path> files;
    std::vector<fs::path> folders;
    bool ok = true;
};

Inputs Collect(const std::vector<std::string>& args, std::ostream& err) {
    Inputs in;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const fs::path p(args[i]);
        std::error_code ec;
        if (fs::is_directory(p, ec)) {
            in.folders.push_back(p);
            std::vector<fs::path> found;
            for (const auto& entry : fs::directory_iterator(p, ec))
                if (entry.is_regular_file(ec) && entry.path().extension() == ".json") found.push_back(entry.path());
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

// The number in a level's file name ("Level_12.json" gives 12), or 0.
int LevelNumberOf(const fs::path& file) {
    const std::string stem = file.stem().string();
    const std::string prefix = "Level_";
    if (stem.rfind(prefix, 0) != 0 || stem.size() == prefix.size() || stem.size() > prefix.size() + 6) return 0;
    if (stem[prefix.size()] == '0') return 0;
    int n = 0;
    for (std::size_t i = prefix.size(); i < stem.size(); ++i) {
        if (stem[i] < '0' || stem[i] > '9') return 0;
        n = n * 10 + (stem[i] - '0');
    }
    return n;
}

// A collection folder holds only "Level_N" files, numbered 1 ... n without a gap.
std::vector<std::string> CheckCollection(const fs::path& folder) {
    std::vector<std::string> problems;
    std::set<int> numbers;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        if (!entry.is_regular_file(ec)) continue;
        const int n = entry.path().extension() == ".json" ? LevelNumberOf(entry.path()) : 0;
        if (n == 0)
            problems.push_back(entry.path().filename().string() + " is not named Level_N.json");
        else
            numbers.insert(n);
    }
    int expected = 1;
    for (int n : numbers) {
        if (n != expected) {
            problems.push_back("Level_" + std::to_string(expected) + " is missing: levels after it are never reached");
            break;
        }
        ++expected;
    }
    return problems;
}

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

void PrintStats(const fs::path& file, const LevelData& level, std::ostream& out) {
    const GridData& g = level.gridData;
    out << file.string() << "\n";
    out << "  grid " << g.gridWidth << " x " << g.gridHeight << ", " << g.GetTotalFoodCount() << " pieces, "
        << level.customers.size() << " customer(s), rise every " << level.clicksToSpawnRow << " taps\n";
    out << "  time " << Fixed(level.totalLevelTime) << " s; stars at " << Fixed(level.GetStarTimeThreshold(1)) << " / "
        << Fixed(level.GetStarTimeThreshold(2)) << " / " << Fixed(level.GetStarTimeThreshold(3)) << " s left; coin reward "
        << level.coinReward << "\n";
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
        if (have == 0 && need == 0 && spawn == 0) continue;
        std::string name(FoodTypeName(type));
        name.resize(std::max<std::size_t>(name.size(), 15), ' ');
        out << "  " << name << " " << have << "\t" << need << "\t" << (have - need) << "\t" << Fixed(spawn) << "\n";
    }
}

int Stats(const Inputs& in, std::ostream& out, std::ostream& err) {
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
    return failed == 0 ? 0 : 1;
}

}  // namespace

int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.size() < 2 || (args[0] != "validate" && args[0] != "stats")) {
        err << kUsage;
        return 2;
    }
    const Inputs in = Collect(args, err);
    if (!in.ok) return 2;
    if (in.files.empty()) {
        err << "no level files given\n";
        return 2;
    }
    return args[0] == "validate" ? Validate(in, out, err) : Stats(in, out, err);
}

}  // namespace Quillmoor::LevelTool
