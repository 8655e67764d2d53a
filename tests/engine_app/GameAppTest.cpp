#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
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
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture.h"

using namespace Velm;

namespace {

namespace fs = std::filesystem;

fs::path TempPath(const std::string& name) {
    return fs::temp_directory_path() / ("velm_app_" + std::to_string(::getpid()) + "_" + name);
}

// The centre pixel of a PNG, or transparent black when it cannot be read; the size goes to w, h.
SDL_Color CentreOf(const fs::path& png, int& w, int& h) {
    w = h = 0;
    SDL_Surface* loaded = IMG_Load(png.string().c_str());
    if (!loaded) return {};
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) return {};
    w = rgba->w;
    h = rgba->h;
    const auto* p = static_cast<const std::uint8_t*>(rgba->pixels) + (h / 2) * rgba->pitch + (w / 2) * 4;
    const SDL_Color c{p[0], p[1], p[2], p[3]};
    SDL_FreeSurface(rgba);
    return c;
}

TEST(AppOptions, ParsesTheCommandLine) {
    std::string error;
    AppOptions o = AppOptions::Parse({"--headless", "--frames", "5", "--screenshot", "f.png", "--seed", "42", "--data", "/tmp/d",
                                      "--size", "360x640", "--scene", "Home"},
                                     error);
    EXPECT_EQ(error, "");
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.frames, 5);
    EXPECT_EQ(o.screenshot, "f.png");
    EXPECT_EQ(o.seed, 42u);
    EXPECT_EQ(o.dataDir, "/tmp/d");
    EXPECT_EQ(o.width, 360);
    EXPECT_EQ(o.height, 640);
    EXPECT_EQ(o.extra, (std::vector<std::string>{"--scene", "Home"}));

    EXPECT_EQ(AppOptions::Parse({"--headless"}, error).frames, 600) << "headless runs end by themselves";
    EXPECT_EQ(AppOptions::Parse({}, error).frames, -1) << "the window runs until closed";

    const std::vector<std::vector<std::string>> wrong = {
        {"--frames"}, {"--frames", "0"}, {"--frames", "ten"}, {"--frames", "5x"}, {"--seed", "-1"},
        {"--screenshot", "f.png"}, {"--size", "100"}, {"--size", "10x10"}, {"--data"},
    };
    for (const auto& args : wrong) {
        AppOptions::Parse(args, error);
        EXPECT_NE(error, "") << args.front() << (args.size() > 1 ? " " + args[1] : "");
    }
}

struct Recorder : Component {
    int updates = 0;
    std::vector<std::string>* events = nullptr;
    int pushMinimiseAt = -1;
    int pushQuitAt = -1;
    void Update() override {
        ++updates;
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
        GameApp app(o);
        ASSERT_TRUE(app.Ok());
        app.GetEngine().Scenes().Register("Test", [&](Scene&) {
            GameObject& cam = GameObject::Create("Camera");
            cam.transform().SetPosition({0, 0, -10});
            cam.AddComponent<Camera>();
            std::vector<std::uint8_t> red(16 * 16 * 4);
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
    EXPECT_EQ(app.GetEngine().GetClock().FrameCount(), 4) << "the quit event ends the loop on the next frame";
    EXPECT_TRUE(app.GetEngine().Paused());
    EXPECT_EQ(events, (std::vector<std::string>{"pause", "quit"}));
    EXPECT_NE(std::find(seen.begin(), seen.end(), Uint32(SDL_QUIT)), seen.end()) << "handlers see every event";
}

int RunGame(const std::string& args) {
    const std::string command = std::string(QUILLMOOR_BINARY_DIR) + "/bin/quillmoor " + args + " > /dev/null 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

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

}  // namespace
