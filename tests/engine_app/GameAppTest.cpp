/*
 * Tests the command line and the game loop without a window, from the inside and from the outside.
 * The parsing test calls AppOptions::Parse directly. The tests in the middle build a GameApp from
 * HeadlessApp::Options, register a scene whose components note what happens to them, run it, and
 * then read those notes, the frame counters and the saved pictures. The last ones start the built
 * executable through the shell and judge it by exit status, captured output and the files it
 * leaves.
 */
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/app/AppOptions.h"
#include "engine/app/GameApp.h"
#include "engine/core/Application.h"
#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture.h"

using namespace Velm;

namespace {

namespace fs = std::filesystem;

// The process id keeps test processes running side by side apart. Within one process the same name
// gives the same path each time, so a file has to be read before its name is used again.
fs::path TempPath(const std::string& name) {
    return fs::temp_directory_path() / ("velm_app_" + std::to_string(::getpid()) + "_" + name);
}

// The centre pixel of a PNG, or transparent black when it cannot be read; the size goes to w, h.
SDL_Color CentreOf(const fs::path& png, int& w, int& h) {
    // Cleared first, so a picture that cannot be read also fails the callers' size checks.
    w = h = 0;
    SDL_Surface* loaded = IMG_Load(png.string().c_str());
    if (!loaded) return {};
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) return {};
    w = rgba->w;
    h = rgba->h;
    // Goes down h / 2 rows by pitch and then right by four bytes a pixel: for 540 x 960 that is
    // row 480, byte 1080. RGBA32 puts the bytes in the order R, G, B, A.
    const auto* p = static_cast<const std::uint8_t*>(rgba->pixels) + (h / 2) * rgba->pitch + (w / 2) * 4;
    const SDL_Color c{p[0], p[1], p[2], p[3]};
    SDL_FreeSurface(rgba);
    return c;
}

TEST(AppOptions, ParsesTheCommandLine) {
    std::string error;
    AppOptions o = AppOptions::Parse({"--headless", "--frames", "5", "--screenshot", "f.png", "--seed", "42", "--data", "/tmp/d",
                                      "--size", "360x640", "--safe-area", "phone", "--demo"},
                                     error);
    EXPECT_EQ(error, "");
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.frames, 5);
    EXPECT_EQ(o.screenshot, "f.png");
    EXPECT_EQ(o.seed, 42u);
    EXPECT_EQ(o.dataDir, "/tmp/d");
    EXPECT_EQ(o.width, 360);
    EXPECT_EQ(o.height, 640);
    EXPECT_EQ(o.safeArea, "phone");
    EXPECT_TRUE(o.demo);

    EXPECT_EQ(AppOptions::Parse({"--headless"}, error).frames, 600) << "headless runs end by themselves";
    EXPECT_EQ(AppOptions::Parse({}, error).frames, -1) << "the window runs until closed";

    // Covers values that are missing, out of range or followed by other text, unknown words, a
    // screenshot without a frame count, and a screenshot folder that does not exist.
    const std::vector<std::vector<std::string>> wrong = {
        {"--frames"}, {"--frames", "0"}, {"--frames", "ten"}, {"--frames", "5x"}, {"--seed", "-1"},
        {"--screenshot", "f.png"}, {"--size", "100"}, {"--size", "10x10"}, {"--data"}, {"--safe-area"},
        {"--bogus"}, {"foo"}, {"--headless", "--scene", "Home"},
        {"--frames", "5", "--screenshot", "/nonexistent-quillmoor-folder/x.png"},
    };
    for (const auto& args : wrong) {
        AppOptions::Parse(args, error);
        EXPECT_NE(error, "") << args.front() << (args.size() > 1 ? " " + args[1] : "");
    }
}

