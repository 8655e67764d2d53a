#pragma once

#include <vector>

#include "engine/core/Sequence.h"
#include "engine/core/Template.h"

namespace Velm {
class GameObject;
}

namespace Quillmoor {

// The copies of one kind of one-shot effect, playing or finished, in creation order.
struct EffectList {
    Velm::Template effectTemplate;
    std::vector<Velm::GameObject*> copies;
    // The play routine last started for each copy, by index.
    std::vector<Velm::SequenceHandle> plays;
};

}  // namespace Quillmoor
