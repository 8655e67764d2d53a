#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/rules/FoodType.h"
#include "game/rules/LevelData.h"

namespace Quillmoor::LevelTool {

// What a level author chooses; everything else follows from the seed.
struct GeneratorKnobs {
    std::uint32_t seed = 1;
    int levelNumber = 1;
    int width = 6;
    // Rows of the layout, the food queue that feeds the board (it shows 6, starting with 3);
    // 0: as many as the orders and the spare triples need.
    int depth = 0;
    std::vector<FoodType> foods;  // the level's foods; when empty, foodCount of them by the seed
    int foodCount = 4;
    int customers = 2;
    int minUnits = 1, maxUnits = 2;  // triples one customer orders
    int maxOrderFoods = 2;           // different foods in one order
    float patience = 60;             // a customer's time for a one-triple order
    float patiencePerUnit = 25;      // and for each further triple
    int customerReward = 20;
    // Triples nobody orders, mixed into the queue; -1: as many as the ordered triples, or as
    // many as fill the depth when it is given. Never fewer than fill the board's first three rows.
    int spareTriples = -1;
    // How far the pieces of one order stray from where its customer arrives in the queue, as a
    // share of the whole queue (0: the order's pieces come together).
    float scatter = 0.25f;
    int frozen = 0, decay = 0, bombs = 0, rainbows = 0;
    int minDecayCount = 6, maxDecayCount = 9;
    float minBombTime = 30, maxBombTime = 45;
    float time = 180;
    float oneStar = 30, twoStar = 60, threeStar = 90;
    int rise = 6;  // clicks per rise
    int coinReward = 10;
};

// Builds levels from knobs: the orders, a layout that holds every ordered food in whole triples
// (orders in customer order along the queue, spare triples anywhere), and the hazards on pieces
// whose loss the layout can bear. The engine's seeded generator makes every choice, so the same
// knobs give the same level.
class LevelGenerator {
public:
    // The level, or nothing with `error` when the knobs cannot be met.
    static std::optional<LevelData> Generate(const GeneratorKnobs& knobs, std::string& error);

    // Reads the knob options of `generate` ("--width 6", "--foods Apple,Kiwi", "--units 1-3" ...);
    // arguments it does not know go to `rest` in order. False with `error` on a bad value.
    static bool ParseKnobs(const std::vector<std::string>& args, GeneratorKnobs& knobs, std::vector<std::string>& rest,
                           std::string& error);
    static const char* KnobUsage();

    // The level as its file holds it: the record's JSON with each row of the layout on one line.
    static std::string ToText(const LevelData& level);
};

}  // namespace Quillmoor::LevelTool
