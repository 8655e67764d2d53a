// Frame cost of the renderer headless at 540 x 960 (offscreen driver, software renderer), and
// allocations per steady frame: operator new (engine code) and malloc (everything, SDL included).
// The counting operator new pairs malloc with free on purpose.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/RandomGenerator.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/ScreenOverlays.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextMesh.h"
#include "engine/render/TextRenderer.h"
#include "engine/render/Texture.h"

namespace {
// Process-wide totals that only grow, so a benchmark takes a value before its loop and subtracts
// it afterwards. One operator new raises both counts, because it gets its memory through malloc:
// "malloc/frame" therefore includes what "new/frame" shows. Relaxed order is enough, since no
// other data is published through them.
std::atomic<long> news{0};
std::atomic<long> mallocs{0};
}  // namespace

extern "C" {
// glibc's own entry points. The replacements below have to forward to these names: a call to plain
// malloc from inside them would come back to itself and never end.
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void __libc_free(void*);
void* malloc(std::size_t n) {
    mallocs.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(n);
}
void* calloc(std::size_t n, std::size_t s) {
    mallocs.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(n, s);
}
void* realloc(void* p, std::size_t n) {
    // Every call counts as one, whether the block grows, shrinks or stays where it is.
    mallocs.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(p, n);
}
// Blocks come from glibc's allocator, so they must go back to it. Frees are not counted.
void free(void* p) { __libc_free(p); }
}

