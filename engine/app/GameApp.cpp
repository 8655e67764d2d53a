#include "engine/app/GameApp.h"

#include <SDL2/SDL.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/VisibleChanges.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/HttpClient.h"
#include "engine/platform/LocalNotifications.h"
#include "engine/platform/UrlOpener.h"
#include "engine/render/Font.h"
#include "engine/render/Graphics.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"

namespace Velm {

namespace {
GameApp* current = nullptr;
constexpr double kHeadlessFrame = 1.0 / 60.0;
constexpr int kDefaultFrameRate = 60;
}  // namespace

GameApp::GameApp(int argc, char** argv) {
    std::string error;
    options_ = AppOptions::Parse(argc, argv, error);
    if (!error.empty()) {
        std::fprintf(stderr, "quillmoor: %s\n%s", error.c_str(), AppOptions::Usage());
        exitCode_ = 2;
        return;
    }
    Start();
}

GameApp::GameApp(AppOptions options, std::vector<FirstPicture> firstPictures) : options_(std::move(options)) {
    Start(firstPictures);
}

void GameApp::Start(const std::vector<FirstPicture>& firstPictures) {
    if (options_.help) {
        std::fputs(AppOptions::Usage(), stdout);
        return;
    }
    if (current) {
        Log::Error("A game app is already running");
        exitCode_ = 1;
        return;
    }
    current = this;
#ifdef __GLIBC__
    // Pictures are read whole and let go once shrunk to their drawn size: a fixed threshold keeps
    // such large blocks mapped on their own, so that freeing them gives the memory back. glibc's
    // own threshold rises to the largest block freed, after which they stay in the heap.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
    if (options_.headless && options_.frames < 1 && options_.events.empty()) options_.frames = 600;
    if (!options_.dataDir.empty()) Application::SetPersistentDataPath(options_.dataDir);
    Log::SetFile(Application::PersistentDataPath() / "quillmoor.log");
    if (!options_.headless) {
        // Decoding the first screen's backgrounds takes about as long as opening the window.
        const Resources names(Application::ResourceRoot());
        for (const FirstPicture& picture : firstPictures)
            if (auto path = names.Find(picture.name, Sprite::Extensions()))
                Texture::ReadEarly(*path, picture.coversTheWindow ? options_.width : 0,
                                   picture.coversTheWindow ? options_.height : 0);
    }
    if (options_.headless) {
        // Decided before SDL starts: no window system, and no sound card needed.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
    }
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    if (SDL_Init(SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        Log::Error(std::string("Cannot start SDL: ") + SDL_GetError());
        exitCode_ = 1;
        return;
    }
    sdlStarted_ = true;

    GraphicsOptions g;
    g.headless = options_.headless;
    g.width = options_.width;
    g.height = options_.height;
    g.software = options_.software;
    graphics_ = std::make_unique<Graphics>(g);
    if (!graphics_->Ok()) {
        exitCode_ = 1;
        return;
    }

    std::uint32_t seed = 1;
    if (options_.seed)
        seed = *options_.seed;
    else if (!options_.headless)
        seed = static_cast<std::uint32_t>(SDL_GetPerformanceCounter() ^ (SDL_GetPerformanceCounter() >> 32));
    Log::Info("Seed " + std::to_string(seed));
    engine_ = std::make_unique<Engine>(seed);
    engine_->GetClock().SetTargetFrameRate(kDefaultFrameRate);
    Sprite::RegisterPreloader(engine_->GetResources());
    Resources* resources = &engine_->GetResources();
    resources->AddPreloader([resources](std::string_view name) {
        if (!resources->Find(name, Font::Extensions())) return false;
        resources->Load<Font>(name);
        return true;
    });
    graphics_->Attach(*engine_);

    InputSystem::Install(*engine_);
    int w = 0, h = 0;
    SDL_GetWindowSize(graphics_->Window(), &w, &h);
    InputSystem::SetScreenSize(w, h);
    // In the window the sound card opens once the first picture is on screen (or for the first
    // sound played before that): opening it and the mixer's libraries would hold that picture up.
    if (options_.headless) AudioSystem::Open(AudioBackend::Silent);
    // Answers of HTTP requests reach their callbacks on the main thread, once per frame.
    engine_->BeforeUpdate().Connect([] { HttpClient::Shared().Poll(); });

    const bool headless = options_.headless;
    Application::SetUrlOpener([headless](std::string_view url) {
        if (headless) {
            Log::Info("Open URL (headless, not opened): " + std::string(url));
            return true;
        }
        return UrlOpener::Open(url);
    });

    // Reminders that fell due while the app was closed are shown now, later ones at their time;
    // a headless run only logs them.
    LocalNotifications::Open(g.title, options_.headless ? LocalNotifications::Delivery::LogOnly : LocalNotifications::Delivery::Desktop);

    // Headless, nobody looks at a frame that is not saved; in the window, the first frame of a
    // scene should not wait for its backgrounds.
    graphics_->SetDrawOnRequestOnly(options_.headless);
    Texture::SetReadLargePicturesAhead(!options_.headless);
    graphics_->AfterDraw().Connect([this](Renderer&) { SaveScreenshots(); });
    ok_ = true;
}

GameApp::~GameApp() {
    if (current == this) current = nullptr;
    Application::SetUrlOpener(nullptr);
    if (ok_) LocalNotifications::Close();
    if (graphics_) graphics_->Detach();
    engine_.reset();
    if (graphics_) Texture::ForgetEarlyReads();
    if (ok_) AudioSystem::Close();
    graphics_.reset();
    if (sdlStarted_) SDL_Quit();
    if (ok_) Log::SetFile({});
}

GameApp* GameApp::Current() { return current; }

int GameApp::AddEventHandler(std::function<void(const SDL_Event&)> handler) { return events_.Connect(std::move(handler)); }
void GameApp::RemoveEventHandler(int id) { events_.Disconnect(id); }

int GameApp::Run(const std::string& firstScene) {
    if (!ok_) return exitCode_;
    Application::ResetQuit();
    if (!firstScene.empty()) {
        // Built before the first frame so that frame 1 already shows it.
        engine_->Scenes().LoadScene(firstScene);
        engine_->Scenes().ProcessPendingLoad();
    }
    lastFrameStart_ = SDL_GetPerformanceCounter();
    while (RunFrame()) {
    }
    engine_->NotifyQuit();
    if (!options_.screenshot.empty() && !screenshotSaved_) {
        Log::Error("The screenshot " + options_.screenshot + " was not saved");
        exitCode_ = 1;
    }
    return exitCode_;
}

void GameApp::RequestScreenshot(std::filesystem::path file, std::function<void(bool saved)> done) {
    screenshots_.push_back({std::move(file), std::move(done)});
    graphics_->RequestDraw();
}

void GameApp::SaveScreenshots() {
    if (screenshots_.empty()) return;
    const Image picture = graphics_->GetRenderer().ReadPixels();
    // Taken out first: a callback may ask for the next one.
    std::vector<Screenshot> due = std::move(screenshots_);
    screenshots_.clear();
    for (Screenshot& shot : due) {
        const bool saved = picture.SavePng(shot.file);
        if (saved)
            Log::Info("Saved frame " + std::to_string(engine_->GetClock().FrameCount()) + " to " + shot.file.string());
        else
            Log::Error("Cannot save the screenshot " + shot.file.string());
        if (shot.done) shot.done(saved);
    }
}

bool GameApp::RunFrame() {
    const std::uint64_t frameStart = SDL_GetPerformanceCounter();
    if (!options_.screenshot.empty() && engine_->GetClock().FrameCount() + 1 == options_.frames)
        RequestScreenshot(options_.screenshot, [this](bool saved) { screenshotSaved_ = saved; });
    PumpEvents();
    if (Application::QuitRequested()) return false;
    double dt = kHeadlessFrame;
    if (!options_.headless) {
        dt = static_cast<double>(frameStart - lastFrameStart_) / static_cast<double>(SDL_GetPerformanceFrequency());
        if (engine_->GetClock().FrameCount() == 0 || dt <= 0) dt = kHeadlessFrame;
    }
    lastFrameStart_ = frameStart;
    engine_->Step(dt);
    if (graphics_->FramesDrawn() > 0) AudioSystem::EnsureOpen();
    if (options_.frames > 0 && engine_->GetClock().FrameCount() >= options_.frames) return false;
    if (Application::QuitRequested()) return false;
    // A new scene's first picture comes at once, not a frame's time after the frame that loaded it.
    if (!options_.headless && !graphics_->SceneLoadedThisFrame()) Pace(frameStart);
    return true;
}

void GameApp::Pace(std::uint64_t frameStart) {
    const int fps = engine_->GetClock().TargetFrameRate();
    if (fps <= 0) return;
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    const double target = 1.0 / fps;
    for (;;) {
        const double elapsed = static_cast<double>(SDL_GetPerformanceCounter() - frameStart) / frequency;
        const double left = target - elapsed;
        if (left <= 0) return;
        // Sleeping, never spinning: a frame a fraction of a millisecond late costs nothing to
        // see, a spinning core costs battery.
        if (left < 0.0005) return;
        SDL_Delay(std::max<Uint32>(1, static_cast<Uint32>(left * 1000)));
    }
}

void GameApp::PumpEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
            case SDL_QUIT:
                Application::Quit();
                break;
            case SDL_WINDOWEVENT:
                HandleWindowEvent(event);
                break;
            case SDL_KEYDOWN:
                // F11 or Alt+Enter: full screen on the desktop's own mode, and back.
                if (!event.key.repeat && !options_.headless &&
                    (event.key.keysym.sym == SDLK_F11 ||
                     ((event.key.keysym.sym == SDLK_RETURN || event.key.keysym.sym == SDLK_KP_ENTER) && (event.key.keysym.mod & KMOD_ALT))))
                    ToggleFullScreen();
                break;
            case SDL_APP_WILLENTERBACKGROUND:
                engine_->SetPaused(true);
                break;
            case SDL_APP_DIDENTERFOREGROUND:
                engine_->SetPaused(false);
                break;
            default:
                break;
        }
        InputSystem::ProcessEvent(event);
        events_.Emit(event);
    }
}

