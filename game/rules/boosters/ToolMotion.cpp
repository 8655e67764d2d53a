#include "game/rules/boosters/ToolMotion.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Clock.h"
#include "engine/core/Transform.h"

namespace Quillmoor::ToolMotion {

namespace {
constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;
}  // namespace

Velm::Vector3 NlerpRotation(Velm::Vector3 from, Velm::Vector3 to, float t) {
    // A turn about z as a unit quaternion is (cos a/2, sin a/2); the other two parts are zero.
    const float ca = std::cos(from.z * kDegToRad * 0.5f), sa = std::sin(from.z * kDegToRad * 0.5f);
    float cb = std::cos(to.z * kDegToRad * 0.5f), sb = std::sin(to.z * kDegToRad * 0.5f);
    // q and -q are the same rotation; the one nearer the start gives the short way round.
    if (ca * cb + sa * sb < 0) {
        cb = -cb;
        sb = -sb;
    }
    const float c = ca + (cb - ca) * t, s = sa + (sb - sa) * t;
    // Normalising does not change the angle atan2 reads, so it is left out.
    const float z = (c == 0 && s == 0) ? from.z : 2.0f * std::atan2(s, c) / kDegToRad;
    return {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t, z};
}

float Ease(const AnimationCurve& curve, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return curve ? curve(t) : t;
}

Velm::Vector3 RotationOf(const Velm::Transform* part, Space space) {
    if (!part) return {};
    return space == Space::Local ? part->LocalEulerAngles() : part->EulerAngles();
}

Velm::Sequence Turn(Velm::Transform* part, Space space, Velm::Vector3 from, Velm::Vector3 to, float duration,
                    AnimationCurve curve) {
    float elapsed = 0;
    while (elapsed < duration) {
        elapsed += Velm::Time::DeltaTime();
        if (part) {
            const Velm::Vector3 r = NlerpRotation(from, to, Ease(curve, elapsed / duration));
            if (space == Space::Local)
                part->SetLocalEulerAngles(r);
            else
                part->SetEulerAngles(r);
        }
        co_await Velm::Wait::NextFrame();
    }
}

}  // namespace Quillmoor::ToolMotion
