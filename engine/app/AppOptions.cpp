/*
 * Turns the command line into an AppOptions value, reading the words once from left to right and
 * then checking the rules that involve several options. The first problem ends the parse: the
 * message goes to error and the options filled so far are returned, so callers must look at error
 * before using them. When an option is repeated, the last value wins. Values are mostly kept as
 * plain text; only the numbers, the window size and the screenshot's folder are checked.
 */
#include "engine/app/AppOptions.h"

#include <charconv>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace Velm {

namespace {
// Accepts the text only if all of it is a number that fits T. "60x" fails because reading stops
// before the end, and empty text, a leading space or a leading plus sign fail too. An unsigned T
// also refuses a minus sign. After a failure out may already hold a partial result, such as 60 for
// "60x".
template <typename T>
bool ParseNumber(std::string_view text, T& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}
}  // namespace

const char* AppOptions::Usage() {
    return "usage: quillmoor [--headless] [--frames N] [--screenshot FILE] [--data DIR] [--seed N] [--size WxH]\n"
           "                 [--software] [--safe-area none|phone|L,T,R,B] [--demo] [--events FILE]\n"
           "                 [--player ID] [--cloud DIR] [--host-script FILE] [--help]\n"
           "  --headless         run without a window (offscreen, software renderer, fixed 1/60 s frames)\n"
           "  --frames N         run N frames and exit (headless default: 600)\n"
           "  --screenshot FILE  save frame N as a PNG (needs --frames)\n"
           "  --data DIR         persistent data folder\n"
           "  --seed N           random seed\n"
           "  --size WxH         window size in pixels (default 540x960)\n"
           "  --software         software renderer in the window\n"
           "  --safe-area SPEC   lay out as on a notched phone: none, phone or insets L,T,R,B in pixels\n"
           "  --demo             show the engine's demo scene instead of the game\n"
           "  --events FILE      play a script of timed clicks, keys and screenshots (runs until its quit)\n"
           "  --player ID        sign in this player on the desktop host instead of the data folder's own\n"
           "  --cloud DIR        the desktop host's cloud copies (shared by data folders: one account, two devices)\n"
           "  --host-script FILE the desktop host's test mode: scripted answers, failures and latency\n"
           "  --help             show this text\n";
}

// Leaves out argv[0], the program's own name; with no further words the list is empty.
std::vector<std::string> AppOptions::Arguments(int argc, char** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return args;
}

AppOptions AppOptions::Parse(int argc, char** argv, std::string& error) { return Parse(Arguments(argc, argv), error); }

AppOptions AppOptions::Parse(const std::vector<std::string>& args, std::string& error) {
    AppOptions o;
    error.clear();
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the following word and moves i past it, so the loop does not read it again as an
        // option. The word may start with a dash: "--seed -1" gets as far as the number check and
        // is refused there.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--software") {
            o.software = true;
        } else if (a == "--demo") {
            o.demo = true;
        } else if (a == "--safe-area") {
            // Kept as typed; its form is not checked during parsing.
            if (!value(o.safeArea)) return o;
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--frames") {
            if (!value(v)) return o;
            // Zero and below are refused, which leaves the default of -1 free to mean that no
            // frame count was given.
            if (!ParseNumber(v, o.frames) || o.frames < 1) {
                error = "--frames needs a positive whole number, not '" + v + "'";
                return o;
            }
        } else if (a == "--screenshot") {
            if (!value(o.screenshot)) return o;
        } else if (a == "--events") {
            if (!value(o.events)) return o;
        } else if (a == "--player") {
            if (!value(o.player)) return o;
        } else if (a == "--cloud") {
            if (!value(o.cloud)) return o;
        } else if (a == "--host-script") {
            if (!value(o.hostScript)) return o;
        } else if (a == "--data") {
            if (!value(o.dataDir)) return o;
        } else if (a == "--seed") {
            if (!value(v)) return o;
            std::uint32_t seed = 0;
            if (!ParseNumber(v, seed)) {
                error = "--seed needs a whole number from 0 to 4294967295, not '" + v + "'";
                return o;
            }
            // Stored as an optional, so an explicit seed of 0 differs from no seed at all.
            o.seed = seed;
        } else if (a == "--size") {
            if (!value(v)) return o;
            // Splits at the first small x: "540x960" gives 540 and 960, while in "1x2x3" the
            // second part "2x3" is no number. The test for npos must come first, since npos + 1
            // wraps to 0. Both sides may run from 64 to 8192 inclusive.
            const auto x = v.find('x');
            int w = 0, h = 0;
            if (x == std::string::npos || !ParseNumber(std::string_view(v).substr(0, x), w) ||
                !ParseNumber(std::string_view(v).substr(x + 1), h) || w < 64 || h < 64 || w > 8192 || h > 8192) {
                error = "--size needs WIDTHxHEIGHT in pixels, not '" + v + "'";
                return o;
            }
            o.width = w;
            o.height = h;
        } else if (a.size() > 1 && a[0] == '-') {
            error = "unknown option '" + a + "'";
            return o;
        } else {
            error = "unexpected argument '" + a + "'";
            return o;
        }
    }
    // Checked after the loop so that the two options may come in either order, and before the
    // headless default is filled in, so "--headless --screenshot a.png" is an error instead of
    // saving frame 600.
    if (!o.screenshot.empty() && o.frames < 1) {
        error = "--screenshot needs --frames N: the frame to save";
        return o;
    }
    if (!o.screenshot.empty()) {
        const std::filesystem::path folder = std::filesystem::path(o.screenshot).parent_path();
        std::error_code ec;
        // A bare file name has an empty parent and means the current folder. The error_code form
        // does not throw; a folder that cannot be examined counts as missing.
        if (!folder.empty() && !std::filesystem::is_directory(folder, ec)) {
            error = "--screenshot: the folder '" + folder.string() + "' does not exist";
            return o;
        }
    }
    // A script runs until its quit.
    if (o.headless && o.frames < 1 && o.events.empty() && error.empty()) o.frames = 600;
    return o;
}

}  // namespace Velm