// Counts its updates and writes the application callbacks it receives into a list owned by the
// test. That list must be set before the scene runs, since both callbacks write through the
// pointer unchecked.
struct Recorder : Component {
    int updates = 0;
    std::vector<std::string>* events = nullptr;
    // The count is at least 1 when it is compared, so -1 means the event is not sent.
    int pushMinimiseAt = -1;
    int pushQuitAt = -1;
    void Update() override {
        ++updates;
        // The event goes through SDL's own queue, so the app meets it the way it would meet one
        // from a real window.
        if (updates == pushMinimiseAt) {
            SDL_Event e{};
            e.type = SDL_WINDOWEVENT;
            e.window.event = SDL_WINDOWEVENT_MINIMIZED;
            SDL_PushEvent(&e);
        }
        if (updates == pushQuitAt) {
            SDL_Event e{};
            e.type = SDL_QUIT;
            SDL_PushEvent(&e);
        }
    }
    void OnApplicationPause(bool paused) override { events->push_back(paused ? "pause" : "resume"); }
    void OnApplicationQuit() override { events->push_back("quit"); }
};

struct HeadlessApp : ::testing::Test {
    fs::path data = TempPath("data");
    // Runs after a failed ASSERT as well, so no test leaves its data folder behind.
    void TearDown() override { fs::remove_all(data); }
    AppOptions Options(int frames) {
        AppOptions o;
        o.headless = true;
        o.frames = frames;
        o.dataDir = data.string();
        return o;
    }
};

TEST_F(HeadlessApp, RunsTheFramesAndSavesTheLastOne) {
    const fs::path shot = TempPath("shot.png");
    AppOptions o = Options(5);
    o.screenshot = shot.string();
    std::vector<std::string> events;
    Recorder* recorder = nullptr;
    {
        // The app lives in an inner block, so the event list and the picture are checked after it
        // is gone. The recorder belongs to its scene and is used only inside the block.
        GameApp app(o);
        ASSERT_TRUE(app.Ok());
        // The scene is built while Run is working, not here, so recorder stays null until then and
        // the captured locals have to outlive the run.
        app.GetEngine().Scenes().Register("Test", [&](Scene&) {
            GameObject& cam = GameObject::Create("Camera");
            cam.transform().SetPosition({0, 0, -10});
            cam.AddComponent<Camera>();
            std::vector<std::uint8_t> red(16 * 16 * 4);
            // Sets the first and last byte of each four-byte pixel, giving 255, 0, 0, 255: opaque
            // red.
            for (std::size_t i = 0; i < red.size(); i += 4) red[i] = red[i + 3] = 255;
            GameObject& s = GameObject::Create("Red");
            auto& r = s.AddComponent<SpriteRenderer>();
            r.SetSprite(Sprite::Create(Texture::FromPixels(16, 16, red.data())));
            r.SetSize({2, 2});
            recorder = &s.AddComponent<Recorder>();
            recorder->events = &events;
        });
        EXPECT_EQ(app.Run("Test"), 0);
        EXPECT_EQ(app.GetEngine().GetClock().FrameCount(), 5);
        EXPECT_EQ(recorder->updates, 5);
        EXPECT_NEAR(app.GetEngine().GetClock().Time(), 5.0 / 60.0, 1e-6) << "fixed 1/60 s frames";
        EXPECT_EQ(app.GetGraphics().FramesDrawn(), 1) << "headless, only the saved frame is drawn";
    }
    EXPECT_EQ(events, (std::vector<std::string>{"quit"}));
    int w = 0, h = 0;
    const SDL_Color c = CentreOf(shot, w, h);
    EXPECT_EQ(w, 540);
    EXPECT_EQ(h, 960);
    EXPECT_EQ(c.r, 255);
    EXPECT_EQ(c.g, 0);
    fs::remove(shot);
}

// Recolours its sprite every frame and asks for a screenshot of frame 2 and frame 4.
struct Photographer : Component {
    SpriteRenderer* sprite = nullptr;
    fs::path folder;
    // One entry for each finished request, in the order the callbacks come.
    std::vector<bool> saved;
    int frame = 0;
    void Update() override {
        ++frame;
        // Odd frames are red and even ones blue. Both pictures are taken on even frames, so one
        // that showed the frame before or after would come out red and fail the test.
        sprite->SetColor(frame % 2 ? Color{1, 0, 0, 1} : Color{0, 0, 1, 1});
        if (frame == 2 || frame == 4)
            GameApp::Current()->RequestScreenshot(folder / ("frame" + std::to_string(frame) + ".png"),
                                                  [this](bool ok) { saved.push_back(ok); });
    }
};

