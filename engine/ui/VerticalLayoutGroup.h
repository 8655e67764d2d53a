#pragma once

#include "engine/ui/HorizontalOrVerticalLayoutGroup.h"

namespace Velm::UI {

// Children one below the other from the top (or the bottom, reversed).
class VerticalLayoutGroup final : public HorizontalOrVerticalLayoutGroup {
public:
    VerticalLayoutGroup() : HorizontalOrVerticalLayoutGroup(true) {}
};

}  // namespace Velm::UI