void* operator new(std::size_t size) {
    news.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would look like a failure here, while operator new must
    // return a real pointer even for size 0; hence at least one byte is asked for.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

using namespace Velm;

namespace {

constexpr double kFrame = 1.0 / 60.0;

// Makes a square RGBA picture with an opaque disc in it. The last argument scales pixels per unit
// with the size, so every disc is 1.28 units wide whatever its resolution: 128 / 1.28 = 100 pixels
// per unit, 64 / 1.28 = 50. The alpha of c is not used.
std::shared_ptr<Sprite> Disc(int size, Color c) {
    std::vector<std::uint8_t> px(static_cast<std::size_t>(size) * size * 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Pixel centres mapped to -1..1: for size 128, x = 0 gives -0.992 and x = 127 gives
            // 0.992. The 0.9 below is a squared radius, so the disc reaches about 0.95 of the half
            // width.
            const float dx = (x + 0.5f) / size * 2 - 1, dy = (y + 0.5f) / size * 2 - 1;
            const bool in = dx * dx + dy * dy < 0.9f;
            std::uint8_t* p = &px[(static_cast<std::size_t>(y) * size + x) * 4];
            // The colour is written outside the disc too, where alpha is 0, so that filtering at
            // the edge when the picture is scaled does not mix in another colour.
            p[0] = static_cast<std::uint8_t>(c.r * 255);
            p[1] = static_cast<std::uint8_t>(c.g * 255);
            p[2] = static_cast<std::uint8_t>(c.b * 255);
            p[3] = in ? 255 : 0;
        }
    return Sprite::Create(Texture::FromPixels(size, size, px.data()), {}, static_cast<float>(size) / 1.28f);
}

// Moves its object at a constant velocity inside a box of 5 by 9 units either side of the origin,
// so that sprites keep changing place however long a benchmark runs.
struct Mover : Component {
    Vector2 velocity;
    float spin = 0;
    void Update() override {
        const float dt = Time::DeltaTime();
        Vector3 p = transform().LocalPosition();
        p.x += velocity.x * dt;
        p.y += velocity.y * dt;
        // The position is not clamped, only the direction turned. With equal time steps the next
        // frame undoes the overshoot: at speed 2, 5.01 becomes about 4.98. Unequal steps could
        // leave the object outside and turn it again.
        if (std::fabs(p.x) > 5) velocity.x = -velocity.x;
        if (std::fabs(p.y) > 9) velocity.y = -velocity.y;
        transform().SetLocalPosition(p);
        // An object without spin never has its rotation written. A spin of 90 adds 1.5 per frame
        // at 60 frames per second.
        if (spin != 0) transform().SetLocalEulerAngles({0, 0, transform().LocalEulerAngles().z + spin * dt});
    }
};

// The world of the demo at 50 pixels per unit: sprites 1.28 units (64 px) wide.
struct Scene {
    Engine engine{7};
    Graphics graphics{GraphicsOptions{.headless = true}};
    std::vector<std::unique_ptr<TextRenderer>> texts;
    std::shared_ptr<Sprite> panel;
    // 0 means that no overlay was added, which the destructor relies on.
    int overlay = 0;

    Scene() {
        Log::SetStderrLevel(LogLevel::Error);
        graphics.Attach(engine);
        GameObject& cam = GameObject::Create("Camera");
        cam.transform().SetPosition({0, 0, -10});
        // Half the visible height: 19.2 units over 960 pixels give the 50 pixels per unit, and so
        // 64 pixels for a disc of 1.28 units.
        cam.AddComponent<Camera>().SetOrthographicSize(9.6f);
    }
    ~Scene() {
        // The overlay's callback holds this scene's address and reads panel and texts. It is
        // removed here because the destructor's body runs before those members are destroyed.
        if (overlay) ScreenOverlays::Remove(overlay);
    }

    void AddSprites(int count, int pixels, float rotatingShare) {
        std::vector<std::shared_ptr<Sprite>> sprites;
        // Twelve colours, all within 0..1: the last has red 0.85 and green 0.24. Disc converts
        // them to bytes without clamping, so many more steps of this size would leave the range.
        for (int i = 0; i < 12; ++i) sprites.push_back(Disc(pixels, Color(0.3f + 0.05f * i, 0.9f - 0.06f * i, 0.5f, 1)));
        for (int i = 0; i < count; ++i) {
            GameObject& o = GameObject::Create("s");
            o.transform().SetPosition({Random::Range(-5.0f, 5.0f), Random::Range(-9.0f, 9.0f), 0});
            auto& r = o.AddComponent<SpriteRenderer>();
            // Neighbours in creation order get different pictures, while each picture is shared by
            // every twelfth sprite.
            r.SetSprite(sprites[static_cast<std::size_t>(i % 12)]);
            auto& m = o.AddComponent<Mover>();
            m.velocity = {Random::Range(-2.0f, 2.0f), Random::Range(-2.0f, 2.0f)};
            // The share is applied to each hundred sprites: 0.1 picks i % 100 from 0 to 9, so 30
            // of 300. A share of 0 picks none and 1 picks all.
            if (static_cast<float>(i % 100) < rotatingShare * 100) m.spin = 90;
        }
    }

    void AddParticles(int effects) {
        for (int i = 0; i < effects; ++i) {
            GameObject& o = GameObject::Create("fx");
            // Three effects stand at x = -3, 0 and 3; more would run on to the right.
            o.transform().SetPosition({-3.0f + 3.0f * i, 0, 0});
            auto& ps = o.AddComponent<ParticleSystem>();
            ParticleSettings& s = ps.Settings();
            s.looping = true;
            s.rateOverTime = 40;
            s.lifetime = {1, 1};
            s.speed = {1, 3};
            s.size = {0.2f, 0.4f};
            s.colorOverLifeEnd = {1, 1, 1, 0};
        }
    }

    // Screen-space texts and nine-sliced panels, as the user interface draws them.
    void AddOverlay(int textCount, int panelCount) {
        std::vector<std::uint8_t> px(64 * 64 * 4, 255);
        panel = Sprite::Create(Texture::FromPixels(64, 64, px.data()));
        // Borders of 16 on each side leave a middle of 32 x 32 in the 64 x 64 picture, so a 120 x
        // 80 panel has to stretch its edges and centre.
        panel->SetBorder({16, 16, 16, 16});
        TextSettings settings;
        settings.fontSize = 28;
        for (int i = 0; i < textCount; ++i) {
            texts.push_back(std::make_unique<TextRenderer>());
            texts.back()->Set("Level " + std::to_string(i + 1), settings, 0, 0);
        }
        // The callback outlives this call, so the count and the settings are captured by value;
        // texts and panel are reached through the scene, which must stay at the same address.
        overlay = ScreenOverlays::Add(0, [this, panelCount, settings](Renderer& r) {
            for (int i = 0; i < panelCount; ++i)
                r.DrawSliced(*panel, {10.0f + (i % 4) * 130, 10.0f + (i / 4) * 90, 120, 80}, {0.2f, 0.3f, 0.5f, 0.8f});
            for (std::size_t i = 0; i < texts.size(); ++i) {
                // The same value is set again each frame on purpose: building the string and
                // finding the text unchanged belong to the measured frame.
                texts[i]->Set("Level " + std::to_string(i + 1), settings, 0, 0);
                texts[i]->Draw(r, {20.0f + static_cast<float>(i % 4) * 130, 940.0f - static_cast<float>(i / 4) * 60}, 1,
                               Color::White());
            }
        });
    }
};

// Runs a prepared scene and reports costs per frame. The scene must be complete beforehand, since
// the warm-up frames are stepped before the counters are read and keep first-use work out of the
// figures.
void Measure(benchmark::State& state, Scene& scene) {
    scene.engine.RunFrames(30, kFrame);  // warm up: textures uploaded, storage grown
    const long news0 = news.load(), mallocs0 = mallocs.load();
    const std::uint64_t raster0 = TextRenderer::RasterizedLines();
    // Frames are drawn whole whether or not something changed: these measure the drawing.
    for (auto _ : state) {
        // Both requests must come before the step, and in every iteration: otherwise a scene that
        // stands still, such as the empty one, would skip its drawing.
        scene.graphics.RequestDraw();
        scene.graphics.GetRenderer().InvalidateAll();
        scene.engine.Step(kFrame);
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["new/frame"] = static_cast<double>(news.load() - news0) / frames;
    state.counters["malloc/frame"] = static_cast<double>(mallocs.load() - mallocs0) / frames;
    state.counters["rasterised/frame"] = static_cast<double>(TextRenderer::RasterizedLines() - raster0) / frames;
    // These are read once after the loop and are not divided by the number of frames, unlike the
    // rates above.
    const DrawStats& stats = scene.graphics.GetRenderer().Stats();
    state.counters["copies"] = stats.copies;
    state.counters["rotated"] = stats.rotated;
    state.counters["textures"] = stats.textureChanges;
}

// The demo-like scene: 300 moving sprites (downscaled 128 px pictures), none rotating.
void BM_Sprites300(benchmark::State& state) {
    Scene scene;
    // The argument is the picture's side in pixels. Both are shown 64 pixels wide, so 64 is drawn
    // at its own size and 128 is halved.
    scene.AddSprites(300, static_cast<int>(state.range(0)), 0);
    Measure(state, scene);
}
BENCHMARK(BM_Sprites300)->Arg(64)->Arg(128)->Unit(benchmark::kMillisecond);

// Every sprite turning: the rotated copy path.
void BM_Sprites300Rotating(benchmark::State& state) {
    Scene scene;
    scene.AddSprites(300, 128, 1.0f);
    Measure(state, scene);
}
BENCHMARK(BM_Sprites300Rotating)->Unit(benchmark::kMillisecond);

// A busy frame: 300 sprites (a tenth turning), 60 texts, 40 nine-sliced panels, 3 particle
// effects.
void BM_BusyFrame(benchmark::State& state) {
    Scene scene;
    scene.AddSprites(300, 128, 0.1f);
    scene.AddParticles(3);
    scene.AddOverlay(60, 40);
    Measure(state, scene);
}
BENCHMARK(BM_BusyFrame)->Unit(benchmark::kMillisecond);

// The parts of the busy frame on their own: an empty frame (clear and present), the 40 panels
// and 60 texts, and the 3 particle effects.
void BM_BusyFrameParts(benchmark::State& state) {
    Scene scene;
    // Argument 0 matches neither condition and leaves the scene with just its camera.
    if (state.range(0) == 1) scene.AddOverlay(60, 40);
    if (state.range(0) == 2) scene.AddParticles(3);
    Measure(state, scene);
}
BENCHMARK(BM_BusyFrameParts)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// The busy frame's scene standing still (nothing moves, no effects): frames in which nothing
// visible changed are not drawn, and cost next to nothing.
void BM_UnchangedFrame(benchmark::State& state) {
    Scene scene;
    scene.AddSprites(300, 128, 0.1f);
    scene.AddOverlay(60, 40);
    // Disabled before the first step, so no sprite has moved or turned: even those given a spin
    // still have their starting angle.
    for (Mover* m : scene.engine.FindObjectsOfType<Mover>()) m->SetEnabled(false);
    // Lets the first drawing and any late settling happen before the counts are taken. The loop
    // below then only steps and, unlike Measure, requests no drawing.
    scene.engine.RunFrames(30, kFrame);
    const std::int64_t drawn0 = scene.graphics.FramesDrawn();
    const long news0 = news.load(), mallocs0 = mallocs.load();
    for (auto _ : state) scene.engine.Step(kFrame);
    const double frames = static_cast<double>(state.iterations());
    state.counters["drawn/frame"] = static_cast<double>(scene.graphics.FramesDrawn() - drawn0) / frames;
    state.counters["new/frame"] = static_cast<double>(news.load() - news0) / frames;
    state.counters["malloc/frame"] = static_cast<double>(mallocs.load() - mallocs0) / frames;
}
BENCHMARK(BM_UnchangedFrame)->Unit(benchmark::kMicrosecond);

// Setting 60 texts to their own value every frame: the cache answers, nothing is rasterised.
void BM_TextCacheHit(benchmark::State& state) {
    Graphics graphics{GraphicsOptions{.headless = true}};
    std::vector<TextRenderer> texts(60);
    TextSettings settings;
    settings.fontSize = 28;
    std::vector<std::string> values;
    // Built before the loop so that making the strings adds nothing to "new/frame".
    for (int i = 0; i < 60; ++i) values.push_back("Score " + std::to_string(i * 37));
    Renderer& r = graphics.GetRenderer();
    // Gives each text its value once, before the raster count is read, so that the first
    // rasterising is not charged to the loop.
    for (int i = 0; i < 60; ++i) texts[static_cast<std::size_t>(i)].Set(values[static_cast<std::size_t>(i)], settings, 0, 0);
    const std::uint64_t raster0 = TextRenderer::RasterizedLines();
    const long news0 = news.load();
    for (auto _ : state) {
        // No engine or scene is involved and nothing is presented: the time is that of setting and
        // drawing texts alone.
        r.BeginFrame();
        for (int i = 0; i < 60; ++i) {
            TextRenderer& t = texts[static_cast<std::size_t>(i)];
            t.Set(values[static_cast<std::size_t>(i)], settings, 0, 0);
            t.Draw(r, {10.0f + static_cast<float>(i % 4) * 130, 950.0f - static_cast<float>(i / 4) * 60}, 1, Color::White());
        }
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["rasterised/frame"] = static_cast<double>(TextRenderer::RasterizedLines() - raster0) / n;
    state.counters["new/frame"] = static_cast<double>(news.load() - news0) / n;
}
BENCHMARK(BM_TextCacheHit)->Unit(benchmark::kMicrosecond);

// The same 60 texts with new content every frame, for comparison.
void BM_TextChanging(benchmark::State& state) {
    Graphics graphics{GraphicsOptions{.headless = true}};
    std::vector<TextRenderer> texts(60);
    TextSettings settings;
    settings.fontSize = 28;
    Renderer& r = graphics.GetRenderer();
    int frame = 0;
    std::string value;
    for (auto _ : state) {
        r.BeginFrame();
        ++frame;
        for (int i = 0; i < 60; ++i) {
            // No number comes twice, so no text can reuse an earlier line: frame 1 uses 60 to 119,
            // frame 2 uses 120 to 179. Unlike in BM_TextCacheHit, building the string is part of
            // the time.
            value = "Score " + std::to_string(frame * 60 + i);
            TextRenderer& t = texts[static_cast<std::size_t>(i)];
            t.Set(value, settings, 0, 0);
            t.Draw(r, {10.0f + static_cast<float>(i % 4) * 130, 950.0f - static_cast<float>(i / 4) * 60}, 1, Color::White());
        }
    }
}
BENCHMARK(BM_TextChanging)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
