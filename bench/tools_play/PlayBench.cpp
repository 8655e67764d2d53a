// A level played by the bot headless through the real scene, and the frames from a tap's release
// to its piece leaving the cell.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "PlayRunner.h"
#include "app/scenes/ingame/IngameScene.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/Prefs.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "game/progress/PlayerData.h"
#include "game/progress/PlayerDataHandler.h"
#include "game/rules/CellController.h"
#include "game/rules/FoodController.h"
#include "game/rules/GridManager.h"
#include "game/rules/IngameManager.h"
#include "game/rules/LevelLoader.h"
#include "game/rules/turn/TurnManager.h"

using namespace Quillmoor;

namespace {

std::string ShippedLevel(int n) { return QUILLMOOR_SOURCE_DIR "/assets/levels/Level_" + std::to_string(n) + ".json"; }

// Frames per second of simulation and wall time per turn, for a whole level won by the bot.
void BM_BotPlaysLevel(benchmark::State& state) {
    Play::PlayOptions options;
    options.level = ShippedLevel(static_cast<int>(state.range(0)));
    std::int64_t frames = 0, turns = 0;
    double playing = 0;
    bool won = true;
    for (auto _ : state) {
        const Play::PlayResult result = Play::RunPlay(options);
        frames += result.frames;
        turns += result.turns;
        playing += result.playSeconds;
        won = won && result.outcome == "win";
    }
    if (!won) state.SkipWithError("the bot did not win");
    // The scene's set-up (loading pictures and sounds) is left out of the rates.
    state.counters["frames/s"] = static_cast<double>(frames) / playing;
    state.counters["ms/turn"] = playing * 1000.0 / static_cast<double>(turns);
    state.counters["frames/level"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
    state.counters["turns/level"] = static_cast<double>(turns) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_BotPlaysLevel)->Arg(1)->Arg(6)->Arg(12)->Unit(benchmark::kMillisecond);

// The shipped levels, numbered from 1 without a gap.
int ShippedLevelCount() {
    int n = 0;
    while (std::filesystem::exists(ShippedLevel(n + 1))) ++n;
    return n;
}

// The first N shipped levels (0: all of them) played one after another by the bot, as a run over
// the whole collection does: the time for all of them, and each level's set-up (reading the level,
// the player record, building the scene until play starts) apart from its play.
void BM_BotPlaysShippedLevels(benchmark::State& state) {
    const int count = state.range(0) > 0 ? static_cast<int>(state.range(0)) : ShippedLevelCount();
    double setup = 0, playing = 0, slowestSetup = 0;
    int lost = 0;
    for (auto _ : state) {
        for (int n = 1; n <= count; ++n) {
            Play::PlayOptions options;
            options.level = ShippedLevel(n);
            const Play::PlayResult result = Play::RunPlay(options);
            setup += result.setupSeconds;
            playing += result.playSeconds;
            slowestSetup = std::max(slowestSetup, result.setupSeconds);
            if (result.outcome != "win") ++lost;
        }
    }
    if (count == 0) state.SkipWithError("no shipped level found");
    const double plays = static_cast<double>(state.iterations()) * count;
    state.counters["levels"] = count;
    state.counters["lost/run"] = lost / static_cast<double>(state.iterations());
    state.counters["setup ms/level"] = setup * 1000.0 / plays;
    state.counters["slowest setup ms"] = slowestSetup * 1000.0;
    state.counters["play ms/level"] = playing * 1000.0 / plays;
}
BENCHMARK(BM_BotPlaysShippedLevels)->Arg(12)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

// Frames between the frame on which a tap's release is applied and the frame on which its piece
// has left the cell (0: the same frame), and the cost of that frame.
void BM_TapToPieceLeavingItsCell(benchmark::State& state) {
    const std::filesystem::path data = std::filesystem::temp_directory_path() / "quillmoor-bench-tap";
    std::filesystem::create_directories(data);
    Velm::Prefs::Open(data / "preferences.db");
    PlayerDataHandler::ResetCache();
    PlayerData fresh;
    PlayerDataHandler::SaveData(fresh, true, false);
    PlayerDataHandler::UpdateWatchedTutorial();

    std::int64_t framesToLeave = 0, taps = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Velm::Engine engine(1);
        Velm::Screen::SetSize(540, 960);
        Velm::InputSystem::SetScreenSize(540, 960);
        IngameSceneSettings settings;
        settings.testLevelData = LevelLoader::LoadFile(ShippedLevel(1)).level;
        RegisterIngameScene(engine.Scenes(), settings);
        engine.Scenes().LoadScene(INGAME_SCENE);
        engine.Step(1.0 / 60.0);
        IngameManager* session = IngameManager::Instance;
        TurnManager* turn = session->gameObject().GetComponent<TurnManager>();
        engine.RunUntil([&] { return session->IngameState == IngameState::Ingame_Playing && !session->stopControl; }, 120);
        CellController* cell = session->gridManager->GetCell(2, 5);
        const FoodController* piece = cell->currentFood;
        const Velm::Vector3 screen = Velm::Camera::Main()->WorldToScreenPoint(cell->transform().Position());
        Velm::InputSystem::Get().Scripted().Tap(screen.XY());
        engine.Step(1.0 / 60.0);  // the press
        state.ResumeTiming();
        engine.Step(1.0 / 60.0);  // the release
        state.PauseTiming();
        std::int64_t extra = 0;
        while (cell->currentFood == piece && extra < 60) {
            engine.Step(1.0 / 60.0);
            ++extra;
        }
        if (turn->TurnsStarted() == 1 && cell->currentFood != piece) {
            framesToLeave += extra;
            ++taps;
        }
        engine.Scenes().UnloadAll();
        state.ResumeTiming();
    }
    Velm::Prefs::Close();
    std::filesystem::remove_all(data);
    state.counters["frames to leave"] = taps ? static_cast<double>(framesToLeave) / static_cast<double>(taps) : -1;
}
BENCHMARK(BM_TapToPieceLeavingItsCell)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
