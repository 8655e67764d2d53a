#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Quillmoor {

// The kind of a food piece. The name of a value is also the name of its picture
// ("FoodIcons/Apple") and the text used wherever a food is shown by name.
enum class FoodType : std::int32_t {
    None = -1,
    Apple = 0,
    Banana,
    Blueberry,
    Strawberry,
    Mango,
    Cherry,
    Coconut,
    Orange,
    Grapes,
    DragonFruit,
    Pear,
    Kiwi,
    Lemon,
    Lime,
    Papaya,
    Peach,
    Pineapple,
    Pomegranate,
    Raspberry,
    Starfruit,
    Watermelon,
    Croissant,
    FrenchFries,
    FriedChicken,
    GreekSalad,
    GrilledSteak,
    HotDog,
    IceCream,
    Pancake,
    Pizza,
    RoastHam,
    Sandwich,
    Spaghetti,
    SteamedRice,
    Sushi,
    Taco,
    VegetableSoup,
};

// Number of real foods (None excluded); values run from 0 to FoodTypeCount - 1.
constexpr int FoodTypeCount = 37;

// "Apple", ..., "None" for None; "" for a value outside the enumeration.
std::string_view FoodTypeName(FoodType type);
// The food with that exact name ("None" included), or nothing.
std::optional<FoodType> ParseFoodType(std::string_view name);
// The picture of a food: "FoodIcons/" and its name.
std::string FoodIconName(FoodType type);

}  // namespace Quillmoor
