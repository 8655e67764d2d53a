/*
 * Switches the ice on and off. BreakState also hides the whole overlay object, which is what makes
 * the piece clickable again; OnInit turns the renderer back on for the next use.
 */
#include "game/rules/FrozenStateController.h"

#include "engine/core/GameObject.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"

namespace Quillmoor {

void FrozenStateController::OnInit() {
    if (frozenOverlay) frozenOverlay->SetEnabled(true);
    if (frozenEffect) frozenEffect->Play();
}

void FrozenStateController::BreakState() {
    if (frozenEffect) frozenEffect->Stop();
    if (frozenOverlay) frozenOverlay->SetEnabled(false);
    gameObject().SetActive(false);
}

}  // namespace Quillmoor