TEST_F(HeadlessApp, ScreenshotsRequestedDuringTheRunShowTheirFrame) {
    Photographer* photographer = nullptr;
    GameApp app(Options(6));
    ASSERT_TRUE(app.Ok());
    // The pictures go straight into this folder, so it has to exist before the run.
    fs::create_directories(data);
    app.GetEngine().Scenes().Register("Test", [&](Scene&) {
        GameObject::Create("Camera").AddComponent<Camera>().transform().SetPosition({0, 0, -10});
        GameObject& s = GameObject::Create("Sprite");
        auto& r = s.AddComponent<SpriteRenderer>();
        r.SetSprite(Sprite::White());
        r.SetSize({20, 20});
        photographer = &s.AddComponent<Photographer>();
        photographer->sprite = &r;
        photographer->folder = data;
    });
    EXPECT_EQ(app.Run("Test"), 0);
    EXPECT_EQ(photographer->saved, (std::vector<bool>{true, true}));
    // Six frames are updated but only two drawn: without a window, drawing happens only for a
    // requested picture.
    EXPECT_EQ(app.GetGraphics().FramesDrawn(), 2) << "no frame but the two looked at";
    int w = 0, h = 0;
    EXPECT_EQ(CentreOf(data / "frame2.png", w, h).b, 255);
    EXPECT_EQ(CentreOf(data / "frame4.png", w, h).b, 255);
    EXPECT_EQ(w, 540);
}

TEST_F(HeadlessApp, WindowEventsPauseAndQuit) {
    std::vector<std::string> events;
    GameApp app(Options(100));
    ASSERT_TRUE(app.Ok());
    std::vector<Uint32> seen;
    app.AddEventHandler([&](const SDL_Event& e) { seen.push_back(e.type); });
    app.GetEngine().Scenes().Register("Test", [&](Scene&) {
        auto& r = GameObject::Create("Recorder").AddComponent<Recorder>();
        r.events = &events;
        r.pushMinimiseAt = 2;
        r.pushQuitAt = 4;
    });
    EXPECT_EQ(app.Run("Test"), 0);
    // Quit is pushed during update 4 and the count stays at 4, so the loop ends before a fifth
    // frame, far short of the 100 allowed.
    EXPECT_EQ(app.GetEngine().GetClock().FrameCount(), 4) << "the quit event ends the loop on the next frame";
    // Nothing resumes the app after the minimise event of update 2, yet it reached update 4 to
    // push the quit: pausing does not stop updates in a headless run.
    EXPECT_TRUE(app.GetEngine().Paused());
    EXPECT_EQ(events, (std::vector<std::string>{"pause", "quit"}));
    EXPECT_NE(std::find(seen.begin(), seen.end(), Uint32(SDL_QUIT)), seen.end()) << "handlers see every event";
}

struct GameRun {
    // Stays -1 unless the command ended by itself, so a crash is not mistaken for an exit status.
    int code = -1;
    std::string out, err;
};

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs the game's executable; `environment` goes before the command ("NAME=value ...").
GameRun RunGameCapturing(const std::string& args, const std::string& environment = "") {
    const fs::path out = TempPath("out.txt"), err = TempPath("err.txt");
    // The shell splits args and applies environment as they stand, so callers quote what needs it;
    // only the two output paths are quoted here.
    const std::string command = environment + " " + std::string(QUILLMOOR_BINARY_DIR) + "/bin/quillmoor " + args + " >'" +
                                out.string() + "' 2>'" + err.string() + "'";
    const int status = std::system(command.c_str());
    GameRun run;
    // std::system returns a wait status that has to be unpacked. An executable that is not there
    // shows up as the shell's own 127.
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = ReadAll(out);
    run.err = ReadAll(err);
    // Each call uses the same two names, so they are removed once read and nothing carries over to
    // the next run.
    fs::remove(out);
    fs::remove(err);
    return run;
}

