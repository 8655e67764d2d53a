/*
 * Converts food states and power-up types to their names and back through two tables indexed by
 * the enum's value. Parsing is an exact, case-sensitive search.
 */
#include <array>

#include "game/rules/FoodState.h"
#include "game/rules/PowerUpType.h"

namespace Quillmoor {

namespace {
// The order must follow the enum values, since the position is the value: FoodState::Rainbow is 3
// and reads entry 3.
constexpr std::array<std::string_view, 5> kStateNames{"Normal", "Frozen", "Decay", "Rainbow", "Bomb"};
constexpr std::array<std::string_view, 5> kPowerUpNames{"Swap", "Hammer", "Cooler", "Disruptor", "Basket"};

template <typename E, std::size_t N>
std::string_view NameOf(E value, const std::array<std::string_view, N>& names) {
    const int v = static_cast<int>(value);
    // A value outside the table gives an empty name instead of reading past its end.
    return v >= 0 && v < static_cast<int>(N) ? names[static_cast<std::size_t>(v)] : std::string_view{};
}

template <typename E, std::size_t N>
std::optional<E> Parse(std::string_view name, const std::array<std::string_view, N>& names) {
    for (std::size_t i = 0; i < N; ++i)
        if (names[i] == name) return static_cast<E>(i);
    return std::nullopt;
}
}  // namespace

std::string_view FoodStateName(FoodState state) { return NameOf(state, kStateNames); }
std::optional<FoodState> ParseFoodState(std::string_view name) { return Parse<FoodState>(name, kStateNames); }
std::string_view PowerUpTypeName(PowerUpType type) { return NameOf(type, kPowerUpNames); }
std::optional<PowerUpType> ParsePowerUpType(std::string_view name) { return Parse<PowerUpType>(name, kPowerUpNames); }

}  // namespace Quillmoor
