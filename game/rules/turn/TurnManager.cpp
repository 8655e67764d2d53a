/*
 * Turns a pointer release over the board into one turn: the nearest cell's piece leaves the board
 * and moves to the tray, matches are cleared, and the level then ends or goes on. HandleTap sets
 * stopControl before starting the turn sequence, and the sequence clears it on a refusal or when
 * play continues. Each exit of the sequence counts the turn as finished, because TurnRunning only
 * compares the two counters.
 */
#include "game/rules/turn/TurnManager.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Camera.h"
#include "game/audio/SoundManager.h"
#include "game/effects/EffectManager.h"
#include "game/input/InputManager.h"
#include "game/rules/CellController.h"
#include "game/rules/FoodController.h"
#include "game/rules/FoodSlotController.h"
#include "game/rules/GridManager.h"
#include "game/rules/IngameManager.h"
#include "game/rules/LevelData.h"
#include "game/rules/SlotManager.h"
#include "game/rules/turn/BoosterManager.h"

namespace Quillmoor {

namespace {

bool Playing(const IngameManager& session) { return session.IngameState == IngameState::Ingame_Playing; }

void PlaySound(const SoundManager::Clip& (SoundManager::*clip)() const) {
    if (SoundManager* sound = SoundManager::Instance) sound->PlaySound((sound->*clip)());
}

}  // namespace

void TurnManager::HandleTap() {
    IngameManager* session = IngameManager::Instance;
    // While a turn waits in one of its co_await steps stopControl is still set, so further taps
    // end here and no second turn starts.
    if (!session || !Playing(*session) || session->stopControl) return;
    GridManager* grid = session->gridManager;
    if (!grid || grid->IsResolvingHazards()) return;

    InputManager::Update();
    // Press and release usually fall in different frames, so where the press began is kept on the
    // session until the release.
    if (InputManager::GetMouseButtonDown(false)) session->touchedUI = InputManager::IsPointerOverUI();
    if (!InputManager::GetMouseButtonUp(false)) return;
    ++releasesHandled_;

    // Only the release counts, and only when its press did not begin over the user interface.
    // While a booster's prompt is shown the release aims that booster instead of taking a piece.
    if (!session->touchedUI) {
        BoosterManager* boosters = BoosterManager::Instance;
        if (boosters && boosters->PromptShown()) {
            boosters->Aim(InputManager::GetMousePosition());
        } else if (const Velm::Camera* camera = Velm::Camera::Main()) {
            const Velm::Vector2 screen = InputManager::GetMousePosition();
            const Velm::Vector3 world = camera->ScreenToWorldPoint({screen.x, screen.y, 0});
            if (Velm::Collider2D* hit = NearestCollider(world.XY())) {
                // The collider's own position is converted, not the tap's, so a tap just past a
                // cell's edge still gives the cell that was picked.
                const GridPosition gridPos = grid->WorldToGrid(hit->transform().Position());
                CellController* cell = grid->GetCell(gridPos);
                if (cell && cell->currentFood) {
                    // Set before the sequence starts; set afterwards, it could undo the release of
                    // control made by a turn that is refused at once.
                    session->stopControl = true;
                    StartSequence(CROnCellClicked(cell, gridPos));
                    PlaySound(&SoundManager::SelectFood);
                }
            }
        }
    }
    session->touchedUI = false;
}

// Neighbouring cells' colliders touch, so a circle near a cell's edge overlaps two or more of
// them: the one whose object lies nearest the tap is the cell under the finger.
Velm::Collider2D* TurnManager::NearestCollider(Velm::Vector2 point) {
    hits_.clear();
    Velm::Physics2D::OverlapCircleAll(point, TAP_RADIUS, hits_);
    Velm::Collider2D* nearest = nullptr;
    float best = 0;
    for (Velm::Collider2D* hit : hits_) {
        const Velm::Vector3 p = hit->transform().Position();
        const float d = Velm::Vector2::Distance({p.x, p.y}, point);
        // The first hit is taken whatever its distance, since best starts at 0. Hits at 0.6 and
        // then 0.4 leave the second; on a tie the earlier one stays, and no hits give null.
        if (!nearest || d < best) {
            nearest = hit;
            best = d;
        }
    }
    return nearest;
}

void TurnManager::Refuse(IngameManager& session) {
    session.stopControl = false;
    lastRefused_ = true;
    ++turnsFinished_;
}

Velm::Sequence TurnManager::CROnCellClicked(CellController* cell, GridPosition gridPos) {
    ++turnsStarted_;
    IngameManager* session = IngameManager::Instance;
    if (!session) {
        ++turnsFinished_;
        co_return;
    }
    GridManager* grid = session->gridManager;
    SlotManager* tray = session->slotManager;
    FoodController* food = cell ? cell->currentFood : nullptr;
    // These tests come before anything is altered, so a refusal has only the control flag to give
    // back.
    if (!grid || !tray || !food || tray->IsFull() || !food->CanBeClicked()) {
        Refuse(*session);
        co_return;
    }
    lastRefused_ = false;

    if (EffectManager* effects = EffectManager::Instance) effects->CreateFoodSelectedEffect(cell->transform().Position());
    if (food->foodState == FoodState::Decay) food->DisableDecayState();
    else if (food->foodState == FoodState::Bomb) food->DisableBombState();

    // The cell is emptied before gravity runs, so that its column has a gap to close; `food` holds
    // the piece for the rest of the turn. BeginFoodPick is paired with EndFoodPick on the last
    // line, and the refusals above return before it.
    cell->currentFood = nullptr;
    grid->BeginFoodPick();
    co_await grid->CRResolvePendingHazards();
    co_await grid->CRApplyGravityToColumn(gridPos.x);

    FoodType targetType = FoodType::None;
    // targetType stays None for an ordinary piece; for a rainbow the tray's lookup fills it in,
    // and that later triggers the type change.
    const int insertIndex = food->IsRainbow() ? tray->GetRainbowInsertIndex(targetType) : tray->GetInsertIndex(food->foodType);
    co_await tray->CRShiftRightFromIndex(insertIndex);

    FoodSlotController* targetSlot = tray->GetSlotAt(insertIndex);
    co_await food->MoveTo(targetSlot->transform().Position(), [targetSlot, food] { targetSlot->currentFood = food; });

    // The rainbow takes its new type before the match test, so it is matched as that type.
    if (targetType != FoodType::None) {
        PlaySound(&SoundManager::RowSpawn);
        if (EffectManager* effects = EffectManager::Instance) effects->CreateFoodSpawnEffect(targetSlot->transform().Position());
        food->ChangeFoodType(targetType);
    }

    co_await tray->CRTryClearMatch3();
    co_await tray->CRCheckAndMoveRainbow();
    co_await grid->CRResolvePendingHazards();

    // The level may have ended during the waits above; control then stays blocked.
    if (Playing(*session)) {
        // Fullness is tested only after clearing, so a piece that took the last slot does not end
        // the level if its match made room.
        if (tray->IsFull() || grid->HasFoodOnVeryTop()) {
            session->HandleGameOver();
        } else {
            ++session->successfulClickCount;
            // With clicksToSpawnRow at 3, two finished turns raise the count to 1 and 2; the third
            // reaches 3, resets it to 0 and pushes up a row. Refused taps never get here.
            if (session->successfulClickCount >= session->currentLevelData->clicksToSpawnRow) {
                session->successfulClickCount = 0;
                co_await grid->CRPushGridUpAndSpawnBottomRow();
            }
            // The rise is one more wait in which play can end, hence the second test.
            if (Playing(*session)) session->stopControl = false;
        }
    }
    ++turnsFinished_;
    grid->EndFoodPick();
}

}  // namespace Quillmoor
