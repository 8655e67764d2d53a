/*
 * Chooses once a frame between two ways to set off the same effect. A press outside the interface
 * fires it at the pointer; otherwise a countdown runs and fires it at a random point on reaching
 * zero. Both go through Fire, so the count covers them alike.
 */
#include "app/demo/ClickBurst.h"

#include <string>

#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/RandomGenerator.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TextMesh.h"
#include "engine/ui/EventSystem.h"

namespace Quillmoor::Demo {

using namespace Velm;

void ClickBurst::Update() {
    if (!burst) return;
    Camera* camera = Camera::Main();
    if (camera && Input::GetMouseButtonDown(0) && !OverInterface()) {
        const Vector2 m = Input::MousePosition();
        // The depth of 10 matches the demo camera at z -10, so the point lies on the board's
        // plane.
        const Vector3 w = camera->ScreenToWorldPoint({m.x, m.y, 10});
        Log::Info("Confetti from the pointer at " + std::to_string(static_cast<int>(m.x)) + ", " +
                  std::to_string(static_cast<int>(m.y)));
        Fire(w.x, w.y);
        // Twice the interval, 5 seconds by default, before an automatic burst moves the effect
        // away from the press.
        untilAuto_ = autoInterval * 2;
        return;
    }
    untilAuto_ -= Time::DeltaTime();
    if (untilAuto_ <= 0) {
        // Starting again from the full interval means a long frame gives one burst, not several.
        untilAuto_ = autoInterval;
        Fire(Random::Range(autoArea.x, autoArea.XMax()), Random::Range(autoArea.y, autoArea.YMax()));
    }
}

bool ClickBurst::OverInterface() {
    UI::EventSystem* events = UI::EventSystem::Current();
    return events && events->IsPointerOverGameObject();
}

void ClickBurst::Fire(float x, float y) {
    burst->transform().SetPosition({x, y, 0});
    burst->Stop();
    burst->Play();
    ++fired_;
    if (counter) counter->SetText("bursts: " + std::to_string(fired_));
}

}  // namespace Quillmoor::Demo