void GameApp::ToggleFullScreen() {
    SDL_Window* window = graphics_ ? graphics_->Window() : nullptr;
    if (!window) return;
    const bool full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
    if (SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
        Log::Warning(std::string("Cannot switch full screen: ") + SDL_GetError());
}

bool GameApp::FullScreen() const {
    SDL_Window* window = graphics_ ? graphics_->Window() : nullptr;
    return window && (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
}

void GameApp::HandleWindowEvent(const SDL_Event& event) {
    switch (event.window.event) {
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
            minimised_ = true;
            RefreshVisible();
            engine_->SetPaused(true);
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SHOWN:
            minimised_ = false;
            RefreshVisible();
            engine_->SetPaused(false);
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            focused_ = false;
            RefreshVisible();
            engine_->SetFocused(false);
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            focused_ = true;
            RefreshVisible();
            engine_->SetFocused(true);
            break;
        case SDL_WINDOWEVENT_EXPOSED:
            // The window system lost part of the picture; frames without changes would not
            // bring it back.
            graphics_->GetRenderer().InvalidateAll();
            VisibleChanges::Mark();
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            InputSystem::SetScreenSize(event.window.data1, event.window.data2);
            break;
        default:
            break;
    }
}

void GameApp::RefreshVisible() {
    // Headless there is no window to see; the screenshots decide what is drawn.
    if (!options_.headless) graphics_->SetVisible(!minimised_ && focused_);
}

}  // namespace Velm