int RunGame(const std::string& args) { return RunGameCapturing(args).code; }

TEST_F(HeadlessApp, TheGameCommandSavesAScreenshot) {
    const fs::path shot = TempPath("game.png");
    ASSERT_EQ(RunGame("--headless --frames 5 --screenshot " + shot.string() + " --data " + data.string()), 0);
    int w = 0, h = 0;
    const SDL_Color c = CentreOf(shot, w, h);
    EXPECT_EQ(w, 540);
    EXPECT_EQ(h, 960);
    EXPECT_EQ(c.a, 255);
    fs::remove(shot);
    EXPECT_EQ(RunGame("--headless --frames nope"), 2);
    EXPECT_EQ(RunGame("--headless --screenshot x.png"), 2) << "the frame to save is required";
}

// What the command does not understand is named, with the usage, and nothing starts.
TEST_F(HeadlessApp, TheGameCommandRefusesWhatItDoesNotUnderstand) {
    struct Case {
        // `named` is what the error must quote: the offending word itself, or the bad value when
        // the option is known.
        const char* args;
        const char* named;
    };
    for (const Case& c : {Case{"--headless --bogus", "'--bogus'"}, Case{"--headless foo", "'foo'"},
                          Case{"--headless --safe-area tablet", "'tablet'"}}) {
        SCOPED_TRACE(c.args);
        const GameRun run = RunGameCapturing(std::string(c.args) + " --data " + data.string());
        EXPECT_EQ(run.code, 2);
        EXPECT_NE(run.err.find(c.named), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("usage: quillmoor"), std::string::npos) << run.err;
        // The log file serves as the sign of a started game, so its absence shows that the options
        // were refused first.
        EXPECT_FALSE(fs::exists(data / "quillmoor.log")) << "the game did not start";
    }

    const GameRun help = RunGameCapturing("--help");
    EXPECT_EQ(help.code, 0);
    for (const char* option : {"--headless", "--frames", "--screenshot", "--data", "--seed", "--size", "--software",
                               "--safe-area", "--demo", "--help"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;

    // A screenshot goes into an existing folder only.
    const fs::path missing = data / "no" / "such";
    const GameRun shot = RunGameCapturing("--headless --frames 2 --screenshot " + (missing / "x.png").string());
    EXPECT_EQ(shot.code, 2);
    EXPECT_NE(shot.err.find(missing.string()), std::string::npos) << shot.err;
    EXPECT_FALSE(fs::exists(data / "no"));
}

// Without its resources the game cannot show anything but an error: it says which folder and
// stops with status 2, headless or not.
TEST_F(HeadlessApp, TheGameCommandRefusesAResourceRootWithoutLevels) {
    const fs::path empty = TempPath("empty-root");
    // "Levels" exists but is empty, so the third case tests a root that is there but has nothing
    // to play, apart from one that is missing.
    fs::create_directories(empty / "Levels");
    struct Case {
        fs::path root;
        const char* args;
    };
    for (const Case& c : {Case{"/nonexistent-quillmoor-root", "--headless"}, Case{"/nonexistent-quillmoor-root", ""},
                          Case{empty, "--headless"}}) {
        SCOPED_TRACE(c.root.string() + " " + c.args);
        // --frames 3 bounds the run should the game start after all, which matters most in the
        // case without --headless.
        const GameRun run = RunGameCapturing(std::string(c.args) + " --frames 3 --data " + data.string(),
                                             "QUILLMOOR_RESOURCE_ROOT='" + c.root.string() + "'");
        EXPECT_EQ(run.code, 2);
        EXPECT_NE(run.err.find(c.root.string()), std::string::npos) << run.err;
        // Exactly one line break: the error is a single line, without the usage text that a bad
        // option brings.
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
    fs::remove_all(empty);
}

}  // namespace
