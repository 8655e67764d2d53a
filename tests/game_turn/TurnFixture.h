#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/scenes/ingame/IngameScene.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/Prefs.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "game/audio/SoundManager.h"
#include "game/progress/PlayerData.h"
#include "game/progress/PlayerDataHandler.h"
#include "game/rules/CellController.h"
#include "game/rules/DecayStateController.h"
#include "game/rules/FoodController.h"
#include "game/rules/FoodSlotController.h"
#include "game/rules/GridManager.h"
#include "game/rules/IngameManager.h"
#include "game/rules/LevelData.h"
#include "game/rules/SlotManager.h"
#include "game/rules/turn/TurnManager.h"

namespace TurnTest {

using namespace Quillmoor;

// One piece of a test layout: "Apple", "Apple/F" (frozen), "Apple/D3" (decaying, survives 3
// taps), "Apple/B5" (a bomb of 5 s), "Rainbow", or "-" for an empty layout cell.
inline void SetCell(GridData& g, int x, int y, std::string_view token) {
    if (token == "-") return;
    if (token == "Rainbow") {
        g.SetFood(x, y, FoodType::Apple);
        g.SetState(x, y, FoodState::Rainbow);
        return;
    }
    const std::size_t slash = token.find('/');
    g.SetFood(x, y, *ParseFoodType(token.substr(0, slash)));
    if (slash == std::string_view::npos) return;
    const std::string_view mark = token.substr(slash + 1);
    const int value = mark.size() > 1 ? std::stoi(std::string(mark.substr(1))) : 0;
    if (mark[0] == 'F') g.SetState(x, y, FoodState::Frozen);
    if (mark[0] == 'D') {
        g.SetState(x, y, FoodState::Decay);
        g.SetDecayCount(x, y, value);
    }
    if (mark[0] == 'B') {
        g.SetState(x, y, FoodState::Bomb);
        g.SetBombTime(x, y, static_cast<float>(value));
    }
}

// A level whose rows are given in the order they enter the board: the first three become board
// rows 3, 4 and 5 (the first on top), the rest come in at the bottom, one per rise.
inline std::shared_ptr<LevelData> MakeLevel(const std::vector<std::vector<std::string>>& rows, int clicksToSpawnRow = 6) {
    auto level = std::make_shared<LevelData>();
    level->name = "Level_1";
    const int width = static_cast<int>(rows.front().size());
    const int height = static_cast<int>(rows.size());
    level->gridData.InitializeGrid(width, height);
    for (int i = 0; i < height; ++i)
        for (int x = 0; x < width; ++x) SetCell(level->gridData, x, height - 1 - i, rows[static_cast<std::size_t>(i)][static_cast<std::size_t>(x)]);
    level->clicksToSpawnRow = clicksToSpawnRow;
    level->totalLevelTime = 600;
    return level;
}

// A row with a frozen apple, a decaying banana and a cherry bomb over two rows of normal pieces.
inline const std::vector<std::vector<std::string>> kHazardRow{
    {"Apple/F", "Banana/D5", "Cherry/B60"}, {"Kiwi", "Lemon", "Lime"}, {"Pear", "Peach", "Mango"}};

// The level with one more customer, who orders three units of a food.
inline std::shared_ptr<LevelData> WithCustomer(std::shared_ptr<LevelData> level, FoodType wants, float patience = 600) {
    CustomerData customer;
    customer.AddFoodRequirement(wants, 3);
    customer.timeLimit = patience;
    level->customers.push_back(customer);
    return level;
}

// The real "Ingame" scene on a level, headless at 1/60 s, with a fresh player record (tutorial
// watched) in a folder of its own.
class TurnWorld {
public:
    explicit TurnWorld(std::shared_ptr<LevelData> level, int slotCount = 7,
                       const std::function<void(IngameSceneSettings&)>& configure = {}) {
        // Pictures and sounds missing from a bare build tree are not what these tests are about.
        Velm::Log::SetStderrLevel(Velm::LogLevel::Error);
        dataDir_ = std::filesystem::temp_directory_path() /
                   ("quillmoor-turn-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
        std::filesystem::remove_all(dataDir_);
        std::filesystem::create_directories(dataDir_);
        Velm::Prefs::Open(dataDir_ / "preferences.db");
        PlayerDataHandler::ResetCache();
        PlayerData fresh;
        PlayerDataHandler::SaveData(fresh, true, false);
        PlayerDataHandler::UpdateWatchedTutorial();

        Velm::Screen::SetSize(540, 960);
        Velm::InputSystem::SetScreenSize(540, 960);
        IngameSceneSettings settings;
        settings.testLevelData = std::move(level);
        settings.slotCount = slotCount;
        if (configure) configure(settings);
        RegisterIngameScene(engine_.Scenes(), settings);
        engine_.Scenes().LoadScene(INGAME_SCENE);
        engine_.Step(kFrame);
        session_ = IngameManager::Instance;
        turn_ = session_->gameObject().GetComponent<TurnManager>();
        if (!turn_) ADD_FAILURE() << "the session carries no turn";
        // A clip of our own, so that a played selection sound can be counted in a bare build tree.
        SoundManager::Instance->selectFood = Velm::AudioClip::LoadFromFile(WriteSilence(dataDir_ / "select.wav"));
        EXPECT_TRUE(engine_.RunUntil([this] { return Accepting(); }, 120));
    }
    ~TurnWorld() {
        engine_.Scenes().UnloadAll();
        Velm::Prefs::Close();
        std::error_code ec;
        std::filesystem::remove_all(dataDir_, ec);
        Velm::Log::SetStderrLevel(Velm::LogLevel::Info);
    }

    static constexpr double kFrame = 1.0 / 60.0;

    Velm::Engine& Engine() { return engine_; }
    void StepSeconds(double seconds) {
        for (int i = 0; i < static_cast<int>(seconds / kFrame + 0.5); ++i) engine_.Step(kFrame);
    }
    IngameManager& Session() { return *session_; }
    TurnManager& Turn() { return *turn_; }
    GridManager& Grid() { return *session_->gridManager; }
    SlotManager& Tray() { return *session_->slotManager; }

    bool Accepting() const {
        return session_->IngameState == IngameState::Ingame_Playing && !session_->stopControl &&
               !session_->gridManager->IsResolvingHazards();
    }
    Velm::Vector2 ScreenPointOf(int x, int y) const {
        return Velm::Camera::Main()->WorldToScreenPoint(session_->gridManager->CellCenter(x, y)).XY();
    }
    // Taps cell (x, y) and steps until the tap handling has taken the release and any turn it
    // started has finished.
    void Tap(int x, int y) {
        const auto handled = turn_->ReleasesHandled();
        Velm::InputSystem::Get().Scripted().Tap(ScreenPointOf(x, y));
        ASSERT_TRUE(engine_.RunUntil([&] { return turn_->ReleasesHandled() > handled && !turn_->TurnRunning(); }, 600));
    }
    int SelectSounds() const { return SoundManager::Instance->soundSource->ClipsStarted(); }

    FoodController* At(int x, int y) { return Grid().GetCell(x, y)->currentFood; }
    // The board as tokens, rows from the top: "Apple", "Apple:Frozen", or "-".
    std::vector<std::string> Board() {
        std::vector<std::string> rows;
        for (int y = 0; y < GridManager::VISIBLE_ROWS; ++y) {
            std::string row;
            for (int x = 0; x < Grid().gridWidth; ++x) {
                if (x) row += ' ';
                FoodController* f = At(x, y);
                if (!f) {
                    row += '-';
                    continue;
                }
                row += FoodTypeName(f->foodType);
                if (f->foodState != FoodState::Normal) row += ":" + std::string(FoodStateName(f->foodState));
            }
            rows.push_back(row);
        }
        return rows;
    }
    std::vector<std::string> TrayFoods() {
        std::vector<std::string> foods;
        for (int i = 0; i < Tray().SlotCount(); ++i)
            if (FoodController* f = Tray().GetSlotAt(i)->currentFood) foods.emplace_back(FoodTypeName(f->foodType));
        return foods;
    }

private:
    // A tenth of a second of 16-bit mono silence at 22050 Hz.
    static std::filesystem::path WriteSilence(const std::filesystem::path& path) {
        const std::uint32_t samples = 2205, rate = 22050, bytes = samples * 2;
        std::ofstream out(path, std::ios::binary);
        const auto u32 = [&out](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
        const auto u16 = [&out](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
        out << "RIFF";
        u32(36 + bytes);
        out << "WAVEfmt ";
        u32(16);
        u16(1);
        u16(1);
        u32(rate);
        u32(rate * 2);
        u16(2);
        u16(16);
        out << "data";
        u32(bytes);
        out << std::string(bytes, '\0');
        return path;
    }

    static inline int counter_ = 0;
    std::filesystem::path dataDir_;
    Velm::Engine engine_{1};
    IngameManager* session_ = nullptr;
    TurnManager* turn_ = nullptr;
};

}  // namespace TurnTest
