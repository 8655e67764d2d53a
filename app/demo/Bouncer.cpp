/*
 * Moves its object by the velocity each frame and then turns it about z, both scaled by the same
 * time step.
 */
#include "app/demo/Bouncer.h"

#include "engine/core/Clock.h"
#include "engine/core/Transform.h"

namespace Quillmoor::Demo {

using namespace Velm;

void Bouncer::Update() {
    const float dt = Time::DeltaTime() * speed;
    Vector3 p = transform().LocalPosition();
    p.x += velocity.x * dt;
    p.y += velocity.y * dt;
    // Only a velocity that points outward is flipped, so a piece still past the edge on the next
    // frame keeps heading back in.
    if ((p.x < area.x && velocity.x < 0) || (p.x > area.XMax() && velocity.x > 0)) velocity.x = -velocity.x;
    if ((p.y < area.y && velocity.y < 0) || (p.y > area.YMax() && velocity.y > 0)) velocity.y = -velocity.y;
    transform().SetLocalPosition(p);
    if (spin != 0) {
        Vector3 e = transform().LocalEulerAngles();
        e.z += spin * dt;
        transform().SetLocalEulerAngles(e);
    }
}

}  // namespace Quillmoor::Demo
