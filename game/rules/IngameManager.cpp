/*
 * Runs one level from scene start to its end. Start picks the level, then sets up board, customers
 * and tray; after a short wait StartGame moves IngameState to playing and, at once or after the
 * tutorial, starts the countdown. CompleteLevel and HandleGameOver act only in the playing state
 * and both leave it, so whichever comes first decides the result. Start sets stopControl, and it
 * is released where the countdown starts. Screens are reached through signals.
 */
#include "game/rules/IngameManager.h"

#include <charconv>

#include "engine/core/Clock.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/RandomGenerator.h"
#include "engine/platform/Prefs.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextMesh.h"
#include "game/audio/SoundManager.h"
#include "game/input/InputManager.h"
#include "game/rules/GridManager.h"
#include "game/rules/LevelData.h"
#include "game/rules/LevelLoader.h"
#include "game/rules/SceneLinks.h"
#include "game/rules/SlotManager.h"

namespace Quillmoor {

IngameManager* IngameManager::Instance = nullptr;

// Null without a session, and also when the session has no board linked, so callers must check the
// result.
GridManager* SessionGrid() { return IngameManager::Instance ? IngameManager::Instance->gridManager : nullptr; }
SlotManager* SessionTray() { return IngameManager::Instance ? IngameManager::Instance->slotManager : nullptr; }

namespace {
// The number in a test level's name: the part between the first underscore and the next one (or
// the end), 0 when that is not a number.
int NumberInName(const std::string& name) {
    const std::size_t first = name.find('_');
    if (first == std::string::npos) return 0;
    const std::size_t next = name.find('_', first + 1);
    const std::string part = name.substr(first + 1, next == std::string::npos ? std::string::npos : next - first - 1);
    int value = 0;
    const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
    // The whole part must parse: "Level_12_b" gives 12, but "Level_12b" stops before the b and
    // gives 0, as does an empty part.
    return ec == std::errc() && end == part.data() + part.size() ? value : 0;
}
}  // namespace

void IngameManager::Awake() {
    // The newest session wins. Instance is set after the old one is destroyed, since an OnDestroy
    // running then resets it to null.
    if (Instance && Instance != this) Velm::GameObject::DestroyImmediate(&Instance->gameObject());
    Instance = this;
}

void IngameManager::OnDestroy() {
    // A session that has already been replaced must not clear its successor's pointer.
    if (Instance == this) Instance = nullptr;
}

void IngameManager::Start() {
    Velm::Time::SetTargetFrameRate(60);
    StartSequence(CRShowViewWithDelay(ViewType::INGAME_VIEW, 0));
    InputManager::Initialize();
    stopControl = true;
    if (confettiEffectTrans) confettiEffectTrans->SetActive(false);
    if (!backgroundMusics.empty())
        backgroundMusic = backgroundMusics[static_cast<std::size_t>(Velm::Random::Range(0, static_cast<int>(backgroundMusics.size())))];
    if (!backgroundSprites.empty() && backgroundSprite)
        backgroundSprite->SetSprite(
            backgroundSprites[static_cast<std::size_t>(Velm::Random::Range(0, static_cast<int>(backgroundSprites.size())))]);

    // On failure nothing below runs: IngameState keeps its initial Ingame_GameOver and stopControl
    // stays set.
    if (!ChooseLevel()) {
        ShowLevelError();
        return;
    }
    levelChosen.Emit(*currentLevelData);
    timeLeft_ = currentLevelData->totalLevelTime;
    if (gridManager) gridManager->OnInit(*currentLevelData);
    InitCustomers();
    if (slotManager) slotManager->OnInit();
    StartSequence(CRStartGameAfter(0.15f));
}

bool IngameManager::ChooseLevel() {
    if (testLevelData) {
        currentLevelData = testLevelData;
        CurrentLevel = NumberInName(testLevelData->name);
        return true;
    }
    CurrentLevel = TargetLevel();
    auto result = LevelLoader::Load(CurrentLevel);
    if (!result) {
        levelError = result.error;
        return false;
    }
    currentLevelData = result.level;
    return true;
}

void IngameManager::ShowLevelError() {
    Velm::Log::Error("The level cannot be played: " + levelError);
    if (errorText) {
        errorText->gameObject().SetActive(true);
        errorText->SetText("Level " + std::to_string(CurrentLevel) + " cannot be played.\n" + levelError);
    }
}

Velm::Sequence IngameManager::CRStartGameAfter(float delay) {
    co_await Velm::Wait::Seconds(delay);
    StartGame();
}

void IngameManager::StartGame() {
    IngameState = Quillmoor::IngameState::Ingame_Playing;
    if (SoundManager* sound = SoundManager::Instance) sound->PlayMusic(backgroundMusic, 0.5f);
    if (currentLevelData) boostButtonsRequested.Emit(*currentLevelData);
    if (WatchedTutorial()) {
        stopControl = false;
        StartSequence(CRCountdownTime());
    } else if (tutorialRequested.Empty()) {
        // No tutorial overlay in this build: play starts, and the flag stays for when one exists.
        stopControl = false;
        StartSequence(CRCountdownTime());
    } else {
        // The countdown now waits for OnTutorialClosed, with stopControl still set.
        tutorialRequested.Emit();
    }
}

void IngameManager::SetPaused(bool paused) {
    // A repeated pause would save the already raised stopControl as the earlier value, and
    // resuming would then leave taps blocked.
    if (paused == paused_) return;
    paused_ = paused;
    if (paused) {
        stopControlBeforePause_ = stopControl;
        stopControl = true;
    } else {
        stopControl = stopControlBeforePause_;
    }
}

void IngameManager::OnTutorialClosed() {
    stopControl = false;
    StartSequence(CRCountdownTime());
}

bool IngameManager::HasNextLevel() const { return CurrentLevel < LevelData::LastPlayableLevel(); }

Velm::Sequence IngameManager::CRShowViewWithDelay(Quillmoor::ViewType viewType, float delay) {
    co_await Velm::Wait::Seconds(delay);
    viewRequested.Emit(viewType);
}

// Takes one step a frame until time is up or the level ends otherwise. While paused it keeps
// looping and emitting but subtracts nothing.
Velm::Sequence IngameManager::CRCountdownTime() {
    const LevelData& level = *currentLevelData;
    timeLeft_ = level.totalLevelTime;
    while (true) {
        if (timeLeft_ <= 0) {
            HandleGameOver();
            co_return;
        }
        timeLeftChanged.Emit(timeLeft_);
        if (!paused_) timeLeft_ -= Velm::Time::DeltaTime();
        co_await Velm::Wait::NextFrame();
        // Checked after the wait, because the level may have been won meanwhile; the countdown
        // then ends without changing the star rating.
        if (IngameState != Quillmoor::IngameState::Ingame_Playing) co_return;
        // The first match is taken, so the highest rating is tested first. With 120 s and
        // threeStarPercent 50, three stars last while at least 60 s remain. Below the one-star
        // threshold CurrentStar keeps its value.
        if (timeLeft_ >= level.totalLevelTime * level.threeStarPercent / 100.0f)
            CurrentStar = 3;
        else if (timeLeft_ >= level.GetStarTimeThreshold(2))
            CurrentStar = 2;
        else if (timeLeft_ >= level.GetStarTimeThreshold(1))
            CurrentStar = 1;
    }
}

void IngameManager::CompleteLevel(bool fromGameMaster) {
    if (IngameState != Quillmoor::IngameState::Ingame_Playing) return;
    stopControl = true;
    IngameState = Quillmoor::IngameState::Ingame_CompleteLevel;
    // A normal win shows the end screen after a second; with fromGameMaster it is requested below
    // at once, after the preferences are saved.
    if (!fromGameMaster) StartSequence(CRShowViewWithDelay(ViewType::ENDGAME_VIEW, 1.0f));
    if (SoundManager* sound = SoundManager::Instance) {
        sound->StopMusic(0.5f);
        sound->PlaySound(sound->LevelCompleted());
    }
    if (confettiEffectTrans) {
        confettiEffectTrans->SetActive(true);
        confettiEffectTrans->transform().SetPosition({0, 0, 0});
        for (Velm::ParticleSystem* effect : confettiEffectParticles) effect->Play();
    }
    if (!testLevelData) {
        // The last playable level has no successor, so winning it records its own number: if the
        // last is 50, both 49 and 50 give 50.
        const int newLevel = CurrentLevel < LevelData::LastPlayableLevel() ? CurrentLevel + 1 : CurrentLevel;
        RecordWin(newLevel, fromGameMaster);
    }
    RequestCloudBackup();
    if (fromGameMaster) {
        Velm::Prefs::Save();
        viewRequested.Emit(ViewType::ENDGAME_VIEW);
    }
}

void IngameManager::HandleGameOver() {
    if (IngameState != Quillmoor::IngameState::Ingame_Playing) return;
    stopControl = true;
    IngameState = Quillmoor::IngameState::Ingame_GameOver;
    if (SoundManager* sound = SoundManager::Instance) {
        sound->StopMusic(0.5f);
        sound->PlaySound(sound->LevelFailed());
    }
    // A loss requests the end screen without delay and records no progress.
    viewRequested.Emit(ViewType::ENDGAME_VIEW);
}

}  // namespace Quillmoor
