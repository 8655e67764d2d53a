/*
 * Drives one food piece: its picture, the overlay of its hazard state, its flight between
 * positions and the ways a hazard is lifted. The board fills in the state fields and then calls
 * OnInit, which loads the picture and lets ApplyFoodState show the matching overlay. Later
 * questions such as CanBeClicked and IsRainbow are answered from which overlay is visible, so
 * overlay and foodState have to change together.
 */
#include "game/rules/FoodController.h"

#include <algorithm>

#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "game/audio/SoundManager.h"
#include "game/effects/EffectManager.h"
#include "game/rules/BombStateController.h"
#include "game/rules/DecayStateController.h"
#include "game/rules/FrozenStateController.h"
#include "game/rules/RainbowStateController.h"

namespace Quillmoor {

namespace {
bool Shown(const Velm::Component* overlay) { return overlay && overlay->gameObject().ActiveSelf(); }
void Show(Velm::Component* c, bool shown) {
    if (c) c->gameObject().SetActive(shown);
}
}  // namespace

void FoodController::ShowFoodPicture() {
    if (!spriteRenderer) return;
    spriteRenderer->SetSprite(Velm::Engine::Current().GetResources().Load<Velm::Sprite>(FoodIconName(foodType)));
}

void FoodController::OnInit() {
    ShowFoodPicture();
    ApplyFoodState();
}

// Starts from the plain look, because a pooled piece may still carry the overlay of its earlier
// use. A state whose overlay is missing keeps this look, though foodState stays as it was set.
void FoodController::ApplyFoodState() {
    Show(spriteRenderer, true);
    Show(bombState, false);
    Show(frozenState, false);
    Show(decayState, false);
    Show(rainbowState, false);
    switch (foodState) {
        case FoodState::Frozen:
            if (!frozenState) break;
            Show(frozenState, true);
            frozenState->OnInit();
            break;
        case FoodState::Decay:
            if (!decayState) break;
            // Shown before OnInit, since the animation loop ends at once when its object is
            // inactive. The bomb below needs the same order.
            Show(decayState, true);
            decayState->OnInit(this, decayCount);
            break;
        case FoodState::Rainbow:
            if (!rainbowState) break;
            // A rainbow piece has no food of its own until it joins one in the tray.
            foodType = FoodType::None;
            Show(spriteRenderer, false);
            Show(rainbowState, true);
            break;
        case FoodState::Bomb:
            if (!bombState) break;
            // The bomb hides the food it carries until it is defused.
            Show(spriteRenderer, false);
            Show(bombState, true);
            bombState->OnInit(this, bombTime);
            break;
        case FoodState::Normal:
            break;
    }
}

void FoodController::OnOtherFoodSelected() {
    if (Shown(decayState)) decayState->DecreaseDecayCount();
}

Velm::Sequence FoodController::CRMoveToPos(Velm::Vector3 target, std::function<void()> callback) {
    const Velm::Vector3 start = transform().Position();
    float t = 0;
    while (true) {
        // Tested before the step, so the callback runs one frame after the piece has reached the
        // target. With frames of 0.06 s, t goes 0.4, 0.8, 1.2; the last is clamped to 1, and the
        // next frame finishes.
        if (t >= 1) {
            transform().SetPosition(target);
            if (callback) callback();
            co_return;
        }
        t += Velm::Time::DeltaTime() / MOVE_DURATION;
        transform().SetPosition(start + (target - start) * std::min(t, 1.0f));
        co_await Velm::Wait::NextFrame();
    }
}

Velm::SequenceHandle FoodController::MoveTo(Velm::Vector3 target, std::function<void()> callback) {
    return StartSequence(CRMoveToPos(target, std::move(callback)));
}

void FoodController::SetFoodTrailEffect(bool isActive) {
    if (!foodTrailEffect) return;
    if (!isActive)
        foodTrailEffect->Stop();
    else if (!foodTrailEffect->IsPlaying())
        foodTrailEffect->Play();
}

bool FoodController::CanBeClicked() const { return !Shown(frozenState); }

bool FoodController::IsRainbow() const { return Shown(rainbowState); }

bool FoodController::IsShown() const { return gameObject().ActiveInHierarchy(); }

// Does nothing on a piece without visible ice, so it can be called on neighbours without checking
// them first.
void FoodController::UnfreezeIfFrozen() {
    if (!Shown(frozenState)) return;
    if (auto* sound = SoundManager::Instance) sound->PlaySound(sound->FrozenBreak());
    if (auto* effects = EffectManager::Instance) effects->CreateIceBreakEffect(transform().Position());
    frozenState->BreakState();
    foodState = FoodState::Normal;
}

// Setting Normal also cancels a report that is already queued, because the board reads foodState
// when it takes the piece from the queue. The state is not checked here; the caller does that.
void FoodController::DisableDecayState() {
    if (auto* sound = SoundManager::Instance) sound->PlaySound(sound->DecayDisable());
    if (auto* effects = EffectManager::Instance) effects->CreateDecayDisableEffect(transform().Position());
    Show(decayState, false);
    foodState = FoodState::Normal;
}

// Brings back the food picture that ApplyFoodState hid under the bomb, and voids a queued
// explosion in the same way as for decay.
void FoodController::DisableBombState() {
    if (auto* sound = SoundManager::Instance) sound->PlaySound(sound->BombDisable());
    if (auto* effects = EffectManager::Instance) effects->CreateBombDisableEffect(transform().Position());
    Show(spriteRenderer, true);
    Show(bombState, false);
    foodState = FoodState::Normal;
}

void FoodController::ChangeFoodType(FoodType type) {
    foodState = FoodState::Normal;
    // Set before ShowFoodPicture, which builds the picture's name from foodType.
    foodType = type;
    if (spriteRenderer) {
        Show(spriteRenderer, true);
        spriteRenderer->SetEnabled(true);
        ShowFoodPicture();
    }
    Show(rainbowState, false);
    if (auto* effects = EffectManager::Instance) effects->CreateRainbowUpdatedEffect(transform().Position());
}

}  // namespace Quillmoor
