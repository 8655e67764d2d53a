#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Sequence.h"
#include "engine/core/Signal.h"
#include "game/common/ViewType.h"
#include "game/rules/IngameState.h"

namespace Velm {
class AudioClip;
class GameObject;
class ParticleSystem;
class Sprite;
class SpriteRenderer;
class TextMesh;
}  // namespace Velm

namespace Quillmoor {

class CustomerManager;
class GridManager;
class LevelData;
class SlotManager;

// The level being played: one per game scene, reached as IngameManager::Instance. When the scene
// starts it picks the level, sets up the board, the customers and the tray, and 0.15 s later
// starts play with the level timer and its star rating. It ends the level as won or lost (the
// first end wins) and holds stopControl, which blocks taps while something is being resolved.
class IngameManager : public Velm::Component {
public:
    static IngameManager* Instance;

    // Editor-supplied.
    std::shared_ptr<LevelData> testLevelData;  // played instead of the player's level; records nothing
    Velm::Color lightCell{1, 1, 1, 1};
    Velm::Color darkCell{0.5f, 0.5f, 0.5f, 1};
    std::vector<std::shared_ptr<Velm::AudioClip>> backgroundMusics;
    std::vector<std::shared_ptr<Velm::Sprite>> backgroundSprites;
    GridManager* gridManager = nullptr;
    SlotManager* slotManager = nullptr;
    // May be null while the scene has no customer queue; the tray then treats every cleared
    // triple as wanted by nobody.
    CustomerManager* customerManager = nullptr;
    Velm::GameObject* confettiEffectTrans = nullptr;
    Velm::SpriteRenderer* backgroundSprite = nullptr;
    std::vector<Velm::ParticleSystem*> confettiEffectParticles;
    // Shows why a level cannot be played, in place of the board.
    Velm::TextMesh* errorText = nullptr;

    // Session state.
    Quillmoor::IngameState IngameState = Quillmoor::IngameState::Ingame_GameOver;
    int CurrentLevel = 0;
    int CurrentStar = 0;
    std::shared_ptr<Velm::AudioClip> backgroundMusic;
    std::shared_ptr<const LevelData> currentLevelData;
    int successfulClickCount = 0;
    bool stopControl = false;
    bool touchedUI = false;
    // Why the level could not be loaded; empty while it plays.
    std::string levelError;

    // What the screens show and do for the session. The in-game screen, the screen manager and the
    // coin display connect here; until they exist nothing is connected and the session still runs.
    Velm::Signal<Quillmoor::ViewType> viewRequested;       // ViewManager.OnShowView
    Velm::Signal<float> timeLeftChanged;                   // StarPanelController.UpdateTime
    Velm::Signal<const LevelData&> boostButtonsRequested;  // IngameViewController.InitBoostButtons
    Velm::Signal<Velm::Vector3, int> coinEffectRequested;  // IngameViewController.CreateCoinEffect
    // The level to be played, once chosen and before the board is laid out (the scene fits its
    // camera to it).
    Velm::Signal<const LevelData&> levelChosen;
    // The in-game screen's tutorial overlay; it calls OnTutorialClosed when the player is done.
    Velm::Signal<> tutorialRequested;

    Velm::Color LightCell() const { return lightCell; }
    Velm::Color DarkCell() const { return darkCell; }
    bool StopControl() const { return stopControl; }
    void SetStopControl(bool value) { stopControl = value; }
    bool HasNextLevel() const;
    // Seconds left on the level timer (the level's time until the timer starts).
    float TimeLeft() const { return timeLeft_; }
    // Play held while the player is away from the board (the shop opened from the level): the
    // level timer, the customers' patience and the bombs' fuses stand still and taps are held
    // back; resuming gives the taps back as they were.
    void SetPaused(bool paused);
    bool Paused() const { return paused_; }
    // Playing and not paused: the level's clocks run.
    bool ClocksRunning() const { return IngameState == Quillmoor::IngameState::Ingame_Playing && !paused_; }

    void StartGame();
    void CompletedLevel() { CompleteLevel(false); }
    void CompleteLevel(bool fromGameMaster);
    void HandleGameOver();
    void OnTutorialClosed();
    void RotateAllPieces() { stopControl = true; }
    Velm::Sequence CRShowViewWithDelay(Quillmoor::ViewType viewType, float delay);
    Velm::Sequence CRCountdownTime();

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    Velm::Sequence CRStartGameAfter(float delay);
    // Loads the level to play into currentLevelData; false (with levelError set) when it cannot.
    bool ChooseLevel();
    void ShowLevelError();
    // customerManager->OnInit with the level, when the scene has a customer queue.
    void InitCustomers();

    // The player's progress. These are the only places the session reads or writes it.
    int TargetLevel() const;
    bool WatchedTutorial() const;
    void RecordWin(int newLevel, bool fromGameMaster);
    void RequestCloudBackup();

    float timeLeft_ = 0;
    bool paused_ = false;
    bool stopControlBeforePause_ = false;
};

}  // namespace Quillmoor
