#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Velm {

// The game command's options:
//   --headless          no window: SDL's offscreen driver, software renderer, fixed 1/60 s frames
//   --frames N          run N frames, then exit (headless without it: 600 frames)
//   --screenshot FILE   save frame N (needs --frames) as a PNG picture
//   --data DIR          the persistent data folder
//   --seed N            the random seed (headless default 1; in the window a fresh one)
//   --size WxH          window size in pixels (default 540x960)
//   --software          the software renderer even in a window
//   --safe-area SPEC    lay the screens out as on a notched phone: none, phone or L,T,R,B
//   --demo              the engine's demo scene instead of the game
//   --events FILE       play a timed script of pointer and key events (EventScript)
//   --player ID         the player the desktop host signs in
//   --cloud DIR         the desktop host's cloud folder
//   --host-script FILE  the desktop host's test mode
//   --help
// Anything else is an error: an option nobody reads must not pass silently.
struct AppOptions {
    bool headless = false;
    int frames = -1;
    std::string screenshot;
    std::string dataDir;
    std::optional<std::uint32_t> seed;
    int width = 540;
    int height = 960;
    bool software = false;
    std::string safeArea;
    bool demo = false;
    std::string events;
    std::string player;
    std::string cloud;
    std::string hostScript;
    bool help = false;

    // Empty error: parsed. Otherwise the message to show with the usage. The folder a screenshot
    // goes to must exist already.
    static AppOptions Parse(int argc, char** argv, std::string& error);
    static std::vector<std::string> Arguments(int argc, char** argv);
    static AppOptions Parse(const std::vector<std::string>& args, std::string& error);
    static const char* Usage();
};

}  // namespace Velm
