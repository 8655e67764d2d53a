#pragma once

#include "engine/core/Component.h"

namespace Velm {
class Transform;
}

namespace Quillmoor {

// A corner of the board's border; `sprite` is the child that carries the picture and turns. The
// picture unrotated is the top-left corner.
class GridCornerController : public Velm::Component {
public:
    Velm::Transform* sprite = nullptr;
    void Setup(bool isLeft, bool isTop);
};

}  // namespace Quillmoor
