// Every test process runs headless against the build's resource root. Set before main() so that
// SDL and the engine see it; a value already in the environment wins.
#include <cstdlib>

namespace {
struct TestEnvironment {
    TestEnvironment() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        setenv("QUILLMOOR_RESOURCE_ROOT", QUILLMOOR_RESOURCE_ROOT_DIR, 0);
        setenv("QUILLMOOR_PACKAGED_ROOT", QUILLMOOR_PACKAGED_ROOT_DIR, 0);
    }
};
const TestEnvironment environment;
}  // namespace
