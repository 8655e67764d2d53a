#include "engine/render/Graphics.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/VisibleChanges.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/render/ScreenOverlays.h"
#include "engine/render/Texture.h"
#include "engine/render/WorldRenderer.h"

namespace Velm {

namespace {
Graphics* current = nullptr;
}  // namespace

Graphics::Graphics(GraphicsOptions options) : options_(std::move(options)) {
    if (current) {
        error_ = "A window already exists";
        Log::Error(error_);
        return;
    }
    if (options_.headless) {
        // The offscreen driver must be chosen before the video subsystem starts.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error_ = std::string("Cannot start SDL video: ") + SDL_GetError();
        Log::Error(error_);
        return;
    }
    videoInitialised_ = true;
    const int width = options_.width > 0 ? options_.width : 540;
    const int height = options_.height > 0 ? options_.height : 960;
    Uint32 flags = options_.headless ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    if (options_.resizable) flags |= SDL_WINDOW_RESIZABLE;
    window_ = SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (!window_) {
        error_ = std::string("Cannot create the window: ") + SDL_GetError();
        Log::Error(error_);
        return;
    }
    SDL_SetWindowMinimumSize(window_, 180, 320);
    SDL_Renderer* native = CreateRenderer();
    if (!native) {
        error_ = std::string("Cannot create a renderer: ") + SDL_GetError();
        Log::Error(error_);
        return;
    }
    renderer_ = std::make_unique<Renderer>(native);
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(native, &info);
    Log::Info(std::string("Renderer: ") + info.name + (options_.headless ? " (headless)" : "") + ", " +
              std::to_string(renderer_->Width()) + " x " + std::to_string(renderer_->Height()));
    Screen::SetSize(renderer_->Width(), renderer_->Height());
    drawList_.reserve(1024);
    cameras_.reserve(8);
    current = this;
}

namespace {

// A GPU is reached through a DRM render node; without one, Mesa's OpenGL can only rasterise in
// software, and starting it (an LLVM JIT) would cost start-up time and memory for nothing.
bool HasRenderNode() {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec))
        if (entry.path().filename().string().rfind("renderD", 0) == 0) return true;
    return false;
}

using GetStringFunction = const unsigned char* (*)(unsigned int);
constexpr unsigned int kGlRenderer = 0x1F01;

// The GL_RENDERER string of the renderer's current OpenGL context, or empty.
std::string OpenGlRendererName() {
    auto getString = reinterpret_cast<GetStringFunction>(SDL_GL_GetProcAddress("glGetString"));
    if (!getString) return {};
    const unsigned char* name = getString(kGlRenderer);
    return name ? reinterpret_cast<const char*>(name) : std::string{};
}

}  // namespace

bool Graphics::IsSoftwareRasterizer(std::string_view glRenderer) {
    for (std::string_view soft : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"})
        if (glRenderer.find(soft) != std::string_view::npos) return true;
    return false;
}

SDL_Renderer* Graphics::CreateRenderer() {
    if (options_.openGl && !options_.headless) {
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
        SDL_Renderer* gl = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
        SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
        if (gl) return gl;
        Log::Warning(std::string("No OpenGL renderer (") + SDL_GetError() + "); drawing with SDL's software renderer");
    }
    if (!options_.headless && !options_.software && HasRenderNode()) {
        if (SDL_Renderer* accelerated = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED)) {
            SDL_RendererInfo info{};
            SDL_GetRendererInfo(accelerated, &info);
            const std::string gl = std::string(info.name).rfind("opengl", 0) == 0 ? OpenGlRendererName() : std::string{};
            if (!IsSoftwareRasterizer(gl)) return accelerated;
            Log::Info("OpenGL is the software rasteriser " + gl + "; drawing with SDL's software renderer instead");
            SDL_DestroyRenderer(accelerated);
        }
    }
    // The software renderer draws into the window's own surface; without this hint SDL would
    // push that surface through an OpenGL texture, which under Mesa's rasteriser costs more
    // than the drawing.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    return SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
}

