/*
 * Gives each booster a fixed 32-bit number and declares its conversion to a name and back; parsing
 * may yield nothing.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace Quillmoor {

// The boosters.
enum class PowerUpType : std::int32_t { Swap = 0, Hammer = 1, Cooler = 2, Disruptor = 3, Basket = 4 };

std::string_view PowerUpTypeName(PowerUpType type);
std::optional<PowerUpType> ParsePowerUpType(std::string_view name);

}  // namespace Quillmoor
