#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace Velm {
class ParticleSystem;
class TextMesh;
}  // namespace Velm

namespace Quillmoor::Demo {

// Moves its burst effect to wherever the pointer is pressed (unless the press lands on the user
// interface) and fires it, and keeps a counter of the bursts on a label. Without any press it
// fires by itself every few seconds somewhere in its area, so that headless runs show it too.
class ClickBurst : public Velm::Component {
public:
    Velm::ParticleSystem* burst = nullptr;
    Velm::TextMesh* counter = nullptr;
    float autoInterval = 2.5f;
    Velm::Rect autoArea{-3, -2.5f, 6, 7.5f};

protected:
    void Update() override;

private:
    static bool OverInterface();
    void Fire(float x, float y);
    float untilAuto_ = 0.5f;
    int fired_ = 0;
};

}  // namespace Quillmoor::Demo
