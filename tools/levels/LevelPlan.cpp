#include "LevelPlan.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <set>
#include <sstream>

namespace Quillmoor::LevelTool {

bool LevelPlan::Read(const std::filesystem::path& file, std::vector<Entry>& entries, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot read " + file.string();
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return Parse(text.str(), file.string(), entries, error);
}

bool LevelPlan::Parse(const std::string& text, const std::string& source, std::vector<Entry>& entries, std::string& error) {
    std::istringstream lines(text);
    std::string line;
    std::set<int> seen;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        if (const auto hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        std::istringstream words(line);
        std::vector<std::string> tokens;
        for (std::string w; words >> w;) tokens.push_back(w);
        if (tokens.empty()) continue;
        const auto fail = [&](const std::string& why) {
            error = source + ":" + std::to_string(number) + ": " + why;
            return false;
        };
        Entry e;
        e.line = number;
        const std::string& first = tokens[0];
        const auto [end, ec] = std::from_chars(first.data(), first.data() + first.size(), e.level);
        if (ec != std::errc{} || end != first.data() + first.size() || e.level < 1) return fail("a line starts with its level number, found \"" + first + "\"");
        if (!seen.insert(e.level).second) return fail("level " + first + " is planned twice");
        std::size_t at = 1;
        if (at < tokens.size() && tokens[at] == "breather") {
            e.breather = true;
            ++at;
        }
        e.arguments.assign(tokens.begin() + static_cast<long>(at), tokens.end());
        if (std::find(e.arguments.begin(), e.arguments.end(), "--seed") == e.arguments.end()) return fail("every level needs its --seed");
        e.knobs.levelNumber = e.level;
        std::vector<std::string> rest;
        std::string why;
        if (!LevelGenerator::ParseKnobs(e.arguments, e.knobs, rest, why)) return fail(why);
        if (!rest.empty()) return fail("unknown knob \"" + rest.front() + "\"");
        e.knobs.levelNumber = e.level;
        entries.push_back(std::move(e));
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.level < b.level; });
    return true;
}

}  // namespace Quillmoor::LevelTool
