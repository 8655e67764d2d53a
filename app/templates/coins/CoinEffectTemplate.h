#pragma once

#include "engine/core/Template.h"

namespace Quillmoor {

// One flying coin or floating amount label (CoinEffectController), for the screens that pay or
// spend coins. Its anchors sit at its parent's centre.
Velm::Template CoinEffectTemplate();

}  // namespace Quillmoor
