/*
 * Times single physics queries against a still scene of 60 colliders: 2D circle overlaps on and
 * around the board, the same far away from it, and a 3D ray. Each benchmark fills its own engine
 * before the timed loop starts and steps no frame, so building the scene stays out of the figures.
 */
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/SphereCollider.h"

using namespace Velm;

namespace {

// A board of 10 x 6 cells, each a box with a circle-shaped piece on it, under a scaled parent.
void BuildBoard(bool boxes) {
    GameObject& board = GameObject::Create("board");
    board.transform().SetLocalScale(0.9f);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 10; ++x) {
            // Positions are local to the scaled board: cells stand 0.9 apart in the world, and a
            // box of side 0.9 shrinks to 0.81.
            GameObject& cell = GameObject::Create("cell", &board.transform());
            cell.transform().SetLocalPosition({static_cast<float>(x), static_cast<float>(y), 0});
            if (boxes)
                cell.AddComponent<BoxCollider2D>().SetSize({0.9f, 0.9f});
            else
                cell.AddComponent<CircleCollider2D>().SetRadius(0.45f);
        }
}

void BM_OverlapCircle60(benchmark::State& state) {
    Engine engine;
    BuildBoard(state.range(0) != 0);
    // Taps over the whole board, a few of them between cells or off it.
    std::vector<Vector2> taps;
    // Multiplying by 37 and 53 scatters the taps in a fixed order: tap 1 lands at (3.015, 5.0).
    for (int i = 0; i < 64; ++i) taps.push_back({(i * 37 % 100) * 0.095f - 0.5f, (i * 53 % 60) * 0.1f - 0.3f});
    std::size_t i = 0;
    for (auto _ : state) {
        // The mask wraps the index because there are 64 taps, a power of two.
        benchmark::DoNotOptimize(Physics2D::OverlapCircle(taps[i++ & 63], 0.25f));
    }
    state.SetLabel(state.range(0) ? "boxes" : "circles");
}
BENCHMARK(BM_OverlapCircle60)->Arg(0)->Arg(1);

void BM_OverlapCircleMiss60(benchmark::State& state) {
    Engine engine;
    BuildBoard(true);
    for (auto _ : state) benchmark::DoNotOptimize(Physics2D::OverlapCircle({-50, -50}, 0.25f));
}
BENCHMARK(BM_OverlapCircleMiss60);

void BM_Raycast60Spheres(benchmark::State& state) {
    Engine engine;
    for (int i = 0; i < 60; ++i) {
        GameObject& stop = GameObject::Create("stop");
        stop.transform().SetLocalPosition({static_cast<float>(i % 3), 0, static_cast<float>(i)});
        stop.AddComponent<SphereCollider>().SetRadius(0.5f);
    }
    // The ray crosses y = 0 at x = 1, z = 21, about one unit from the nearest centres, so it
    // passes between the spheres of radius 0.5.
    const Ray ray{{1, 10, 20}, Vector3{0, -1, 0.1f}.Normalized()};
    for (auto _ : state) benchmark::DoNotOptimize(Physics::Raycast(ray, 1000));
}
BENCHMARK(BM_Raycast60Spheres);

}  // namespace

BENCHMARK_MAIN();
