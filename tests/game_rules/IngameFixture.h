#pragma once
// Builds the real "Ingame" scene headless around a level made in the test, steps it frame by
// frame, and reads the board and the tray back as letters.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/scenes/ingame/IngameScene.h"
#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "game/pools/PoolManager.h"
#include "game/rules/CellController.h"
#include "game/rules/FoodController.h"
#include "game/rules/FoodSlotController.h"
#include "game/rules/GridManager.h"
#include "game/rules/IngameManager.h"
#include "game/rules/LevelData.h"
#include "game/rules/SlotManager.h"
#include "support/PlayPiece.h"

namespace QuillmoorTest {

using namespace Quillmoor;

constexpr double kFrame = 1.0 / 60.0;

// Foods as letters: A = Apple, B = Banana, C = Blueberry, ... ('A' + value).
inline FoodType Food(char letter) { return static_cast<FoodType>(letter - 'A'); }
inline char Letter(const FoodController* f) {
    if (!f) return '.';
    if (f->IsRainbow()) return '*';
    if (f->foodType == FoodType::None) return '?';
    return static_cast<char>('A' + static_cast<int>(f->foodType));
}

// A layout from rows of letters, the first string being the layout's top row; '.' is an empty
// cell. States, decay counts and bomb times are set afterwards with Cell().
struct Layout {
    LevelData level;
    explicit Layout(const std::vector<std::string>& rowsTopFirst) {
        const int h = static_cast<int>(rowsTopFirst.size());
        const int w = static_cast<int>(rowsTopFirst.front().size());
        level.gridData.InitializeGrid(w, h);
        for (int r = 0; r < h; ++r)
            for (int x = 0; x < w; ++x) {
                const char c = rowsTopFirst[static_cast<std::size_t>(r)][static_cast<std::size_t>(x)];
                if (c != '.') level.gridData.SetFood(x, h - 1 - r, Food(c));
            }
        level.name = "Level_1";
    }
    // Layout cell by its row counted from the top, as written.
    Layout& State(int x, int rowFromTop, FoodState s, int decay = 0, float bomb = 0) {
        const int y = level.gridData.gridHeight - 1 - rowFromTop;
        level.gridData.SetState(x, y, s);
        level.gridData.SetDecayCount(x, y, decay);
        level.gridData.SetBombTime(x, y, bomb);
        return *this;
    }
    std::shared_ptr<LevelData> Make() const { return std::make_shared<LevelData>(level); }
};

// Owns the sequences that tests run.
struct Driver : Velm::Component {};

class IngameFixture : public ::testing::Test {
protected:
    // Pictures and sounds missing from a bare build tree are reported once each; keep the output
    // to errors.
    IngameFixture() { Velm::Log::SetStderrLevel(Velm::LogLevel::Error); }
    ~IngameFixture() override { Velm::Log::SetStderrLevel(Velm::LogLevel::Info); }

    Velm::Engine engine{7};
    IngameManager* session = nullptr;
    GridManager* grid = nullptr;
    SlotManager* tray = nullptr;
    Driver* driver = nullptr;
    int coinsPaid = 0;
    std::vector<ViewType> views;
    double boardBuiltAt = 0;  // game time at which the board was set up
    IngameSceneSettings settings_;

    // Loads the scene with the level and runs it until play has started. Loading again replaces
    // the scene.
    void Load(std::shared_ptr<LevelData> level, IngameSceneSettings settings = {}) {
        settings.testLevelData = std::move(level);
        coinsPaid = 0;
        views.clear();
        RegisterIngameScene(engine.Scenes(), settings);
        engine.Scenes().LoadScene(INGAME_SCENE);
        engine.Step(kFrame);  // the scene is built at the end of this frame
        session = IngameManager::Instance;
        ASSERT_NE(session, nullptr);
        session->coinEffectRequested.Connect([this](Velm::Vector3, int amount) { coinsPaid += amount; });
        session->viewRequested.Connect([this](ViewType v) { views.push_back(v); });
        engine.Step(kFrame);  // Start: board and tray are set up
        boardBuiltAt = engine.GetClock().Time();
        grid = session->gridManager;
        tray = session->slotManager;
        driver = &Velm::GameObject::Create("TestDriver").AddComponent<Driver>();
        engine.RunUntil([this] { return session->IngameState == IngameState::Ingame_Playing; }, 60);
    }

