#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

int main(int argc, char** argv) {
    Velm::Application::ConfigureFromArguments(argc, argv);
    int frames = 600;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--frames") == 0) frames = std::atoi(argv[i + 1]);
    Velm::Engine engine;
    engine.RunFrames(frames);
    Velm::Log::Info("Ran " + std::to_string(frames) + " frames");
    return 0;
}
