// Pictures read from files: reading and shrinking a background, or reading its copy made at the
// window's size; the first frame of a screen's pictures (read one after another on the main
// thread, or side by side while the frame is laid out); and the bytes a screen's pictures hold on
// the renderer against their files' full size.
#include <benchmark/benchmark.h>

#include <SDL2/SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/render/PictureDecoder.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture.h"

namespace {

using namespace Velm;

const std::string kRoot = QUILLMOOR_RESOURCE_ROOT_DIR;

// The first screen's pictures, each drawn at half its size as a 540 x 960 window draws them.
const char* const kHomePictures[] = {"Backgrounds/Home", "Title/Title",       "UI/ButtonGreen",  "UI/ButtonYellow",
                                     "UI/ButtonBlue",    "UI/Gift",           "UI/Settings",     "UI/Shop",
                                     "UI/Coin",          "Customers/Look1/Idle_0", "Customers/Look2/Idle_0", "UI/Panel"};

void BM_ReadAndShrinkBackground(benchmark::State& state) {
    const std::string file = kRoot + "/Backgrounds/Home.png";
    for (auto _ : state) {
        std::string error;
        SDL_Surface* whole = PictureDecoder::Read(file, 1080, 1920, error);
        SDL_Surface* held = whole ? PictureDecoder::Shrink(whole, 540, 960) : nullptr;
        if (!held) state.SkipWithError(error.c_str());
        SDL_FreeSurface(held);
        SDL_FreeSurface(whole);
    }
}
BENCHMARK(BM_ReadAndShrinkBackground)->Unit(benchmark::kMillisecond);

// The same pixels from the copy the build made at the window's size: what the game reads instead.
void BM_ReadBackgroundsSizedCopy(benchmark::State& state) {
    const std::string file = kRoot + "/Backgrounds/Home.png";
    for (auto _ : state) {
        SDL_Surface* held = PictureDecoder::ReadSizedCopy(file, 1080, 1920, 540, 960);
        if (!held) state.SkipWithError("no sized copy of Home.png (the build makes it)");
        SDL_FreeSurface(held);
    }
}
BENCHMARK(BM_ReadBackgroundsSizedCopy)->Unit(benchmark::kMillisecond);

struct Screen {
    Engine engine;
    Graphics graphics{GraphicsOptions{.headless = true}};
    std::vector<std::shared_ptr<Sprite>> sprites;
    std::vector<GameObject*> objects;
    Screen() {
        GameObject& cam = GameObject::Create("Camera");
        cam.transform().SetPosition({0, 0, -10});
        cam.AddComponent<Camera>().SetBackgroundColor(Color::Black());
    }
    // The pictures loaded afresh, each drawn at half its size (the camera shows 96 pixels a unit).
    void Load() {
        for (GameObject* o : objects) GameObject::DestroyImmediate(o);
        objects.clear();
        sprites.clear();
        for (const char* name : kHomePictures) {
            auto sprite = Sprite::Create(Texture::Load(kRoot + "/" + name + ".png"), {}, 192);
            GameObject& o = GameObject::Create("picture");
            o.AddComponent<SpriteRenderer>().SetSprite(sprite);
            objects.push_back(&o);
            sprites.push_back(std::move(sprite));
        }
    }
};

// Arg 0: every picture read on the main thread before the frame; 1: the frame reads them side by
// side on worker threads.
void BM_FirstFrameOfTheHomeScreensPictures(benchmark::State& state) {
    Log::SetStderrLevel(LogLevel::Error);
    Screen screen;
    for (auto _ : state) {
        state.PauseTiming();
        screen.Load();
        state.ResumeTiming();
        if (state.range(0) == 0)
            for (const auto& s : screen.sprites) benchmark::DoNotOptimize(s->GetTexture().Surface());
        screen.graphics.Capture();
    }
    state.counters["pictures"] = static_cast<double>(std::size(kHomePictures));
}
BENCHMARK(BM_FirstFrameOfTheHomeScreensPictures)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// What the screen's pictures hold on the renderer once drawn, against their files' full size.
void BM_HomeScreenPicturesHeld(benchmark::State& state) {
    Log::SetStderrLevel(LogLevel::Error);
    Screen screen;
    for (auto _ : state) {
        state.PauseTiming();
        screen.Load();
        state.ResumeTiming();
        screen.graphics.Capture();
    }
    double full = 0;
    for (const auto& s : screen.sprites) full += 4.0 * s->GetTexture().Width() * s->GetTexture().Height();
    state.counters["held_MB"] = static_cast<double>(Texture::BytesOnRenderer()) / 1e6;
    state.counters["full_size_MB"] = full / 1e6;
}
BENCHMARK(BM_HomeScreenPicturesHeld)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
