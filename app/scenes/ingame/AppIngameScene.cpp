/*
 * Joins the playable level to the app's screens. BuildIngameScene returns the session, and its
 * signals are connected here to the screen manager and the in-game screen. The handlers capture
 * nothing and look up their target on each call, so a request that finds no screen is dropped,
 * except for the tutorial.
 */
#include "app/scenes/AppScenes.h"
#include "app/scenes/ingame/IngameScene.h"
#include "game/rules/IngameManager.h"
#include "game/screens/IngameViewController.h"
#include "game/screens/StarPanelController.h"
#include "game/screens/ViewManager.h"

namespace Quillmoor {

namespace {
// The screen manager wakes with the first scene, maybe after this one is built: look it up when
// the session calls.
IngameViewController* Hud() { return ViewManager::Instance ? ViewManager::Instance->IngameViewController() : nullptr; }
}  // namespace

void BuildAppIngameScene(Velm::Scene& scene, const IngameSceneSettings& settings) {
    EnsurePersistentObjects();
    IngameManager& session = BuildIngameScene(scene, settings);
    session.viewRequested.Connect([](ViewType viewType) {
        if (ViewManager::Instance) ViewManager::Instance->OnShowView(viewType);
    });
    session.timeLeftChanged.Connect([](float timeLeft) {
        // The star panel may be missing even when the in-game screen exists, so both are checked.
        if (IngameViewController* hud = Hud(); hud && hud->StarPanel()) hud->StarPanel()->UpdateTime(timeLeft);
    });
    session.coinEffectRequested.Connect([](Velm::Vector3 worldPos, int amount) {
        if (IngameViewController* hud = Hud()) hud->CreateCoinEffect(worldPos, amount);
    });
    session.boostButtonsRequested.Connect([](const LevelData& level) {
        if (IngameViewController* hud = Hud()) hud->InitBoostButtons(level);
    });
    // With no screen to show the tutorial, the session is told at once that it has closed, so that
    // it still gets its answer.
    session.tutorialRequested.Connect([] {
        if (IngameViewController* hud = Hud())
            hud->OnTutorialRequested();
        else if (IngameManager::Instance)
            IngameManager::Instance->OnTutorialClosed();
    });
}

}  // namespace Quillmoor
