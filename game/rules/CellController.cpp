/*
 * Tints a board cell, finding the sprite renderer on first use and keeping it; without one the
 * colour is ignored.
 */
#include "game/rules/CellController.h"

#include "engine/core/GameObject.h"
#include "engine/render/SpriteRenderer.h"

namespace Quillmoor {

void CellController::Reset() {
    if (!spriteRenderer) spriteRenderer = gameObject().GetComponent<Velm::SpriteRenderer>();
}

void CellController::SetColor(Velm::Color colour) {
    Reset();
    if (spriteRenderer) spriteRenderer->SetColor(colour);
}

}  // namespace Quillmoor
