#include "PlayRunner.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <ostream>
#include <system_error>

#include "PlayBot.h"
#include "PlayTrace.h"
#include "app/scenes/ingame/IngameScene.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/RandomGenerator.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/HttpClient.h"
#include "engine/platform/Json.h"
#include "engine/platform/Prefs.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "game/customers/CustomerController.h"
#include "game/customers/CustomerManager.h"
#include "game/progress/PlayerData.h"
#include "game/progress/PlayerDataHandler.h"
#include "game/rules/GridManager.h"
#include "game/rules/IngameManager.h"
#include "game/rules/LevelData.h"
#include "game/rules/LevelLoader.h"
#include "game/rules/LevelValidator.h"
#include "game/rules/turn/BoosterManager.h"
#include "game/rules/turn/TurnManager.h"
#include "game/progress/HostSessionLink.h"
#include "host/bridge/OrvexSdkVelm.h"
#include "host/profile/VeskProfile.h"
#include "host/session/VeskSdk.h"
#include "host/sim/SimHost.h"

namespace Quillmoor::Play {

namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr int kScreenWidth = 540;
constexpr int kScreenHeight = 960;
constexpr int kFramesPerPauseFrame = 6;
constexpr double kPauseFrame = kFrame * kFramesPerPauseFrame;
// Frames after which a tap that was not taken is made again.
constexpr int kRetapFrames = 10;

volatile std::sig_atomic_t stopSignal = 0;

// A data folder of the run's own, removed when the run ends.
class TemporaryFolder {
public:
    TemporaryFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "quillmoor-play-XXXXXX").string();
        if (mkdtemp(pattern.data())) path_ = pattern;
    }
    ~TemporaryFolder() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

// The player record the run plays with: a fresh one unless one is stored, its tutorial seen.
void PrepareRecord() {
    PlayerDataHandler::ResetCache();
    if (!PlayerDataHandler::HasData()) {
        PlayerData fresh;
        PlayerDataHandler::SaveData(fresh, true, false);
    }
    if (!PlayerDataHandler::IsWatchedTutorial()) PlayerDataHandler::UpdateWatchedTutorial();
}

// The player record the run plays with, in the preference store of the data folder (or, with a
// host, in the signed-in player's profile once the game has signed in).
bool PreparePlayerData(const std::filesystem::path& folder, bool host, std::string& error) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        error = "cannot create the data folder " + folder.string() + ": " + ec.message();
        return false;
    }
    // A store that cannot be written is played from all the same; the saves that fail tell.
    Velm::Prefs::Open(folder / "preferences.db");
    if (!host) PrepareRecord();
    return true;
}

class Game {
public:
    Game(std::shared_ptr<LevelData> level, std::uint32_t seed, std::int64_t frameBudget,
         const OrvexSDK::SimHostOptions* host = nullptr)
        : engine_(seed), frameBudget_(frameBudget) {
        if (host && !SignIn(*host)) return;
        Velm::Screen::SetSize(kScreenWidth, kScreenHeight);
        Velm::InputSystem::SetScreenSize(kScreenWidth, kScreenHeight);
        IngameSceneSettings settings;
        settings.testLevelData = std::move(level);
        RegisterIngameScene(engine_.Scenes(), settings);
        engine_.Scenes().LoadScene(INGAME_SCENE);
        Step();
        session_ = IngameManager::Instance;
        if (!session_) return;
        turn_ = session_->gameObject().GetComponent<TurnManager>();
        boosters_ = session_->gameObject().GetComponent<BoosterManager>();
    }
    ~Game() { engine_.Scenes().UnloadAll(); }

    // Signs the player in through the host session, which then stays for the play, and readies the
    // profile's record.
    bool SignIn(const OrvexSDK::SimHostOptions& host) {
        http_ = engine_.BeforeUpdate().Connect([] { Velm::HttpClient::Shared().Poll(); });
        HostSessionLink::Connect(PlayerData{}.TotalCoins);
        OrvexSDK::SimHost::Install(host);
        auto& sdk = Velm::GameObject::Create("SignIn").AddComponent<OrvexSDK::VeskSdk>();
        sdk.enterScene.clear();
        sdk.holdFramesWhileStarting = true;
        Step();
        if (!OrvexSDK::VeskSdk::Ready()) return false;
        PrepareRecord();
        return true;
    }

    bool Ready() const { return session_ && turn_ && boosters_ && session_->gridManager && session_->slotManager && Velm::Camera::Main(); }
    const IngameManager& Session() const { return *session_; }
    std::int64_t Frames() const { return frames_; }
    // Also once a signal has asked the run to stop: every loop of the run ends then.
    bool OutOfFrames() const { return frames_ >= frameBudget_ || stopSignal != 0; }

