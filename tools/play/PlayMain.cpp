/*
 * Turns the command line into a PlayOptions, has RunPlay play one level without window or sound,
 * and reports the result as a line on stdout and an exit status. Arguments are checked first, then
 * the script is parsed and the trace opened, so bad input ends through Bad before any play starts.
 * The signal handlers share only a stop flag with the run, which its loops test between frames.
 */
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "PlayRunner.h"
#include "PlayScript.h"
#include "engine/core/Log.h"

namespace {

constexpr const char* kUsage =
    "usage: quillmoor-play --level FILE (--script FILE | --bot) [--seed N] [--pace SECONDS] [--trace FILE] [--data DIR]\n"
    "                      [--player ID] [--cloud DIR]\n"
    "exit status: 0 win, 1 loss or none, 2 bad input, 3 the result could not be stored in the data folder,\n"
    "             130 or 143 stopped by SIGINT or SIGTERM\n";

// Runs in signal context, where little is allowed: RequestStop only stores the number in a
// volatile sig_atomic_t.
void Stop(int signal) { Quillmoor::Play::RequestStop(signal); }

// Returns the exit status for bad input, so that main can report and leave in one statement.
int Bad(const std::string& message) {
    std::cerr << "quillmoor-play: " << message << "\n" << kUsage;
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    // Headless: no window, no sound card.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    // The final 0 keeps a driver already set in the environment; the 1 used for the signal hint
    // below overrides it.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // SIGINT and SIGTERM end the play at its next frame; SDL would turn them into quit events
    // that nobody reads here.
    setenv("SDL_NO_SIGNAL_HANDLERS", "1", 1);
    struct sigaction action {};
    action.sa_handler = Stop;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);

    Quillmoor::Play::PlayOptions options;
    std::string scriptPath, tracePath;
    bool bot = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Advances the loop's own i, so the value is not parsed again as an option. It takes the
        // next argument whatever it looks like, and fails only at the end of the list.
        const auto value = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string v;
        if (arg == "--bot") {
            bot = true;
        } else if (arg == "--level") {
            if (!value(v)) return Bad("--level needs a file");
            options.level = v;
        } else if (arg == "--script") {
            if (!value(scriptPath)) return Bad("--script needs a file");
        } else if (arg == "--trace") {
            if (!value(tracePath)) return Bad("--trace needs a file");
        } else if (arg == "--data") {
            if (!value(v)) return Bad("--data needs a folder");
            options.dataDir = v;
        } else if (arg == "--player") {
            if (!value(v) || v.empty()) return Bad("--player needs a player id");
            options.player = v;
        } else if (arg == "--cloud") {
            if (!value(v)) return Bad("--cloud needs a folder");
            options.cloud = v;
        } else if (arg == "--seed") {
            if (!value(v)) return Bad("--seed needs a number");
            char* end = nullptr;
            // strtoul sets errno on overflow but never clears it, so an older error would
            // otherwise reject a good seed.
            errno = 0;
            const unsigned long seed = std::strtoul(v.c_str(), &end, 10);
            // strtoul accepts a minus sign and negates the result as unsigned, hence the test of
            // the first character. For "12x", end stops at the x and the seed is refused.
            if (v.empty() || v[0] == '-' || *end != '\0' || errno != 0 || seed > 0xFFFFFFFFul)
                return Bad("--seed takes a whole number from 0 to 4294967295, found \"" + v + "\"");
            options.seed = static_cast<std::uint32_t>(seed);
        } else if (arg == "--pace") {
            if (!value(v)) return Bad("--pace needs a number of seconds");
            char* end = nullptr;
            const double pace = std::strtod(v.c_str(), &end);
            // The range test is negated so that "nan", which strtod accepts, fails it too.
            if (v.empty() || *end != '\0' || !(pace >= 0 && pace <= 60))
                return Bad("--pace takes seconds from 0 to 60, found \"" + v + "\"");
            options.thinkSeconds = pace;
        } else if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            return 0;
        } else {
            return Bad("unknown argument \"" + arg + "\"");
        }
    }
    if (options.level.empty()) return Bad("--level is required");
    // True when both are given or neither is; an empty script path counts as not given.
    if (bot == !scriptPath.empty()) return Bad("give exactly one of --script FILE and --bot");

    if (!scriptPath.empty()) {
        std::ifstream in(scriptPath, std::ios::binary);
        if (!in) return Bad("cannot read the script " + scriptPath);
        std::ostringstream text;
        text << in.rdbuf();
        Quillmoor::Play::PlayScript script;
        std::string error;
        if (!Quillmoor::Play::ParsePlayScript(text.str(), scriptPath, script, error)) return Bad(error);
        options.script = std::move(script);
    }
    // Declared at this level because options keeps a pointer to it until RunPlay returns. Opening
    // truncates an old trace, even if RunPlay then rejects the level.
    std::ofstream trace;
    if (!tracePath.empty()) {
        trace.open(tracePath, std::ios::binary | std::ios::trunc);
        if (!trace) return Bad("cannot write the trace " + tracePath);
        options.trace = &trace;
    }

    // The run's own log lines (missing pictures in a bare build tree, the session's notes) are not
    // what a caller reads; errors still show.
    Velm::Log::SetStderrLevel(Velm::LogLevel::Error);
    const Quillmoor::Play::PlayResult result = Quillmoor::Play::RunPlay(options);
    if (result.exitCode == 2) return Bad(result.error);
    // Turns are the taps that were not refused: ten taps with two refused print as 8 turns (10
    // taps).
    std::cout << result.outcome << " after " << result.turns << " turns (" << result.taps << " taps";
    if (result.boosters > 0) std::cout << ", " << result.boosters << (result.boosters == 1 ? " booster" : " boosters");
    std::cout << "), "
              << result.timeLeft << " s left, " << result.frames << " frames\n";
    // A stop outranks a failed save, as in the exit status: SIGINT is 2, giving 128 + 2 = 130.
    if (result.stoppedBy)
        std::cerr << "quillmoor-play: stopped by " << (result.stoppedBy == SIGINT ? "SIGINT" : "SIGTERM") << "\n";
    else if (!result.stored)
        std::cerr << "quillmoor-play: the result of the play could not be stored in the data folder\n";
    return result.exitCode;
}