    // Runs a sequence to its end; the number of frames it took.
    int Run(Velm::Sequence sequence, int maxFrames = 3000) {
        const Velm::SequenceHandle h = driver->StartSequence(std::move(sequence));
        int frames = 0;
        while (engine.IsSequenceRunning(h.id) && frames < maxFrames) {
            engine.Step(kFrame);
            ++frames;
        }
        EXPECT_FALSE(engine.IsSequenceRunning(h.id)) << "the sequence did not end";
        return frames;
    }

    void Frames(int n) { engine.RunFrames(n, kFrame); }
    double Now() { return engine.GetClock().Time(); }
    // Steps until the condition holds; the frames it took (or -1 after maxFrames).
    int FramesUntil(const std::function<bool()>& condition, int maxFrames = 6000) {
        for (int i = 0; i <= maxFrames; ++i) {
            if (condition()) return i;
            engine.Step(kFrame);
        }
        return -1;
    }
    void Seconds(double s) { engine.RunFrames(static_cast<int>(s * 60.0 + 0.5), kFrame); }

    FoodController* At(int x, int y) const {
        CellController* c = grid->GetCell(x, y);
        return c ? c->currentFood : nullptr;
    }

    // The board as rows of letters from the top; '*' a rainbow piece.
    std::vector<std::string> Board() const {
        std::vector<std::string> rows;
        for (int y = 0; y < GridManager::VISIBLE_ROWS; ++y) {
            std::string row;
            for (int x = 0; x < grid->gridWidth; ++x) row += Letter(At(x, y));
            rows.push_back(row);
        }
        return rows;
    }

    std::string Tray() const {
        std::string s;
        for (FoodSlotController* slot : tray->slots) s += Letter(slot->currentFood);
        return s;
    }

    // Puts new pieces straight into the tray: letters as in Letter(), '*' a rainbow piece.
    void FillTray(const std::string& pieces) {
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            if (pieces[i] == '.') continue;
            const bool rainbow = pieces[i] == '*';
            FoodController* f = PoolManager::Instance->GetFoodControlller(rainbow ? FoodType::Apple : Food(pieces[i]));
            f->gameObject().SetActive(true);
            f->foodType = rainbow ? FoodType::Apple : Food(pieces[i]);
            f->foodState = rainbow ? FoodState::Rainbow : FoodState::Normal;
            f->OnInit();
            tray->slots[i]->currentFood = f;
            f->transform().SetPosition(tray->slots[i]->transform().Position());
        }
    }

    // A tap on the piece in cell (x, y), as VelmTest::PlayPiece plays it.
    Velm::Sequence PlayPiece(int x, int y) { return VelmTest::PlayPiece(grid, tray, x, y); }
    int Play(int x, int y) { return Run(PlayPiece(x, y)); }

    // Every piece on the board or in the tray appears once and is shown; the count of them.
    int CheckEachPieceInOnePlace() const {
        std::vector<const FoodController*> seen;
        auto visit = [&](const FoodController* f, const std::string& where) {
            if (!f) return;
            EXPECT_TRUE(f->IsShown()) << where << " holds a hidden piece";
            EXPECT_FALSE(f->IsWaitingInQueue()) << where << " holds a queued piece";
            EXPECT_EQ(std::count(seen.begin(), seen.end(), f), 0) << where << " holds a piece that is elsewhere too";
            seen.push_back(f);
        };
        for (int x = 0; x < grid->gridWidth; ++x)
            for (int y = 0; y < GridManager::VISIBLE_ROWS; ++y) visit(At(x, y), "cell");
        for (const FoodSlotController* s : tray->slots) visit(s->currentFood, "slot");
        for (const FoodController* q : grid->foodQueue) {
            EXPECT_EQ(std::count(seen.begin(), seen.end(), q), 0) << "a queued piece is also on the board or in the tray";
            EXPECT_FALSE(q->IsShown());
        }
        return static_cast<int>(seen.size());
    }
};

}  // namespace QuillmoorTest
