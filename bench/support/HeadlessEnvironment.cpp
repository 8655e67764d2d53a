// Every benchmark runs headless against the build's resource root and logs errors only. Set
// before main() so that SDL and the engine see it; a value already in the environment wins.
#include <cstdlib>

#include "engine/core/Log.h"

namespace {
struct HeadlessEnvironment {
    HeadlessEnvironment() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        setenv("QUILLMOOR_RESOURCE_ROOT", QUILLMOOR_RESOURCE_ROOT_DIR, 0);
        Velm::Log::SetStderrLevel(Velm::LogLevel::Error);
    }
};
const HeadlessEnvironment environment;
}  // namespace