Graphics::~Graphics() {
    Detach();
    renderer_.reset();
    if (window_) SDL_DestroyWindow(window_);
    if (videoInitialised_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (current == this) current = nullptr;
}

Graphics* Graphics::Current() { return current; }

void Graphics::Attach(Engine& engine) {
    Detach();
    if (!Ok()) return;
    engine_ = &engine;
    beforeUpdateSlot_ = engine.BeforeUpdate().Connect([this] {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(renderer_->Native(), &w, &h);
        Screen::SetSize(w, h);
        // Pictures let go of their whole pixels a while after their size settled, drawn or not.
        Texture::Tick(engine_->GetClock().FrameCount());
        sceneLoadedThisFrame_ = false;
    });
    sceneLoadedSlot_ = engine.Scenes().ActiveSceneChanged().Connect(
        [this](const std::string&, const std::string&) { sceneLoadedThisFrame_ = true; });
    endOfFrameSlot_ = engine.EndOfFrame().Connect([this] { EndOfFrame(); });
}

void Graphics::EndOfFrame() {
    if (!visible_) return;
    if (!drawRequested_ && (onRequestOnly_ || !VisibleChanges::Pending())) return;
    if (sceneLoadedThisFrame_ && !drawRequested_) {
        // A scene loaded at the end of this frame starts next frame: drawn now it would show
        // none of itself (a black frame at start-up), so the picture on screen stays a frame.
        VisibleChanges::Mark();
        return;
    }
    drawRequested_ = false;
    DrawFrame();
    afterDraw_.Emit(*renderer_);
    Present();
}

void Graphics::SetDrawOnRequestOnly(bool on) {
    onRequestOnly_ = on;
    // A frame drawn on its own has no next frame to finish its pictures in.
    if (renderer_) renderer_->SetSteadyCopiesAtOnce(on);
}

void Graphics::SetVisible(bool visible) {
    if (visible == visible_) return;
    visible_ = visible;
    // The window system may have dropped the picture while it was hidden.
    if (visible) {
        VisibleChanges::Mark();
        if (renderer_) renderer_->InvalidateAll();
    }
}

void Graphics::Detach() {
    if (!engine_) return;
    // The engine may already be gone when the window outlives it.
    if (Engine::HasCurrent() && &Engine::Current() == engine_) {
        engine_->BeforeUpdate().Disconnect(beforeUpdateSlot_);
        engine_->EndOfFrame().Disconnect(endOfFrameSlot_);
        engine_->Scenes().ActiveSceneChanged().Disconnect(sceneLoadedSlot_);
    }
    engine_ = nullptr;
}

void Graphics::DrawFrame() {
    if (!Ok()) return;
    Renderer& r = *renderer_;
    r.BeginFrame();
    // The pictures a frame shows for the first time are read side by side on worker threads
    // while the frame is laid out, and the frame is then drawn again with all of them: the
    // first screen waits for its largest picture, not for the sum of them.
    Texture::DeferDecodes(true);
    DrawScene(r);
    Texture::DeferDecodes(false);
    if (Texture::DeferredDecodes() > 0) {
        r.DiscardFrame();
        DrawScene(r);
    }
    // What the overlays' layout settled while drawing is in this picture already.
    VisibleChanges::Clear();
    if (r.CopiesPending()) VisibleChanges::Mark();
    Texture::ReleaseUploadedPixels(r.FrameIndex());
    Texture::ReleaseUnused(r.FrameIndex());
    ++framesDrawn_;
}

void Graphics::DrawScene(Renderer& r) {
    Screen::SetSize(r.Width(), r.Height());
    const auto& all = Camera::AllCameras();
    cameras_.assign(all.begin(), all.end());
    // Insertion sort: stable, and unlike std::stable_sort it needs no buffer.
    for (std::size_t i = 1; i < cameras_.size(); ++i)
        for (std::size_t j = i; j > 0 && cameras_[j]->Depth() < cameras_[j - 1]->Depth(); --j)
            std::swap(cameras_[j], cameras_[j - 1]);
    if (cameras_.empty()) r.Clear(Color::Black());
    for (const Camera* camera : cameras_) DrawCamera(*camera);
    ScreenOverlays::DrawAll(r);
}

void Graphics::DrawCamera(const Camera& camera) {
    Renderer& r = *renderer_;
    if (camera.ClearsBackground()) r.Clear(camera.BackgroundColor());
    view_.Begin(r, camera);
    drawList_.clear();
    for (WorldRenderer* w : WorldRenderer::ActiveRenderers())
        drawList_.push_back({w->SortingLayer(), w->SortingOrder(), view_.Depth(w->SortPoint()), w->BatchTextureId(),
                             w->CreationIndex(), w});
    std::sort(drawList_.begin(), drawList_.end(), [](const DrawItem& a, const DrawItem& b) {
        if (a.layer != b.layer) return a.layer < b.layer;
        if (a.order != b.order) return a.order < b.order;
        if (a.depth != b.depth) return a.depth > b.depth;  // farther first
        if (a.texture != b.texture) return a.texture < b.texture;
        return a.creation < b.creation;
    });
    for (const DrawItem& item : drawList_) item.renderer->Draw(view_);
}

void Graphics::Present() {
    if (Ok()) renderer_->Present();
}

Image Graphics::Capture() {
    if (!Ok()) return {};
    DrawFrame();
    return renderer_->ReadPixels();
}

}  // namespace Velm
