#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/AppOptions.h"
#include "engine/core/Signal.h"

union SDL_Event;

namespace Velm {

class Engine;
class Graphics;

// The app's main loop: the window (or the headless offscreen surface), the engine, input, audio
// and the frame. Each frame it pumps the window's events (to the input system and to every
// registered handler; window state to pause, focus and quit), steps the engine — by the real
// frame time in the window, held to the requested frame rate (60 unless the game asks for
// another), or by a fixed 1/60 s headless without waiting for the clock — and the engine's end
// of frame draws the world and the overlays (the user interface among them) and presents. The
// window draws only frames in which something visible changed, and nothing while minimised or
// unfocused; headless runs draw only the frames saved as screenshots. One exists at a time.
class GameApp {
public:
    GameApp(int argc, char** argv);
    // A large picture the first screen shows, by resource name; one that covers the window is
    // read at the window's size (see Texture::ReadEarly), others whole.
    struct FirstPicture {
        std::string name;
        bool coversTheWindow = false;
    };
    // In a window, the first pictures are read on worker threads from the start, while the
    // window opens.
    explicit GameApp(AppOptions options, std::vector<FirstPicture> firstPictures = {});
    ~GameApp();
    GameApp(const GameApp&) = delete;
    GameApp& operator=(const GameApp&) = delete;

    static GameApp* Current();

    // False when the options were wrong, help was asked for or the window failed; Run then
    // returns ExitCode() at once.
    bool Ok() const { return ok_; }
    int ExitCode() const { return exitCode_; }
    const AppOptions& Options() const { return options_; }
    // Whether the window covers the screen (F11 or Alt+Enter switches).
    bool FullScreen() const;
    Engine& GetEngine() const { return *engine_; }
    Graphics& GetGraphics() const { return *graphics_; }

    // Every SDL event of the window, after the input system has seen it.
    int AddEventHandler(std::function<void(const SDL_Event&)> handler);
    void RemoveEventHandler(int id);

    // Loads the first scene (now, before the first frame) and runs until quit or the frame count;
    // returns the process exit code.
    int Run(const std::string& firstScene);
    // One frame; false once the app should stop.
    bool RunFrame();

    // Saves the picture of the frame now running as a PNG file: the frame is drawn at its end
    // (also headless, where no other frame is drawn) and done, when given, hears whether the
    // file was written. Called between frames, it is the next frame. Scripted runs take their
    // screenshots this way.
    void RequestScreenshot(std::filesystem::path file, std::function<void(bool saved)> done = {});

private:
    void Start(const std::vector<FirstPicture>& firstPictures = {});
    void PumpEvents();
    void ToggleFullScreen();
    void HandleWindowEvent(const SDL_Event& event);
    void Pace(std::uint64_t frameStart);
    void RefreshVisible();
    void SaveScreenshots();

    AppOptions options_;
    bool ok_ = false;
    int exitCode_ = 0;
    std::unique_ptr<Graphics> graphics_;
    std::unique_ptr<Engine> engine_;
    Signal<const SDL_Event&> events_;
    struct Screenshot {
        std::filesystem::path file;
        std::function<void(bool)> done;
    };
    std::vector<Screenshot> screenshots_;
    bool screenshotSaved_ = false;
    bool minimised_ = false;
    bool focused_ = true;
    std::uint64_t lastFrameStart_ = 0;
    bool sdlStarted_ = false;
};

}  // namespace Velm
