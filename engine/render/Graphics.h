#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Signal.h"
#include "engine/render/Image.h"
#include "engine/render/RenderView.h"

struct SDL_Renderer;
struct SDL_Window;

namespace Velm {

class Camera;
class Engine;
class Renderer;
class WorldRenderer;

struct GraphicsOptions {
    // On SDL's offscreen video driver with the software renderer drawing into a plain surface
    // (no GL): no window appears, and the frames are the ones the software renderer would show
    // in a window.
    bool headless = false;
    int width = 540;
    int height = 960;
    std::string title = "Quillmoor";
    bool resizable = true;
    // Use the software renderer even when an accelerated one exists. Without it the window uses
    // hardware OpenGL when there is a GPU, and SDL's software renderer where OpenGL would be a
    // software rasteriser.
    bool software = false;
    // Use SDL's OpenGL renderer even where OpenGL is only Mesa's software rasteriser, to check
    // what the GPU path draws on a machine without a GPU (slower than the software renderer).
    bool openGl = false;
};

// The window and its renderer, and the drawing of a frame: every active camera in depth order
// clears to its background and draws the world renderers sorted by layer and order, then the
// screen overlays draw in their order. One exists at a time.
class Graphics {
public:
    explicit Graphics(GraphicsOptions options = {});
    ~Graphics();
    Graphics(const Graphics&) = delete;
    Graphics& operator=(const Graphics&) = delete;

    static Graphics* Current();

    // False when the window or renderer could not be created (Error says why).
    bool Ok() const { return renderer_ != nullptr; }
    const std::string& Error() const { return error_; }
    bool Headless() const { return options_.headless; }
    Renderer& GetRenderer() const { return *renderer_; }
    SDL_Window* Window() const { return window_; }

    // Draws and presents at the end of the engine's frames that need it: a frame in which
    // something visible changed (see VisibleChanges), or one asked for with RequestDraw. Frames
    // without either are not drawn again; the window keeps showing the last picture.
    void Attach(Engine& engine);
    void Detach();
    // Nothing is drawn while the window is minimised or unfocused; becoming visible again draws.
    void SetVisible(bool visible);
    bool Visible() const { return visible_; }
    // Headless runs draw only the frames someone looks at: with this on, a visible change alone
    // does not draw; RequestDraw does.
    void SetDrawOnRequestOnly(bool on);
    bool DrawOnRequestOnly() const { return onRequestOnly_; }
    // The frame now running (or, between frames, the next one) is drawn at its end even when
    // nothing changed and even headless; AfterDraw then sees it. For screenshots.
    void RequestDraw() { drawRequested_ = true; }
    // Whether a scene loaded at the end of this frame (the frame then draws nothing: the scene
    // starts, and shows itself, on the next).
    bool SceneLoadedThisFrame() const { return sceneLoadedThisFrame_; }
    bool DrawRequested() const { return drawRequested_; }

    void DrawFrame();
    void Present();
    // Draws the current state of the world into a picture without presenting it.
    Image Capture();
    // Raised after a frame is drawn and before it is presented (screenshots read it here).
    Signal<Renderer&>& AfterDraw() { return afterDraw_; }
    // Number of frames drawn so far.
    std::int64_t FramesDrawn() const { return framesDrawn_; }

    // Whether a GL_RENDERER string names one of Mesa's software rasterisers, which draw slower
    // than SDL's own software renderer.
    static bool IsSoftwareRasterizer(std::string_view glRenderer);

private:
    struct DrawItem {
        int layer;
        int order;
        float depth;
        std::uint32_t texture;
        std::uint64_t creation;
        WorldRenderer* renderer;
    };
    // Every camera's view and the overlays, into the frame begun.
    void DrawScene(Renderer& r);
    void DrawCamera(const Camera& camera);
    SDL_Renderer* CreateRenderer();
    void EndOfFrame();

    GraphicsOptions options_;
    std::string error_;
    SDL_Window* window_ = nullptr;
    std::unique_ptr<Renderer> renderer_;
    RenderView view_;
    std::vector<DrawItem> drawList_;
    std::vector<Camera*> cameras_;
    Signal<Renderer&> afterDraw_;
    Engine* engine_ = nullptr;
    int beforeUpdateSlot_ = 0;
    int endOfFrameSlot_ = 0;
    int sceneLoadedSlot_ = 0;
    bool sceneLoadedThisFrame_ = false;
    bool visible_ = true;
    bool onRequestOnly_ = false;
    bool drawRequested_ = false;
    bool videoInitialised_ = false;
    std::int64_t framesDrawn_ = 0;
};

}  // namespace Velm
