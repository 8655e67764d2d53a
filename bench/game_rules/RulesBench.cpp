// Cost of setting up a level's board and of a whole level played headless with its hazards.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>

#include "app/scenes/ingame/IngameScene.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "game/rules/CellController.h"
#include "game/rules/FoodController.h"
#include "game/rules/FoodSlotController.h"
#include "game/rules/GridManager.h"
#include "game/rules/IngameManager.h"
#include "game/rules/LevelData.h"
#include "game/rules/SlotManager.h"
#include "tests/support/PlayPiece.h"

using namespace Quillmoor;

namespace {

constexpr double kFrame = 1.0 / 60.0;

// A level with every hazard: a 6 x 12 layout of five foods with frozen, decaying, bomb and rainbow
// pieces spread through it, the same on every run.
std::shared_ptr<LevelData> HazardLevel() {
    constexpr FoodType foods[] = {FoodType::Pizza, FoodType::Sushi, FoodType::Taco, FoodType::Croissant, FoodType::HotDog};
    auto level = std::make_shared<LevelData>();
    level->name = "Level_1";
    level->totalLevelTime = 240;
    GridData& g = level->gridData;
    g.InitializeGrid(6, 12);
    for (int i = 0; i < 72; ++i) {
        const int x = i % 6, y = i / 6;
        g.SetFood(x, y, foods[(i * 7 + i / 5) % 5]);
        switch (i % 9) {
            case 1: g.SetState(x, y, FoodState::Frozen); break;
            case 3:
                g.SetState(x, y, FoodState::Decay);
                g.SetDecayCount(x, y, 4 + i % 5);
                break;
            case 5:
                g.SetState(x, y, FoodState::Bomb);
                g.SetBombTime(x, y, 20.0f + static_cast<float>(i % 4) * 10.0f);
                break;
            case 7: g.SetState(x, y, FoodState::Rainbow); break;
            default: break;
        }
    }
    return level;
}

void LoadScene(Velm::Engine& engine, const std::shared_ptr<LevelData>& level) {
    IngameSceneSettings settings;
    settings.testLevelData = level;
    RegisterIngameScene(engine.Scenes(), settings);
    engine.Scenes().LoadScene(INGAME_SCENE);
    engine.Step(kFrame);  // the scene is built at the end of this frame
    engine.Step(kFrame);  // the session starts: cells, border, queue and the first three rows
}

// From a fresh scene to the board with its first three rows.
void BM_BuildBoardAndFirstRows(benchmark::State& state) {
    Velm::Engine engine;
    const auto level = HazardLevel();
    LoadScene(engine, level);  // pictures are cached from here on, as in a run of the game
    for (auto _ : state) {
        LoadScene(engine, level);
        benchmark::DoNotOptimize(IngameManager::Instance->gridManager->foodQueue.size());
    }
}
BENCHMARK(BM_BuildBoardAndFirstRows)->Unit(benchmark::kMicrosecond);

// Takes a piece now and then the way a tap does, so that counters run down, rotten pieces and
// bombs are resolved, triples clear and the board rises.
struct Picker : Velm::Component {
    int taps = 0;
    bool busy = false;

    FoodController* Choose(GridManager& grid, SlotManager& tray, int& column, int& row) {
        // A piece whose food is already in the tray first, else any piece that can be taken.
        FoodController* fallback = nullptr;
        int fx = 0, fy = 0;
        for (int x = 0; x < grid.gridWidth; ++x)
            for (int y = 0; y < GridManager::VISIBLE_ROWS; ++y) {
                CellController* cell = grid.GetCell(x, y);
                FoodController* f = cell->currentFood;
                if (!f || !f->CanBeClicked()) continue;
                for (auto* slot : tray.slots)
                    if (slot->currentFood && slot->currentFood->foodType == f->foodType && !f->IsRainbow()) {
                        column = x;
                        row = y;
                        return f;
                    }
                if (!fallback) {
                    fallback = f;
                    fx = x;
                    fy = y;
                }
            }
        column = fx;
        row = fy;
        return fallback;
    }

    // The board rises after every sixth tap.
    Velm::Sequence CRTake(GridManager* grid, SlotManager* tray, int x, int y) {
        busy = true;
        co_await VelmTest::PlayPiece(grid, tray, x, y, ++taps % 6 == 0);
        busy = false;
    }

    void Update() override {
        IngameManager* session = IngameManager::Instance;
        if (busy || !session || Velm::Time::FrameCount() % 30 != 0) return;
        GridManager& grid = *session->gridManager;
        SlotManager& tray = *session->slotManager;
        if (tray.IsFull() || grid.IsResolvingHazards()) return;
        int x = 0, y = 0;
        if (Choose(grid, tray, x, y)) StartSequence(CRTake(&grid, &tray, x, y));
    }
};

// Three minutes of game time at 60 frames per second on the hazard level, with a piece taken
// every half second while the tray has room.
void BM_HeadlessLevelThreeMinutes(benchmark::State& state) {
    const auto level = HazardLevel();
    constexpr int frames = 3 * 60 * 60;
    double seconds = 0;
    int taps = 0;
    Velm::Engine engine;
    for (auto _ : state) {
        state.PauseTiming();
        LoadScene(engine, level);
        auto& picker = Velm::GameObject::Create("Picker").AddComponent<Picker>();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        engine.RunFrames(frames, kFrame);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        taps = picker.taps;
    }
    state.counters["us_per_frame"] = seconds * 1e6 / (static_cast<double>(frames) * static_cast<double>(state.iterations()));
    state.counters["taps"] = taps;
}
BENCHMARK(BM_HeadlessLevelThreeMinutes)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