    // "win", "loss", or "" while the level is still on (or has not started).
    std::string Outcome() const {
        if (session_->IngameState == IngameState::Ingame_CompleteLevel) return "win";
        if (started_ && session_->IngameState == IngameState::Ingame_GameOver) return "loss";
        return "";
    }
    bool Over() const { return !Outcome().empty() || OutOfFrames(); }

    void Step() {
        engine_.Step(kFrame);
        ++frames_;
        if (session_ && session_->IngameState == IngameState::Ingame_Playing) started_ = true;
    }
    void Wait(double seconds) {
        const std::int64_t frames = SaturatingFrames(seconds);
        for (std::int64_t i = 0; i < frames && !Over(); ++i) Step();
    }
    // A pause in which the player only looks: the clocks run on in coarser frames (cheap for long
    // measuring runs), each counted as the frames it stands for, and every timer sees the whole
    // time pass.
    void Pause(double seconds) {
        const auto frames = static_cast<std::int64_t>(std::ceil(seconds / kPauseFrame - 1e-6));
        for (std::int64_t i = 0; i < frames && !Over(); ++i) {
            engine_.Step(kPauseFrame);
            frames_ += kFramesPerPauseFrame;
        }
    }
    bool Accepting() const {
        return session_->IngameState == IngameState::Ingame_Playing && !session_->stopControl &&
               !session_->gridManager->IsResolvingHazards();
    }
    // Something a finished play still waits for: a turn (with its flight to a customer), a hazard
    // resolving, a customer walking in, or a served one waving and walking off.
    bool UnderWay() const {
        if (turn_->TurnRunning() || session_->gridManager->IsResolvingHazards()) return true;
        if (session_->IngameState == IngameState::Ingame_Playing && session_->stopControl) return true;
        if (const CustomerManager* customers = session_->customerManager)
            for (const CustomerController* c : customers->PresentCustomers())
                if (c->IsQuestCompleted() || c->IsEntering()) return true;
        return false;
    }
    // After the last command: steps until the level has ended or nothing is under way any more,
    // for at most the time the level has left.
    void Settle() {
        const double left = std::max(0.0, static_cast<double>(session_->TimeLeft()));
        const std::int64_t limit = frames_ + SaturatingFrames(left) + 1;
        while (!Over() && UnderWay() && frames_ < limit) Step();
    }
    void WaitUntilStarted() {
        while (!started_ && !OutOfFrames()) Step();
    }
    // Steps until taps are accepted; false when the level ended first.
    bool WaitUntilAccepting() {
        while (!Accepting()) {
            if (Over()) return false;
            Step();
        }
        return true;
    }

    struct TapOutcome {
        bool made = false;
        bool refused = false;
    };
    // Taps the centre of cell (x, y) as a finger would and steps until the tap has been handled
    // and its turn has finished.
    TapOutcome Tap(int x, int y) {
        TapOutcome result;
        if (!WaitUntilAccepting()) return result;
        const Velm::Vector3 world = session_->gridManager->CellCenter(x, y);
        const Velm::Vector3 screen = Velm::Camera::Main()->WorldToScreenPoint(world);
        const auto handled = turn_->ReleasesHandled();
        const auto started = turn_->TurnsStarted();
        const auto aims = boosters_->AimsStarted();
        // A press and release that both fall in a moment when taps are not accepted (a hazard
        // starting to resolve) are not seen at all; a player taps again, and so does the runner.
        int sinceTap = kRetapFrames;
        while (turn_->ReleasesHandled() == handled) {
            if (Over()) return result;
            if (sinceTap >= kRetapFrames && Accepting()) {
                Velm::InputSystem::Get().Scripted().Tap({screen.x, screen.y});
                sinceTap = 0;
            }
            Step();
            ++sinceTap;
        }
        result.made = true;
        if (boosters_->AimsStarted() != aims) {
            // The release aimed the chosen booster.
            while (boosters_->Aiming() && !OutOfFrames()) Step();
            result.refused = !boosters_->LastAimCompleted();
            return result;
        }
        if (turn_->TurnsStarted() == started) {
            result.refused = true;  // no piece there
            return result;
        }
        while (turn_->TurnRunning() && !OutOfFrames()) Step();
        result.refused = turn_->LastTurnRefused();
        return result;
    }
    // Chooses a booster, as its button does, and aims it at cell (x, y) with a tap. Refused without
    // a tap when there is none in stock.
    TapOutcome Booster(PowerUpType type, int x, int y) {
        TapOutcome result;
        if (!WaitUntilAccepting()) return result;
        if (!boosters_->ChooseBooster(type)) return {true, true};
        result = Tap(x, y);
        // A tap that was never taken leaves no prompt behind for the next command.
        boosters_->ClosePrompt(false);
        return result;
    }
    // Opens the basket and picks a food, as its chooser does.
    TapOutcome Basket(FoodType food) {
        if (!WaitUntilAccepting()) return {};
        if (!boosters_->ChooseBooster(PowerUpType::Basket)) return {true, true};
        return {true, !boosters_->ChooseBasketFood(food)};
    }

private:
    Velm::Engine engine_;
    int http_ = 0;
    std::int64_t frameBudget_;
    std::int64_t frames_ = 0;
    bool started_ = false;
    IngameManager* session_ = nullptr;
    TurnManager* turn_ = nullptr;
    BoosterManager* boosters_ = nullptr;
};

}  // namespace

