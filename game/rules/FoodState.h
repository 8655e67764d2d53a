#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace Quillmoor {

// The hazard state of a piece.
enum class FoodState : std::int32_t { Normal = 0, Frozen = 1, Decay = 2, Rainbow = 3, Bomb = 4 };

std::string_view FoodStateName(FoodState state);
std::optional<FoodState> ParseFoodState(std::string_view name);

}  // namespace Quillmoor
