// A line of text that changes, drawn headless (software renderer): a canvas redrawn in place
// against a picture made afresh for each content. Each frame redraws the line and draws it
// plainly, tinted, stretched and turned; allocs_per_frame counts every heap allocation of the
// frame (malloc included: SDL's too).
#include <benchmark/benchmark.h>

#include <SDL2/SDL.h>

#include <cstring>
#include <vector>

#include "support/AllocationCounter.h"
#include "engine/core/Log.h"
#include "engine/render/Graphics.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"

using namespace Velm;

namespace {

constexpr int kCapacityWidth = 256, kCapacityHeight = 48;

struct Line {
    int width, height;
    std::vector<std::uint32_t> pixels;
};

// Soft-edged glyph-like blobs, as a rasterised line looks.
Line MakeLine(int width, int height, std::uint32_t seed) {
    Line line{width, height, std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height)};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int u = (x + static_cast<int>(seed) * 7) % 16, v = y % 24;
            const int d = (u - 8) * (u - 8) + (v - 12) * (v - 12);
            const std::uint32_t a = d < 36 ? 255u : d < 64 ? static_cast<std::uint32_t>(255 - (d - 36) * 9) : 0u;
            line.pixels[static_cast<std::size_t>(y) * width + x] = a << 24 | 0xffffffu;
        }
    return line;
}

const Color kTint{1.0f, 0.85f, 0.3f, 1.0f};

void DrawLine(Renderer& r, Texture& t, int width, int height) {
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    const Rect source{0, 0, w, h};
    r.Clear(Color::Black());
    r.DrawTexture(t, source, {20, 900, w, h}, Color::White());
    r.DrawTexture(t, source, {20, 800, w, h}, kTint);
    r.DrawTexture(t, source, {20, 650, w * 1.25f, h * 1.25f}, Color::White());
    r.DrawTextureRotated(t, source, {60, 400, w, h}, 15, Color::White());
}

// range(0): 0 the same size every frame, 1 two sizes in turn (a clock's digits of other widths).
void BM_CanvasRedrawAndDraw(benchmark::State& state) {
    Log::SetStderrLevel(LogLevel::Error);
    Graphics graphics{GraphicsOptions{.headless = true}};
    Renderer& r = graphics.GetRenderer();
    const Line lines[2] = {MakeLine(180, 40, 1), MakeLine(state.range(0) ? 150 : 180, state.range(0) ? 36 : 40, 2)};
    auto canvas = Texture::Canvas(kCapacityWidth, kCapacityHeight);
    int frame = 0;
    const auto step = [&] {
        const Line& line = lines[frame++ % 2];
        canvas->Redraw(line.pixels.data(), line.width, line.width, line.height);
        r.BeginFrame();
        DrawLine(r, *canvas, line.width, line.height);
        r.Present();
    };
    for (int i = 0; i < 6; ++i) step();  // the textures and copies made
    const long allocations = BenchSupport::HeapAllocations();
    for (auto _ : state) step();
    state.counters["allocs_per_frame"] =
        static_cast<double>(BenchSupport::HeapAllocations() - allocations) / static_cast<double>(state.iterations());
    state.counters["bytes_on_renderer"] = static_cast<double>(Texture::BytesOnRenderer());
}
BENCHMARK(BM_CanvasRedrawAndDraw)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The same frames with a picture made afresh for each content, as a changing text did before.
void BM_FreshPictureAndDraw(benchmark::State& state) {
    Log::SetStderrLevel(LogLevel::Error);
    Graphics graphics{GraphicsOptions{.headless = true}};
    Renderer& r = graphics.GetRenderer();
    const Line lines[2] = {MakeLine(180, 40, 1), MakeLine(state.range(0) ? 150 : 180, state.range(0) ? 36 : 40, 2)};
    int frame = 0;
    const auto step = [&] {
        const Line& line = lines[frame++ % 2];
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, line.width, line.height, 32, SDL_PIXELFORMAT_ARGB8888);
        for (int y = 0; y < line.height; ++y)
            std::memcpy(static_cast<std::uint8_t*>(surface->pixels) + y * surface->pitch,
                        line.pixels.data() + static_cast<std::size_t>(y) * line.width, static_cast<std::size_t>(line.width) * 4);
        auto picture = Texture::FromSurface(surface);
        r.BeginFrame();
        DrawLine(r, *picture, line.width, line.height);
        r.Present();
    };
    for (int i = 0; i < 6; ++i) step();
    const long allocations = BenchSupport::HeapAllocations();
    for (auto _ : state) step();
    state.counters["allocs_per_frame"] =
        static_cast<double>(BenchSupport::HeapAllocations() - allocations) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FreshPictureAndDraw)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
