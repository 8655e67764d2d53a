#include <cstdlib>
#include <iostream>

#include "LevelTool.h"
#include "engine/core/Log.h"

int main(int argc, char** argv) {
    // The bot plays headless: no window, no sound card, and only errors of the plays shown.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    Velm::Log::SetStderrLevel(Velm::LogLevel::Error);
    std::vector<std::string> args(argv + 1, argv + argc);
    return Quillmoor::LevelTool::Run(args, std::cout, std::cerr);
}
