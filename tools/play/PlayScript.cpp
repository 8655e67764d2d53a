/*
 * Turns the text of a play script into a list of commands, or into one message about the first
 * line that cannot be read. ParsePlayScript cuts the text into lines, drops comments and splits
 * the rest with Words; the first word picks the command and the small readers check its arguments.
 * Commands read before a bad line stay in the script, so a caller must go by the returned bool and
 * not by the list.
 */
#include "PlayScript.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <utility>
#include <sstream>

namespace Quillmoor::Play {

namespace {

// The views point into the text behind `line`, which must outlive them. A carriage return counts
// as a gap, so a script with CRLF line ends reads the same: "tap 3 4\r" gives "tap", "3" and "4".
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

// The number must fill the whole word: "3" passes, while "3a", "+3" and a value too large for an
// int are refused. "-3" passes, as no range is checked here.
bool ReadInt(std::string_view word, int& value) {
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    return ec == std::errc() && end == word.data() + word.size();
}

// from_chars also reads "inf" and "nan", so the finite test is needed besides the sign test.
bool ReadSeconds(std::string_view word, double& value) {
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    return ec == std::errc() && end == word.data() + word.size() && std::isfinite(value) && value >= 0;
}

// The boosters aimed at a piece, by their lower-case names.
std::optional<PowerUpType> AimedBooster(std::string_view word) {
    constexpr std::pair<std::string_view, PowerUpType> kNames[] = {
        {"swap", PowerUpType::Swap}, {"hammer", PowerUpType::Hammer}, {"cooler", PowerUpType::Cooler}, {"disruptor", PowerUpType::Disruptor}};
    for (const auto& [name, type] : kNames)
        if (word == name) return type;
    return std::nullopt;
}

}  // namespace

bool ParsePlayScript(std::string_view text, std::string_view source, PlayScript& script, std::string& error) {
    script.commands.clear();
    int lineNumber = 0;
    std::size_t pos = 0;
    // With <=, an empty text still gets one pass. On a last line without a newline, find gives
    // npos, min holds it to the size and pos ends one past it: for "a\nb" pos goes 0, 2, 4 and the
    // loop stops.
    while (pos <= text.size()) {
        const std::size_t end = std::min(text.find('\n', pos), text.size());
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNumber;
        // Cutting before the split lets a comment follow a command: "tap 3 4 # corner" still has
        // three words.
        if (const std::size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        const std::vector<std::string_view> words = Words(line);
        if (words.empty()) continue;

        // The result is false every time, so a branch can set the message and leave in one return.
        const auto fail = [&](const std::string& what) {
            std::ostringstream out;
            out << source << ":" << lineNumber << ": " << what;
            error = out.str();
            return false;
        };
        PlayCommand command;
        command.line = lineNumber;
        // The cell named by the last two words.
        const auto readCell = [&]() {
            // Counting from the end serves both "tap X Y" and "booster NAME X Y". The word count
            // must be checked before this runs.
            const std::string_view x = words[words.size() - 2], y = words.back();
            if (ReadInt(x, command.x) && ReadInt(y, command.y)) return true;
            return fail("\"" + std::string(words[0]) + "\" takes two whole numbers, found \"" + std::string(x) + " " +
                        std::string(y) + "\"");
        };
        if (words[0] == "tap") {
            if (words.size() != 3) return fail("\"tap\" takes a column and a row: tap X Y");
            command.kind = PlayCommand::Kind::Tap;
            if (!readCell()) return false;
        } else if (words[0] == "wait") {
            if (words.size() != 2) return fail("\"wait\" takes a number of seconds: wait S");
            command.kind = PlayCommand::Kind::Wait;
            if (!ReadSeconds(words[1], command.seconds))
                return fail("\"wait\" takes seconds of 0 or more, found \"" + std::string(words[1]) + "\"");
        } else if (words[0] == "booster") {
            if (words.size() != 4) return fail("\"booster\" takes a booster, a column and a row: booster swap|hammer|cooler|disruptor X Y");
            command.kind = PlayCommand::Kind::Booster;
            const std::optional<PowerUpType> type = AimedBooster(words[1]);
            if (!type)
                return fail("\"booster\" takes swap, hammer, cooler or disruptor, found \"" + std::string(words[1]) +
                            "\" (the basket has a command of its own: basket FOOD)");
            command.booster = *type;
            if (!readCell()) return false;
        } else if (words[0] == "basket") {
            if (words.size() != 2) return fail("\"basket\" takes a food: basket FOOD");
            command.kind = PlayCommand::Kind::Basket;
            const std::optional<FoodType> food = ParseFoodType(words[1]);
            // The None food is refused too, even when the name parses, since a basket needs a real
            // food to drop.
            if (!food || *food == FoodType::None)
                return fail("\"basket\" takes a food by name, such as Apple, found \"" + std::string(words[1]) + "\"");
            command.food = *food;
        } else {
            return fail("unknown command \"" + std::string(words[0]) + "\" (expected tap, wait, booster or basket)");
        }
        script.commands.push_back(command);
    }
    return true;
}

}  // namespace Quillmoor::Play
