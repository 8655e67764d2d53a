/*
 * Counts the units received for one order entry and mirrors the count in its text, mark and a
 * short bounce. OnInit sets the resting scale that each interrupted bounce returns to, so it must
 * run before UpdateProgress.
 */
#include "game/customers/FoodItemController.h"

#include <string>

#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextMesh.h"

namespace Quillmoor {
namespace {

constexpr float kBounceHalf = 0.15f;
constexpr float kBounceScale = 1.3f;

}  // namespace

void FoodItemController::OnInit(int requiredAmount, Quillmoor::FoodType type) {
    // Comes before the scale is read; otherwise an entry set up in mid-bounce would take its
    // enlarged scale as the resting one.
    EndBounce();
    restScale = transform().LocalScale();
    if (foodImage) foodImage->SetSprite(Velm::Engine::Current().GetResources().Load<Velm::Sprite>(FoodIconName(type)));
    requiredFoodAmount = requiredAmount;
    if (amountText) amountText->SetText("0/" + std::to_string(requiredAmount));
    currentAmount = 0;
    isCompleted = false;
    foodType = type;
    // Undoes the hiding done by UpdateProgress when an earlier order was completed.
    if (amountText) amountText->gameObject().SetActive(true);
    SetMarked(false);
}

void FoodItemController::UpdateProgress() {
    ++currentAmount;
    if (amountText) amountText->SetText(std::to_string(currentAmount) + "/" + std::to_string(requiredFoodAmount));
    if (currentAmount >= requiredFoodAmount) {
        isCompleted = true;
        if (amountText) amountText->gameObject().SetActive(false);
        SetMarked(true);
    }
    // The new bounce takes the current scale as its base, so the old one has to be reset first.
    EndBounce();
    bounceHandle = StartSequence(CRBounceEffect());
}

void FoodItemController::SetMarked(bool completed) {
    if (markedImage) markedImage->gameObject().SetActive(completed);
}

Velm::Vector3 FoodItemController::GetWorldPosition() const {
    const Velm::Vector3 position = transform().Position();
    const Velm::Camera* camera = Velm::Camera::Main();
    if (!camera) return position;
    // Keeps the entry's spot on the screen but moves it to a fixed depth, 10 units beyond the near
    // plane: a near plane at 0.3 gives a depth of 10.3.
    Velm::Vector3 screen = camera->WorldToScreenPoint(position);
    screen.z = camera->NearClipPlane() + 10.0f;
    return camera->ScreenToWorldPoint(screen);
}

// Grows to 1.3 times the starting scale in 0.15 seconds, then shrinks back in the same time.
// Clamping the fraction keeps a long frame from overshooting.
Velm::Sequence FoodItemController::CRBounceEffect() {
    const Velm::Vector3 s0 = transform().LocalScale();
    const Velm::Vector3 peak = s0 * kBounceScale;
    for (int half = 0; half < 2; ++half) {
        const Velm::Vector3 from = half == 0 ? s0 : peak;
        const Velm::Vector3 to = half == 0 ? peak : s0;
        float elapsed = 0;
        while (elapsed < kBounceHalf) {
            elapsed += Velm::Time::DeltaTime();
            const float f = Velm::Mathf::Clamp01(elapsed / kBounceHalf);
            transform().SetLocalScale(Velm::Vector3::Lerp(from, to, f));
            co_await Velm::Wait::NextFrame();
        }
    }
    transform().SetLocalScale(s0);
}

void FoodItemController::EndBounce() {
    if (bounceHandle.Valid()) {
        StopSequence(bounceHandle);
        bounceHandle = {};
        transform().SetLocalScale(restScale);
    }
}

// Restores the scale here too, so an entry hidden in mid-bounce does not reappear enlarged.
void FoodItemController::OnDisable() {
    if (bounceHandle.Valid()) {
        bounceHandle = {};
        transform().SetLocalScale(restScale);
    }
}

}  // namespace Quillmoor
