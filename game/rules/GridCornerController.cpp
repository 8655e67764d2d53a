/*
 * Turns a border corner's picture child to fit its corner; the object itself stays unrotated.
 */
#include "game/rules/GridCornerController.h"

#include "engine/core/Transform.h"
#include "game/rules/BoardGeometry.h"

namespace Quillmoor {

void GridCornerController::Setup(bool isLeft, bool isTop) {
    if (sprite) sprite->SetLocalEulerAngles({0, 0, CornerRotation(isLeft, isTop)});
}

}  // namespace Quillmoor
