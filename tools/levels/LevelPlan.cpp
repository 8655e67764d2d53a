/*
 * Reads the table of planned levels into entries and writes new time limits back into its text.
 * Parse cuts comments, splits each line into words, takes the level number, the breather mark and
 * --left itself, and hands the remaining words to LevelGenerator::ParseKnobs. Each entry remembers
 * its line number, which WithTime needs to find the row again in the unparsed text, where comments
 * and spacing are still present.
 */
#include "LevelPlan.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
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

// Entries are appended as lines are accepted, so after a failure `entries` holds the lines before
// the bad one, unsorted.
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
        // Returns false so that a check can report and leave in one statement.
        const auto fail = [&](const std::string& why) {
            error = source + ":" + std::to_string(number) + ": " + why;
            return false;
        };
        Entry e;
        e.line = number;
        const std::string& first = tokens[0];
        const auto [end, ec] = std::from_chars(first.data(), first.data() + first.size(), e.level);
        // The whole word must be a number: "12x" stops at the x and is refused, as is a value too
        // large for int.
        if (ec != std::errc{} || end != first.data() + first.size() || e.level < 1) return fail("a line starts with its level number, found \"" + first + "\"");
        if (!seen.insert(e.level).second) return fail("level " + first + " is planned twice");
        std::size_t at = 1;
        if (at < tokens.size() && tokens[at] == "breather") {
            e.breather = true;
            ++at;
        }
        for (std::size_t i = at; i < tokens.size(); ++i) {
            if (tokens[i] != "--left") {
                e.arguments.push_back(tokens[i]);
                continue;
            }
            const std::string value = i + 1 < tokens.size() ? tokens[++i] : "";
            char* stop = nullptr;
            // `stop` stays null for an empty value, so the emptiness test below must come before
            // *stop is read. The range is written as a negated test so that NaN fails too.
            e.left = value.empty() ? -1 : std::strtod(value.c_str(), &stop);
            if (value.empty() || *stop != '\0' || !(e.left >= 0 && e.left <= 3600))
                return fail("--left takes the seconds left on a win, 0 to 3600, found \"" + value + "\"");
        }
        // Without this check a line lacking --seed would quietly use the default seed of the
        // knobs.
        if (std::find(e.arguments.begin(), e.arguments.end(), "--seed") == e.arguments.end()) return fail("every level needs its --seed");
        e.knobs.levelNumber = e.level;
        std::vector<std::string> rest;
        std::string why;
        if (!LevelGenerator::ParseKnobs(e.arguments, e.knobs, rest, why)) return fail(why);
        if (!rest.empty()) return fail("unknown knob \"" + rest.front() + "\"");
        // Set again after parsing, so the number at the start of the line wins over one given
        // among the knobs.
        e.knobs.levelNumber = e.level;
        entries.push_back(std::move(e));
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.level < b.level; });
    return true;
}

std::string LevelPlan::WithTime(const std::string& text, int line, int seconds) {
    std::string result;
    std::size_t start = 0;
    for (int number = 1; start <= text.size(); ++number) {
        std::size_t end = text.find('\n', start);
        const bool last = end == std::string::npos;
        if (last) end = text.size();
        std::string row = text.substr(start, end - start);
        if (number == line) {
            const std::size_t hash = row.find('#');
            std::string body = row.substr(0, hash);
            const std::string comment = hash == std::string::npos ? "" : row.substr(hash);
            const std::string value = std::to_string(seconds);
            // The blank put in front makes a match at the very start possible and shifts positions
            // by one, so `at` is the index of "--time" in `body` itself. In "12 --time 150" it is
            // 3, and the value starts at 3 + 7 = 10.
            const std::size_t at = (" " + body + " ").find(" --time ");
            if (at != std::string::npos && at + 7 <= body.size()) {
                // The value after "--time " runs to the next blank.
                const std::size_t from = at + 7;
                std::size_t to = body.find_first_of(" \t", from);
                if (to == std::string::npos) to = body.size();
                body.replace(from, to - from, value);
            } else {
                while (!body.empty() && (body.back() == ' ' || body.back() == '\t')) body.pop_back();
                // With 90 seconds, "12 --seed 7  # easy" becomes "12 --seed 7 --time 90  # easy".
                body += " --time " + value + (comment.empty() ? "" : "  ");
            }
            row = body + comment;
        }
        result += row;
        // The last row gets no newline of its own. A text that ends in one has an empty last row,
        // so its ending is kept as it was.
        if (last) break;
        result += '\n';
        start = end + 1;
    }
    return result;
}

}  // namespace Quillmoor::LevelTool
