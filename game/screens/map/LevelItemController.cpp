/*
 * Shows the player's progress on one map stop, draws its connector and animates its focus scale.
 * The map piece calls OnInit as it makes the stop; CacheNextLevel waits until the whole map is
 * laid out, since it needs the positions of both ends.
 */
#include "game/screens/map/LevelItemController.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Clock.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextMesh.h"
#include "game/progress/PlayerDataHandler.h"

namespace Quillmoor {

void LevelItemController::OnInit(int level) {
    level_ = level;
    if (levelText) levelText->SetText(std::to_string(level));
    const int current = PlayerDataHandler::GetCurrentLevel();
    // The current level itself is open: with current 5, stops 1 to 5 are unlocked and 6 is locked.
    const bool locked = current < level;
    if (stopPicture && currentSprite && level == current) stopPicture->SetSprite(currentSprite);
    // MapManager recognises a pressed stop by this collider, so it is enabled on unlocked stops
    // only.
    if (sphereCollider) sphereCollider->SetEnabled(!locked);
    if (activeTrans) activeTrans->gameObject().SetActive(!locked);
    if (disableTrans) disableTrans->gameObject().SetActive(locked);

    const int stars = PlayerDataHandler::GetStar(level);
    const auto paint = [](Velm::SpriteRenderer* star, Velm::Color c) {
        if (star) star->SetColor(c);
    };
    // Stars fill from the left: 2 lights left and centre. A count outside 1 to 3 lights none.
    paint(leftStar, stars >= 1 && stars <= 3 ? activeColor : disableColor);
    paint(centerStar, stars >= 2 && stars <= 3 ? activeColor : disableColor);
    paint(rightStar, stars == 3 ? activeColor : disableColor);
}

void LevelItemController::CacheNextLevel(const LevelItemController* next) {
    if (!lineTrans) return;
    if (!next) {
        lineTrans->gameObject().SetActive(false);
        return;
    }
    const Velm::Vector3 from = transform().Position();
    const Velm::Vector3 to = next->transform().Position();
    const Velm::Vector3 offset = to - from;
    const float distance = offset.Length();
    const Velm::Vector3 direction = distance < 0.00001f ? Velm::Vector3{} : offset * (1.0f / distance);
    // The forward axis (+z) turned about x (pitch) and then y (yaw) onto the direction.
    const float yaw = std::atan2(direction.x, direction.z) * Velm::Rad2Deg;
    // Rounding can push the component slightly past 1, where asin gives NaN. An offset of (2, 0,
    // 2) gives pitch 0 and yaw 45.
    const float pitch = std::asin(std::clamp(-direction.y, -1.0f, 1.0f)) * Velm::Rad2Deg;
    const Velm::Vector3 parentEuler = lineTrans->Parent() ? lineTrans->Parent()->EulerAngles() : Velm::Vector3{};
    lineTrans->SetLocalEulerAngles(Velm::Vector3{pitch, yaw, 0} - parentEuler);
    lineTrans->SetLocalScale({1, 1, distance});
    lineTrans->gameObject().SetActive(true);
}

Velm::Transform* LevelItemController::Visual() const {
    return transform().ChildCount() > 0 ? transform().GetChild(0) : nullptr;
}

void LevelItemController::ScaleTo(Velm::Vector3 target) {
    if (!Visual()) return;
    // The old sequence must end first, or two would write the scale in the same frames.
    StopSequence(scaling_);
    targetScale_ = target;
    if (!gameObject().ActiveInHierarchy()) {
        Visual()->SetLocalScale(target);
        return;
    }
    scaling_ = StartSequence(CRScale(target));
}

Velm::Sequence LevelItemController::CRScale(Velm::Vector3 target) {
    Velm::Transform* visual = Visual();
    // Starting from the present scale avoids a jump: a shrink begun at 0.0125 runs from there to
    // 0.01.
    const Velm::Vector3 start = visual->LocalScale();
    float elapsed = 0;
    while (elapsed < ScaleTime) {
        co_await Velm::Wait::NextFrame();
        elapsed += Velm::Time::DeltaTime();
        const float f = std::clamp(elapsed / ScaleTime, 0.0f, 1.0f);
        visual->SetLocalScale(Velm::Vector3::Lerp(start, target, f));
    }
    visual->SetLocalScale(target);
}

}  // namespace Quillmoor
