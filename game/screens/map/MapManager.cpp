/*
 * Lays out the level map once, then each frame turns pointer input into a target position and lets
 * a spring carry the map root there. Dragging and snapping write only targetZ; Glide is what moves
 * the root. closestItem is the stop the glide is heading for, and Update makes it targetItem and
 * enlarges it on arrival.
 */
#include "game/screens/map/MapManager.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "engine/core/Clock.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/physics/Physics.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Camera.h"
#include "game/common/ViewType.h"
#include "game/input/InputManager.h"
#include "game/progress/PlayerDataHandler.h"
#include "game/rules/LevelData.h"
#include "game/screens/LevelViewController.h"
#include "game/screens/ViewManager.h"
#include "game/screens/map/LevelItemController.h"
#include "game/screens/map/MapItemController.h"

namespace Quillmoor {

MapManager* MapManager::Instance = nullptr;

namespace {
// Within this of its target the glide has arrived and the stop in focus is enlarged.
constexpr float kArrival = 0.2f;
// Below these the spring is at rest: the map stops on its target instead of creeping towards it
// for hundreds of frames, each of which would have to be drawn.
constexpr float kRestDistance = 1e-4f;
constexpr float kRestSpeed = 1e-3f;
}  // namespace

void MapManager::Awake() {
    Instance = this;
    if (!mapTrans) {
        Velm::Log::Error("The level map has no map root; it scrolls its own object");
        mapTrans = &transform();
    }
}

void MapManager::OnDestroy() {
    // A newer map may already have taken Instance, and its pointer must survive the end of this
    // one.
    if (Instance == this) Instance = nullptr;
}

void MapManager::Start() {
    Velm::Time::SetTargetFrameRate(60);
    if (ViewManager::Instance) ViewManager::Instance->OnShowView(ViewType::LEVEL_VIEW);
    InputManager::Initialize();
    BuildMap(LevelData::LastPlayableLevel(), PlayerDataHandler::GetCurrentLevel());
}

float MapManager::MapZ() const { return mapTrans->Position().z; }

void MapManager::BuildMap(int lastLevel, int currentLevel) {
    const int perMap = std::max(1, levelItemPerMap);
    upperLimit = lowerLimit = targetZ = originalZ = 0;
    if (mapItemTemplates.empty()) {
        Velm::Log::Error("The level map has no map piece templates; it shows no levels");
        return;
    }
    // Rounds up: 12 levels at 5 per piece make 3 pieces, holding 5, 5 and 2 stops.
    const int pieces = lastLevel > 0 ? (lastLevel + perMap - 1) / perMap : 0;
    levelItems.reserve(static_cast<std::size_t>(std::max(0, lastLevel)));
    mapItems.reserve(static_cast<std::size_t>(pieces));
    std::vector<int> levels;
    levels.reserve(static_cast<std::size_t>(perMap));
    Velm::Vector3 position{0, 0, 0};
    float firstLength = 0;
    int first = 1;
    for (int i = 0; i < pieces; ++i) {
        const Velm::Template& pieceTemplate = mapItemTemplates[static_cast<std::size_t>(i) % mapItemTemplates.size()];
        Velm::GameObject& o = pieceTemplate.Instantiate(mapTrans);
        o.transform().SetLocalEulerAngles({0, 0, 0});
        o.transform().SetPosition(position);
        auto* piece = o.GetComponent<MapItemController>();
        if (!piece) {
            Velm::Log::Error("The map piece template '" + pieceTemplate.Name() + "' has no map piece; the map ends before level " +
                             std::to_string(first));
            Velm::GameObject::DestroyImmediate(&o);
            break;
        }
        const int n = std::min(perMap, lastLevel - first + 1);
        levels.clear();
        for (int k = 0; k < n; ++k) levels.push_back(first + k);
        piece->OnInit(levels);
        mapItems.push_back(piece);
        for (LevelItemController* item : piece->levelItems) {
            levelItems.push_back(item);
            if (item->Level() == currentLevel) currentItem = closestItem = item;
        }
        if (i == 0) firstLength = piece->Length();
        position = position + Velm::Vector3{0, 0, piece->Length()};
        first += n;
    }
    // Scrolling forward moves the root towards negative z. Three pieces 10 long leave position.z
    // at 30, so the lower limit is -20, which brings the last piece to where the first began.
    upperLimit = 0;
    // A map shorter than its first piece has nowhere to scroll.
    lowerLimit = std::min(upperLimit, -(position.z - firstLength));
    // The negated z of a stop is the root position that brings it to the focus, given that the
    // root stands at 0 during layout.
    originalZ = currentItem ? std::clamp(-currentItem->transform().Position().z, lowerLimit, upperLimit) : 0.0f;
    targetZ = originalZ;
    // Done after the loop over pieces because the last stop of one piece connects to the first
    // stop of the next.
    for (std::size_t k = 0; k < levelItems.size(); ++k)
        levelItems[k]->CacheNextLevel(k + 1 < levelItems.size() ? levelItems[k + 1] : nullptr);
}

void MapManager::Update() {
    InputManager::Update();
    // Input comes before the glide, so a new target takes effect in the same frame.
    HandleInput();
    Glide(Velm::Time::DeltaTime());
    // Comparing with targetItem makes Enlarge run once per arrival instead of restarting the
    // scaling every frame.
    if (std::abs(MapZ() - targetZ) <= kArrival && closestItem && closestItem != targetItem) {
        targetItem = closestItem;
        targetItem->Enlarge();
    }
}

void MapManager::HandleInput() {
    const Velm::Vector2 pointer = InputManager::GetMousePosition();
    if (InputManager::GetMouseButtonDown(true)) {
        if (const Velm::Camera* camera = Velm::Camera::Main()) {
            const Velm::RaycastHit hit = Velm::Physics::Raycast(camera->ScreenPointToRay(pointer), RaycastDistance);
            // A press that hits any collider ends here, so a drag starts only when the ray hits
            // nothing or there is no main camera.
            if (hit) {
                for (LevelItemController* item : levelItems) {
                    if (static_cast<Velm::Collider*>(item->sphereCollider) != hit.collider) continue;
                    LevelViewController* screen = ViewManager::Instance ? ViewManager::Instance->LevelViewController() : nullptr;
                    if (screen) screen->ShowConfirmPanel(item->Level());
                    break;
                }
                return;
            }
        }
        dragging = true;
        lastInputPos = pointer;
    } else if (InputManager::GetMouseButton(false) && dragging) {
        ScrollMap(pointer.y - lastInputPos.y);
        lastInputPos = pointer;
    } else if (InputManager::GetMouseButtonUp(false) && dragging) {
        // Must run before closestItem is cleared, since it shrinks the stop that closestItem
        // names.
        ShrinkFocused(nullptr);
        dragging = false;
        closestItem = nullptr;
        SnapToClosest();
    }
}

void MapManager::Glide(float dt) {
    // The critically damped spring of Game Programming Gems 4 (no speed limit).
    const float z = MapZ();
    // With smoothing 0.2 omega is 10. At rest 1 unit from the target, a frame of 0.016 s gives x =
    // 0.16 and e of about 0.85, leaving about 0.99 to go and a speed of about 1.36 towards the
    // target.
    const float omega = 2.0f / std::max(smoothing, MinSmoothing);
    const float x = omega * dt;
    const float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float c = z - targetZ;
    const float tmp = (velocityY + omega * c) * dt;
    velocityY = (velocityY - omega * tmp) * e;
    float next = targetZ + (c + tmp) * e;
    // True when the step reaches or crosses the target: going from 0 to 1, a next of 1.1 lands on
    // 1. Clearing the speed stops the spring from swinging back.
    if ((targetZ - z > 0.0f) == (next > targetZ)) {
        next = targetZ;
        velocityY = 0;
    } else if (std::abs(next - targetZ) < kRestDistance && std::abs(velocityY) < kRestSpeed) {
        next = targetZ;
        velocityY = 0;
    }
    mapTrans->SetPosition({0, 0, next});
}

void MapManager::ScrollMap(float delta) {
    const float dt = Velm::Time::DeltaTime();
    // Measured from where the map is now, not from targetZ. A move of 20 pixels at speed 10 in a
    // 1/60 s frame adds about 3.3 units.
    float z = MapZ() + scrollSpeed * delta * dt;
    // At elasticity 50 and 1/60 s the pull is about 0.83, so 3 units past an end become 0.5. The
    // clamp lets a long frame reach the limit but not cross it.
    const float pull = std::clamp(dt * elasticity, 0.0f, 1.0f);
    if (z > upperLimit)
        z += (upperLimit - z) * pull;
    else if (z < lowerLimit)
        z += (lowerLimit - z) * pull;
    targetZ = std::clamp(z, lowerLimit - Overscroll, upperLimit + Overscroll);
}

void MapManager::SnapToClosest() {
    const float root = MapZ();
    LevelItemController* best = nullptr;
    float bestDistance = std::numeric_limits<float>::infinity();
    for (LevelItemController* item : levelItems) {
        // Distance from the focus once the glide has ended. With the root at -4, a stop at z 3
        // lies 7 along the map; a targetZ of -6 will leave it 1 away.
        const float distance = std::abs(item->transform().Position().z - root + targetZ);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = item;
        }
    }
    if (best) {
        closestItem = best;
        targetZ = std::clamp(-(best->transform().Position().z - root), lowerLimit, upperLimit);
    }
    // A map released past an end returns to that end, whatever stop was chosen; closestItem stays
    // set and is enlarged there.
    if (root > upperLimit)
        targetZ = upperLimit;
    else if (root < lowerLimit)
        targetZ = lowerLimit;
}

void MapManager::SnapToCurrent() {
    targetZ = originalZ;
    // Runs while closestItem still names the old stop, which would otherwise stay enlarged.
    ShrinkFocused(currentItem);
    closestItem = currentItem;
}

void MapManager::ShrinkFocused(LevelItemController* keep) {
    // The stop last enlarged is shrunk as well: it may differ from the one nearest the focus (a
    // press while the map was still gliding), and a glide back to it must enlarge it again.
    if (closestItem && closestItem != keep) closestItem->Shrink();
    // The last condition avoids shrinking a stop twice when both pointers name it.
    if (targetItem && targetItem != keep && targetItem != closestItem) targetItem->Shrink();
    if (targetItem != keep) targetItem = nullptr;
}

}  // namespace Quillmoor
