#pragma once

#include "engine/core/Component.h"

namespace Velm {
class Transform;
}

namespace Quillmoor {

// A straight piece of the board's border; the picture unrotated is the top edge.
class GridStraightController : public Velm::Component {
public:
    Velm::Transform* sprite = nullptr;
    void Setup(bool isTop, bool isBottom, bool isLeft, bool isRight);
};

}  // namespace Quillmoor
