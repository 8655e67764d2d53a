#pragma once

#include "engine/ui/HorizontalOrVerticalLayoutGroup.h"

namespace Velm::UI {

// Children side by side from the left (or the right, reversed).
class HorizontalLayoutGroup final : public HorizontalOrVerticalLayoutGroup {
public:
    HorizontalLayoutGroup() : HorizontalOrVerticalLayoutGroup(false) {}
};

}  // namespace Velm::UI
