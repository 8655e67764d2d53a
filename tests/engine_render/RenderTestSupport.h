#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <vector>

#include "support/TempFolder.h"
#include "support/VirtualScreen.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/render/Image.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"

namespace Velm::Testing {

// A headless 540 x 960 window with an orthographic camera of size 5 at z = -10 over a black
// background: 96 screen pixels per world unit, world origin at the screen centre.
struct RenderFixture : ::testing::Test {
    Engine engine;
    Graphics graphics{GraphicsOptions{.headless = true}};
    Camera* camera = nullptr;

    void SetUp() override {
        ASSERT_TRUE(graphics.Ok()) << graphics.Error();
        GameObject& cam = GameObject::Create("Main Camera");
        cam.transform().SetPosition({0, 0, -10});
        camera = &cam.AddComponent<Camera>();
        camera->SetBackgroundColor(Color::Black());
    }

    Color32 PixelAtWorld(const Image& image, Vector3 world) const {
        const Vector3 s = camera->WorldToScreenPoint(world);
        return image.AtScreenPoint(static_cast<int>(s.x), static_cast<int>(s.y));
    }
};

// A virtual X server that the windows of a test open on (SDL's X11 driver pointed at it), for the
// window's GPU path; check Xvfb is on the path first.
struct VirtualDisplay {
    VelmTest::TempFolder folder;
    VelmTest::VirtualScreen screen{folder.Path()};
    VirtualDisplay() {
        if (!Ok()) return;
        setenv("DISPLAY", screen.Display().c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
    }
    bool Ok() const { return !screen.Display().empty(); }
};

inline std::shared_ptr<Sprite> SolidSprite(int w, int h, Color32 c, float ppu = 100) {
    std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 4);
    for (std::size_t i = 0; i < px.size(); i += 4) {
        px[i] = c.r;
        px[i + 1] = c.g;
        px[i + 2] = c.b;
        px[i + 3] = c.a;
    }
    return Sprite::Create(Texture::FromPixels(w, h, px.data()), {}, ppu);
}

constexpr Color32 Red{255, 0, 0, 255};
constexpr Color32 Green{0, 255, 0, 255};
constexpr Color32 Blue{0, 0, 255, 255};
constexpr Color32 White{255, 255, 255, 255};
constexpr Color32 Black{0, 0, 0, 255};

inline bool Near(Color32 a, Color32 b, int tolerance = 3) {
    auto close = [tolerance](int x, int y) { return x - y <= tolerance && y - x <= tolerance; };
    return close(a.r, b.r) && close(a.g, b.g) && close(a.b, b.b);
}

}  // namespace Velm::Testing

namespace Velm {
inline std::ostream& operator<<(std::ostream& os, const Color32& c) {
    return os << "(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ", " << int(c.a) << ")";
}
}  // namespace Velm
