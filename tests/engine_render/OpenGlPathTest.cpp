// The window's GPU path (SDL's OpenGL renderer) draws what the software renderer draws: checked
// on Mesa's software rasteriser under a virtual X server, as this machine has no GPU.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <string>

#include "support/VirtualScreen.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextMesh.h"
#include "RenderTestSupport.h"

using namespace Velm;
using namespace Velm::Testing;

namespace {

// A frame of turned, stretched, tinted and overlapping pictures and a text, drawn by a window.
struct Drawn {
    std::string renderer;
    Image frame;
};

Drawn DrawScene(bool openGl) {
    Engine engine;
    Graphics graphics{GraphicsOptions{.resizable = false, .openGl = openGl}};
    if (!graphics.Ok()) return {};
    GameObject& cam = GameObject::Create("Camera");
    cam.transform().SetPosition({0, 0, -10});
    cam.AddComponent<Camera>().SetBackgroundColor({0.1f, 0.2f, 0.3f, 1});
    const Color32 colours[] = {Red, Green, Blue, White};
    for (int i = 0; i < 8; ++i) {
        GameObject& o = GameObject::Create("piece");
        o.transform().SetPosition({-2.0f + i * 0.6f, -1.5f + (i % 3), 0});
        o.transform().SetLocalEulerAngles({0, 0, i * 17.0f});
        o.transform().SetLocalScale({1 + i * 0.2f, 1, 1});
        auto& r = o.AddComponent<SpriteRenderer>();
        r.SetSprite(SolidSprite(64, 64, colours[i % 4], 64));
        if (i % 2) r.SetColor({1, 1, 1, 0.6f});
    }
    GameObject& label = GameObject::Create("label");
    label.transform().SetPosition({0, 3, 0});
    label.AddComponent<TextMesh>().SetText("Level 12");
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(graphics.GetRenderer().Native(), &info);
    return {info.name, graphics.Capture()};
}

TEST(OpenGlPath, DrawsWhatTheSoftwareRendererDraws) {
    if (!VelmTest::OnPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    const VirtualDisplay display;
    ASSERT_TRUE(display.Ok());

    const Drawn gl = DrawScene(true);
    const Drawn software = DrawScene(false);
    ASSERT_EQ(gl.renderer, "opengl");
    ASSERT_EQ(software.renderer, "software");
    ASSERT_EQ(gl.frame.Width(), software.frame.Width());
    ASSERT_EQ(gl.frame.Height(), software.frame.Height());
    // Edges of turned pictures and text are sampled differently; the picture is the same.
    long apart = 0, colourful = 0;
    for (int y = 0; y < gl.frame.Height(); ++y)
        for (int x = 0; x < gl.frame.Width(); ++x) {
            const Color32 a = gl.frame.GetPixel(x, y), b = software.frame.GetPixel(x, y);
            if (!Near(a, b, 24)) ++apart;
            if (!Near(b, Color32{26, 51, 77, 255}, 8)) ++colourful;
        }
    const long pixels = static_cast<long>(gl.frame.Width()) * gl.frame.Height();
    EXPECT_GT(colourful, pixels / 20) << "the scene drew";
    EXPECT_LT(apart, pixels / 100) << apart << " of " << pixels << " pixels differ";
}

}  // namespace
