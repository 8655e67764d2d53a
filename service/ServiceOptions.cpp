/*
 * Builds checked settings from the command line and an optional file, or gives an error text.
 * Parse first collects the arguments, then reads the file, lays the arguments over it and only
 * then checks values, so a bad file value that an argument replaces does no harm. Both sources
 * share the names in kNames.
 */
#include "service/ServiceOptions.h"

#include <charconv>
#include <fstream>
#include <map>

namespace Quillmoor::LeaderboardService {

namespace {

// "config" is absent, so a file cannot name another file; Parse handles that option itself.
const char* const kNames[] = {"listen", "store", "read-code", "write-code", "threads"};

bool Known(const std::string& name) {
    for (const char* known : kNames)
        if (name == known) return true;
    return false;
}

std::string Trim(const std::string& text) {
    // '\r' is included so that files with Windows line ends read the same.
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

bool ReadFile(const std::string& path, std::map<std::string, std::string>& values, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot read the configuration file " + path;
        return false;
    }
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        line = Trim(line);
        if (line.empty() || line[0] == '#') continue;
        const auto equals = line.find('=');
        // A line without '=' gets an empty name, which Known refuses, so both mistakes end in the
        // same error.
        const std::string name = equals == std::string::npos ? "" : Trim(line.substr(0, equals));
        if (!Known(name)) {
            error = path + ":" + std::to_string(number) + ": expected one of listen, store, read-code, write-code, threads = value";
            return false;
        }
        // Splits at the first '=', so a store URI may contain more of them. A repeated name keeps
        // its last value, and a # after a value is part of it.
        values[name] = Trim(line.substr(equals + 1));
    }
    return true;
}

bool ParseInt(const std::string& text, int low, int high, int& value) {
    int parsed = 0;
    const auto [end, code] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    // The whole text must be used, so "80x" fails, as does an empty text. `value` changes only on
    // success.
    if (code != std::errc() || end != text.data() + text.size() || parsed < low || parsed > high) return false;
    value = parsed;
    return true;
}

// "HOST:PORT" or "[V6]:PORT".
bool ParseListen(const std::string& text, std::string& host, int& port) {
    // The last colon is the one before the port: "[::1]:8787" splits into "[::1]" and 8787, and
    // the brackets are then removed.
    const auto colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0) return false;
    host = text.substr(0, colon);
    if (host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    return !host.empty() && ParseInt(text.substr(colon + 1), 0, 65535, port);
}

// Codes travel in the request path, so they are kept to letters and digits.
bool ValidCode(const std::string& code) {
    if (code.empty() || code.size() > 128) return false;
    for (const char c : code)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    return true;
}

}  // namespace

const char* ServiceOptions::Usage() {
    return "usage: quillmoor-leaderboard [--config FILE] [--listen HOST:PORT] [--store sqlite:FILE|postgresql://...]\n"
           "                             [--read-code CODE] [--write-code CODE] [--threads N]\n";
}

std::optional<ServiceOptions> ServiceOptions::Parse(const std::vector<std::string>& args, std::string& error) {
    std::map<std::string, std::string> fromArgs;
    std::string config;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Each option takes a value, so one standing last is refused here as well.
        if (!arg.starts_with("--") || i + 1 >= args.size()) {
            error = "unexpected argument " + arg;
            return std::nullopt;
        }
        const std::string name = arg.substr(2);
        if (name == "config") {
            config = args[++i];
        } else if (Known(name)) {
            fromArgs[name] = args[++i];
        } else {
            error = "unknown option " + arg;
            return std::nullopt;
        }
    }
    std::map<std::string, std::string> values;
    if (!config.empty() && !ReadFile(config, values, error)) return std::nullopt;
    // Done after the file is read, which is why the position of --config does not matter.
    for (auto& [name, value] : fromArgs) values[name] = value;

    ServiceOptions options;
    // Settings that were not given keep the defaults of ServiceOptions.
    if (values.count("listen") && !ParseListen(values["listen"], options.host, options.port)) {
        error = "--listen takes HOST:PORT";
        return std::nullopt;
    }
    if (values.count("store")) options.store = values["store"];
    if (values.count("threads") && !ParseInt(values["threads"], 1, 1024, options.threads)) {
        error = "--threads takes a number from 1 to 1024";
        return std::nullopt;
    }
    // Indexing a missing name yields an empty string, which ValidCode refuses, so a missing code
    // and a malformed one share one error.
    options.readCode = values["read-code"];
    options.writeCode = values["write-code"];
    if (!ValidCode(options.readCode) || !ValidCode(options.writeCode)) {
        error = "both a read code and a write code are needed, each 1 to 128 letters and digits";
        return std::nullopt;
    }
    // The code alone decides the role, so equal codes would let each reader submit.
    if (options.readCode == options.writeCode) {
        error = "the read code and the write code must differ";
        return std::nullopt;
    }
    return options;
}

}  // namespace Quillmoor::LeaderboardService
