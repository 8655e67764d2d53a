/*
 * Turns a border piece's sprite about z to the angle StraightRotation gives for its sides; a null
 * sprite is skipped.
 */
#include "game/rules/GridStraightController.h"

#include "engine/core/Transform.h"
#include "game/rules/BoardGeometry.h"

namespace Quillmoor {

void GridStraightController::Setup(bool isTop, bool isBottom, bool isLeft, bool isRight) {
    if (sprite) sprite->SetLocalEulerAngles({0, 0, StraightRotation(isTop, isBottom, isLeft, isRight)});
}

}  // namespace Quillmoor