void RequestStop(int signal) { stopSignal = signal; }

std::int64_t SaturatingFrames(double seconds) {
    constexpr double kMost = 1e15;  // frames: far beyond any play, far within int64
    if (!(seconds > 0)) return 0;
    const double frames = std::ceil(seconds / kFrame - 1e-6);
    return frames >= kMost ? static_cast<std::int64_t>(kMost) : static_cast<std::int64_t>(frames);
}

namespace {

void WriteLine(std::ostream* trace, const Velm::Json& line) {
    if (!trace) return;
    *trace << Velm::DumpJson(line) << '\n';
    trace->flush();
}

}  // namespace

PlayResult RunPlay(const PlayOptions& options) {
    const auto called = std::chrono::steady_clock::now();
    PlayResult result;
    const auto bad = [&result](std::string message) {
        result.exitCode = 2;
        result.error = std::move(message);
        return result;
    };

    LevelLoader::Result loaded = LevelLoader::LoadFile(options.level);
    if (!loaded) return bad(loaded.error);
    std::shared_ptr<LevelData> level = loaded.level;
    // A level that loads but cannot be played would only end in a meaningless loss or "none".
    if (const std::vector<std::string> problems = LevelValidator::PlayProblems(*level); !problems.empty())
        return bad(options.level.string() + ": cannot be played: " + LevelValidator::Join(problems));
    const int width = level->gridData.gridWidth;
    if (options.script) {
        for (const PlayCommand& c : options.script->commands) {
            if (c.kind == PlayCommand::Kind::Basket) {
                const auto& foods = level->availableFoods;
                if (std::none_of(foods.begin(), foods.end(), [&c](const FoodSpawnData& f) { return f.foodType == c.food; })) {
                    std::string offered;
                    for (const FoodSpawnData& f : foods) offered += (offered.empty() ? "" : ", ") + std::string(FoodTypeName(f.foodType));
                    return bad("line " + std::to_string(c.line) + ": the level's basket has no " + std::string(FoodTypeName(c.food)) +
                               " (it offers " + (offered.empty() ? std::string("nothing") : offered) + ")");
                }
                continue;
            }
            if (c.kind != PlayCommand::Kind::Tap && c.kind != PlayCommand::Kind::Booster) continue;
            if (c.x < 0 || c.x >= width || c.y < 0 || c.y >= GridManager::VISIBLE_ROWS)
                return bad("line " + std::to_string(c.line) + ": cell (" + std::to_string(c.x) + ", " + std::to_string(c.y) +
                           ") is not on the board (" + std::to_string(width) + " columns, " +
                           std::to_string(GridManager::VISIBLE_ROWS) + " rows)");
        }
    }

    // Nothing is heard: clips keep their lengths and timings but are never decoded or mixed.
    Velm::AudioSystem::Open(Velm::AudioBackend::Silent);

    TemporaryFolder temporary;
    const std::filesystem::path folder = options.dataDir.empty() ? temporary.Path() : options.dataDir;
    if (folder.empty()) return bad("cannot create a temporary data folder");
    std::string error;
    const int failedSaves = PlayerDataHandler::SaveFailureCount();
    const bool host = options.player || !options.cloud.empty();
    if (!PreparePlayerData(folder, host, error)) return bad(error);
    // The host's files and the player's profile live in the data folder too.
    if (host) Velm::Application::SetPersistentDataPath(folder);
    OrvexSDK::SimHostOptions hostOptions;
    hostOptions.folder = folder / "orvex-sim";
    hostOptions.playerId = options.player;
    hostOptions.cloudFolder = options.cloud;

    double scriptedSeconds = 0;
    if (options.script)
        for (const PlayCommand& c : options.script->commands) scriptedSeconds += c.seconds;
    // The level timer ends every play; the budget only guards against a turn that never ends.
    const std::int64_t budget = SaturatingFrames(static_cast<double>(level->totalLevelTime) + scriptedSeconds + 120.0);

    {
        Game game(level, options.seed, budget, host ? &hostOptions : nullptr);
        if (host && !OrvexSDK::VeskSdk::Ready()) {
            Velm::Prefs::Close();
            return bad("the host session did not sign the player in (see the log)");
        }
        if (!game.Ready()) {
            Velm::Prefs::Close();
            return bad("the \"Ingame\" scene did not set up a session for " + options.level.string());
        }
        // The clock of the run starts once the board, tray and customers stand and play has begun:
        // setting them up loads every picture and sound.
        game.WaitUntilStarted();
        const auto playStart = std::chrono::steady_clock::now();
        result.setupSeconds = std::chrono::duration<double>(playStart - called).count();
        int moves = 0;
        // Makes one move and writes its line; whether it was refused.
        const auto play = [&](const PlayMove& move) {
            Game::TapOutcome outcome;
            switch (move.kind) {
                case PlayMove::Kind::Tap: outcome = game.Tap(move.cell.x, move.cell.y); break;
                case PlayMove::Kind::Booster: outcome = game.Booster(move.booster, move.cell.x, move.cell.y); break;
                case PlayMove::Kind::Basket: outcome = game.Basket(move.food); break;
            }
            if (!outcome.made) return false;
            ++moves;
            if (move.kind == PlayMove::Kind::Tap) {
                ++result.taps;
                if (!outcome.refused) ++result.turns;
            } else if (!outcome.refused) {
                ++result.boosters;
            }
            // A line describes the whole board: it is only built when there is a trace to take it.
            if (!options.trace) return outcome.refused;
            const IngameManager& session = game.Session();
            const Velm::Json line =
                move.kind == PlayMove::Kind::Tap      ? TapRecord(session, moves, move.cell.x, move.cell.y, outcome.refused)
                : move.kind == PlayMove::Kind::Basket ? BasketRecord(session, moves, move.food, outcome.refused)
                                                      : BoosterRecord(session, moves, move.booster, move.cell.x, move.cell.y, outcome.refused);
            WriteLine(options.trace, line);
            return outcome.refused;
        };
        if (options.script) {
            for (const PlayCommand& c : options.script->commands) {
                if (game.Over()) break;
                switch (c.kind) {
                    case PlayCommand::Kind::Wait: game.Wait(c.seconds); break;
                    case PlayCommand::Kind::Tap: play({PlayMove::Kind::Tap, {c.x, c.y}, PowerUpType::Swap, FoodType::None}); break;
                    case PlayCommand::Kind::Booster: play({PlayMove::Kind::Booster, {c.x, c.y}, c.booster, FoodType::None}); break;
                    case PlayCommand::Kind::Basket: play({PlayMove::Kind::Basket, {}, PowerUpType::Basket, c.food}); break;
                }
            }
            game.Settle();
        } else {
            // A refused booster is not tried again before the next tap.
            bool boostersAllowed = true;
            Velm::RandomGenerator pace(options.seed);
            while (game.WaitUntilAccepting()) {
                if (options.thinkSeconds > 0) {
                    game.Pause(options.thinkSeconds * pace.Range(0.5f, 1.5f));
                    if (!game.WaitUntilAccepting()) break;
                }
                const std::optional<PlayMove> move = ChooseMove(game.Session(), boostersAllowed);
                if (!move) {
                    // Nothing can be taken now (every piece frozen, or the board empty while a
                    // rise or a customer is still to come): let a moment pass.
                    game.Wait(0.25);
                    continue;
                }
                const bool refused = play(*move);
                if (move->kind == PlayMove::Kind::Tap) boostersAllowed = true;
                else if (refused) boostersAllowed = false;
            }
            game.Settle();
        }
        result.playSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - playStart).count();
        const std::string outcome = game.Outcome();
        result.outcome = outcome.empty() ? "none" : outcome;
        result.timeLeft = game.Session().TimeLeft();
        result.frames = game.Frames();
        WriteLine(options.trace, EndRecord(result.outcome, result.turns, result.timeLeft));
    }
    if (host) {
        OrvexSDK::OrvexSdkVelm::SetBridgeFactory(nullptr);
        OrvexSDK::VeskProfile::Unbind();
    }
    Velm::Prefs::Close();
    result.exitCode = result.outcome == "win" ? 0 : 1;
    result.stored = PlayerDataHandler::SaveFailureCount() == failedSaves;
    if (!result.stored) result.exitCode = 3;
    result.stoppedBy = stopSignal;
    if (result.stoppedBy) result.exitCode = 128 + result.stoppedBy;
    return result;
}

}  // namespace Quillmoor::Play
