#pragma once

#include "engine/core/Component.h"

namespace Velm {
class ParticleSystem;
class SpriteRenderer;
}  // namespace Velm

namespace Quillmoor {

// The ice over a frozen piece, with its shimmer effect.
class FrozenStateController : public Velm::Component {
public:
    Velm::SpriteRenderer* frozenOverlay = nullptr;
    Velm::ParticleSystem* frozenEffect = nullptr;  // may be missing

    void OnInit();
    void BreakState();
};

}  // namespace Quillmoor
