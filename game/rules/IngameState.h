#pragma once

#include <cstdint>

namespace Quillmoor {

// The state of a play session. There is no value 1.
enum class IngameState : std::int32_t { Ingame_Playing = 0, Ingame_GameOver = 2, Ingame_CompleteLevel = 3 };

}  // namespace Quillmoor
