/*
 * Maps foods to their names, names back to foods, and foods to picture paths. The table leaves out
 * None, which both directions handle separately because its value is -1.
 */
#include "game/rules/FoodType.h"

#include <array>
#include <string>

namespace Quillmoor {

namespace {
// Entries must stand in enum order. A surplus name does not compile, but a forgotten one leaves an
// empty string at the end and shifts the names after the gap.
constexpr std::array<std::string_view, FoodTypeCount> kNames{
    "Apple",       "Banana",       "Blueberry",  "Strawberry", "Mango",        "Cherry",    "Coconut",
    "Orange",      "Grapes",       "DragonFruit", "Pear",      "Kiwi",         "Lemon",     "Lime",
    "Papaya",      "Peach",        "Pineapple",  "Pomegranate", "Raspberry",   "Starfruit", "Watermelon",
    "Croissant",   "FrenchFries",  "FriedChicken", "GreekSalad", "GrilledSteak", "HotDog",  "IceCream",
    "Pancake",     "Pizza",        "RoastHam",   "Sandwich",   "Spaghetti",    "SteamedRice", "Sushi",
    "Taco",        "VegetableSoup",
};
}  // namespace

std::string_view FoodTypeName(FoodType type) {
    const int v = static_cast<int>(type);
    if (v == -1) return "None";
    if (v < 0 || v >= FoodTypeCount) return "";
    return kNames[static_cast<std::size_t>(v)];
}

std::optional<FoodType> ParseFoodType(std::string_view name) {
    if (name == "None") return FoodType::None;
    for (std::size_t i = 0; i < kNames.size(); ++i)
        if (kNames[i] == name) return static_cast<FoodType>(i);
    return std::nullopt;
}

// None gives "FoodIcons/None", and a value outside the enum gives just the folder prefix.
std::string FoodIconName(FoodType type) { return "FoodIcons/" + std::string(FoodTypeName(type)); }

}  // namespace Quillmoor
