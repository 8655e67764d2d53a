// A level that passes the play checks is played headless through the "Ingame" scene for a few
// seconds of game time, with taps spread over the board.
//
// Most byte mutations of a level break its JSON or push a value out of range, and such an input
// never reaches play. So that play is fuzzed as well as the loader: every input still goes to
// the loader and the validator as it is; a record that loads with play problems has its values
// brought into their ranges and, once the validator accepts it, is played; and half the
// mutations change one value of a record that parses, keeping its JSON whole. The number of
// levels played is printed at exit.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/platform/Json.h"
#include "fuzz/support/FuzzCheck.h"
#include "fuzz/support/FuzzEnvironment.h"
#include "game/rules/GridManager.h"
#include "game/rules/LevelLoader.h"
#include "game/rules/LevelValidator.h"
#include "tools/play/PlayRunner.h"

using namespace Quillmoor;

// libFuzzer's own mutations; absent when the harness runs without libFuzzer (the replay driver),
// which never mutates.
extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t maxSize) __attribute__((weak));

namespace {

struct Counts {
    unsigned long inputs = 0, played = 0, playedAfterRepair = 0;
};
Counts counts;

using V = LevelValidator;

int Clamp(int value, int low, int high) { return std::clamp(value, low, high); }

// Into [low, high], or above `low` when `aboveLow`; a NaN goes to the low end.
float Clamp(float value, float low, float high, bool aboveLow = false) {
    const float floor = aboveLow ? std::nextafter(low, high) : low;
    if (std::isnan(value)) return floor;
    return std::clamp(value, floor, high);
}

// The layout at another size: cells that fit keep their place, new ones are empty.
void Resize(GridData& g, int width, int height) {
    GridData resized;
    resized.gridWidth = width;
    resized.gridHeight = height;
    const std::size_t cells = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    resized.grid.assign(cells, FoodType::None);
    resized.state.assign(cells, FoodState::Normal);
    resized.decayCount.assign(cells, 0);
    resized.bombTime.assign(cells, 0.0f);
    for (int y = 0; y < std::min(height, g.gridHeight); ++y)
        for (int x = 0; x < std::min(width, g.gridWidth); ++x) {
            const std::size_t from = static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * static_cast<std::size_t>(g.gridWidth);
            const std::size_t to = static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
            if (from < g.grid.size()) resized.grid[to] = g.grid[from];
            if (from < g.state.size()) resized.state[to] = g.state[from];
            if (from < g.decayCount.size()) resized.decayCount[to] = g.decayCount[from];
            if (from < g.bombTime.size()) resized.bombTime[to] = g.bombTime[from];
        }
    g = std::move(resized);
}

// Every value the play checks hold to a range is moved to the nearest value inside it; a level
// without customers, or a customer without an order, gets one of the defaults.
void BringIntoRange(LevelData& l) {
    l.levelNumber = Clamp(l.levelNumber, 1, V::MAX_LEVEL_NUMBER);
    GridData& g = l.gridData;
    const int width = Clamp(g.gridWidth, 1, V::MAX_GRID_WIDTH), height = Clamp(g.gridHeight, 1, V::MAX_GRID_HEIGHT);
    if (width != g.gridWidth || height != g.gridHeight) Resize(g, width, height);
    for (int& decay : g.decayCount) decay = Clamp(decay, 0, V::MAX_DECAY_COUNT);
    for (float& fuse : g.bombTime) fuse = Clamp(fuse, 0.0f, V::MAX_SECONDS);
    for (FoodSpawnData& food : l.availableFoods) food.spawnWeight = Clamp(food.spawnWeight, 0.0f, V::MAX_SPAWN_WEIGHT);
    for (FoodStateData& state : l.availableFoodStates) state.spawnWeight = Clamp(state.spawnWeight, 0.0f, V::MAX_SPAWN_WEIGHT);
    if (l.customers.empty()) l.customers.emplace_back();
    if (l.customers.size() > static_cast<std::size_t>(V::MAX_CUSTOMERS)) l.customers.resize(V::MAX_CUSTOMERS);
    for (CustomerData& customer : l.customers) {
        if (customer.foodRequirements.empty()) customer.foodRequirements.emplace_back();
        if (customer.foodRequirements.size() > static_cast<std::size_t>(V::MAX_ORDER_ENTRIES))
            customer.foodRequirements.resize(V::MAX_ORDER_ENTRIES);
        for (FoodRequirement& entry : customer.foodRequirements)
            entry.requiredAmount = Clamp(entry.requiredAmount, 1, V::MAX_REQUIRED_AMOUNT);
        customer.questCompletionReward = Clamp(customer.questCompletionReward, 0, V::MAX_COINS);
        customer.timeLimit = Clamp(customer.timeLimit, 0.0f, V::MAX_SECONDS, true);
    }
    for (PowerUpData& booster : l.powerUps) {
        booster.cost = Clamp(booster.cost, 0, V::MAX_COINS);
        booster.unlockLevel = Clamp(booster.unlockLevel, 1, V::MAX_LEVEL_NUMBER);
    }
    l.clicksToSpawnRow = Clamp(l.clicksToSpawnRow, 1, V::MAX_CLICKS_TO_SPAWN_ROW);
    l.coinReward = Clamp(l.coinReward, 0, V::MAX_COINS);
    l.totalLevelTime = Clamp(l.totalLevelTime, 0.0f, V::MAX_SECONDS, true);
    for (float* percent : {&l.oneStarPercent, &l.twoStarPercent, &l.threeStarPercent}) *percent = Clamp(*percent, 0.0f, 100.0f);
    for (int* amount : {&l.minFoodAmount, &l.maxFoodAmount}) *amount = Clamp(*amount, 0, V::MAX_REQUIRED_AMOUNT);
    for (float* time : {&l.minDemandTime, &l.maxDemandTime, &l.minBombTime, &l.maxBombTime}) *time = Clamp(*time, 0.0f, V::MAX_SECONDS);
    for (int* coins : {&l.minCoinPayout, &l.maxCoinPayout}) *coins = Clamp(*coins, 0, V::MAX_COINS);
    for (int* decay : {&l.minDecayCount, &l.maxDecayCount}) *decay = Clamp(*decay, 0, V::MAX_DECAY_COUNT);
}

// Three seconds of play: taps on cells picked from the input's bytes, a quarter second apart.
void PlayLevel(const LevelData& level, const std::string& record, const std::uint8_t* data, std::size_t size) {
    const std::filesystem::path file = QuillmoorFuzz::ScratchFolder() / "Level_1.json";
    QuillmoorFuzz::WriteBytes(file, record);
    const int width = level.gridData.gridWidth;
    std::string script;
    for (std::size_t i = 0; i < 12; ++i) {
        const unsigned pick = size ? data[(i * 7919) % size] : 0u;
        script += "tap " + std::to_string(pick % static_cast<unsigned>(width)) + " " +
                  std::to_string((pick / 16) % GridManager::VISIBLE_ROWS) + "\nwait 0.25\n";
    }
    Play::PlayOptions options;
    options.level = file;
    options.seed = size ? data[0] : 1u;
    options.script.emplace();
    std::string error;
    QUILLMOOR_FUZZ_CHECK(Play::ParsePlayScript(script, "taps", *options.script, error), "the harness's own script reads");
    const Play::PlayResult result = Play::RunPlay(options);
    QUILLMOOR_FUZZ_CHECK(result.exitCode != 2, result.error.c_str());
    QUILLMOOR_FUZZ_CHECK(result.stored, "the play's record was stored");
}

// The members a mutation may change: every number, string and boolean with the name of the member
// that holds it (an array's items have the array's name), and the arrays whose length may change
// (not the layout's cell arrays, whose length the grid's size fixes).
struct Leaf {
    Velm::Json* value;
    std::string member;
};
void Collect(Velm::Json& node, const std::string& member, std::vector<Leaf>& leaves, std::vector<Velm::Json*>& arrays) {
    if (node.is_object()) {
        for (auto& [name, value] : node.items()) Collect(value, name, leaves, arrays);
    } else if (node.is_array()) {
        const bool cells = member == "grid" || member == "state" || member == "decayCount" || member == "bombTime";
        if (!node.empty() && !cells) arrays.push_back(&node);
        for (Velm::Json& value : node) Collect(value, member, leaves, arrays);
    } else {
        leaves.push_back({&node, member});
    }
}

// One change to a value of the document, or to the length of one of its lists.
void MutateRecord(Velm::Json& doc, std::minstd_rand& rng) {
    std::vector<Leaf> leaves;
    std::vector<Velm::Json*> arrays;
    Collect(doc, "", leaves, arrays);
    if (!arrays.empty() && rng() % 8 == 0) {
        Velm::Json& array = *arrays[rng() % arrays.size()];
        const std::size_t at = rng() % array.size();
        if (rng() % 2)
            array.insert(array.begin() + static_cast<std::ptrdiff_t>(at), array[at]);
        else
            array.erase(at);
        return;
    }
    if (leaves.empty()) return;
    const Leaf& leaf = leaves[rng() % leaves.size()];
    Velm::Json& value = *leaf.value;
    auto pick = [&](auto... values) {
        const std::array<std::common_type_t<decltype(values)...>, sizeof...(values)> all{values...};
        return all[rng() % all.size()];
    };
    if (value.is_number_integer()) {
        const std::int64_t v = value.get<std::int64_t>();
        value = pick(v + 1, v - 1, v * 2, v / 2, -v, std::int64_t{0}, std::int64_t{1}, std::int64_t{-1},
                     static_cast<std::int64_t>(rng() % 1000), std::int64_t{std::numeric_limits<int>::max()},
                     std::int64_t{std::numeric_limits<int>::min()});
    } else if (value.is_number()) {
        const double v = value.get<double>();
        value = pick(v + 1, v - 1, v * 2, v / 2, -v, 0.0, 0.001, static_cast<double>(rng() % 4000), 1e30, -1e30);
    } else if (value.is_boolean()) {
        value = !value.get<bool>();
    } else if (value.is_string()) {
        // A name another member of the same kind uses (a food, a state, a booster).
        std::vector<const Velm::Json*> names;
        for (const Leaf& other : leaves)
            if (other.member == leaf.member && other.value->is_string() && *other.value != value) names.push_back(other.value);
        if (!names.empty()) value = *names[rng() % names.size()];
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    QuillmoorFuzz::PrepareProcess();
    std::atexit([] {
        std::fprintf(stderr, "level_play: %lu of %lu inputs played, %lu of them after their values were brought into range\n",
                     counts.played, counts.inputs, counts.playedAfterRepair);
    });
    return 0;
}

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size, std::size_t maxSize, unsigned int seed) {
    std::minstd_rand rng(seed);
    std::optional<Velm::Json> doc;
    if (rng() % 2) doc = Velm::ParseJsonObject(QuillmoorFuzz::Text(data, size));
    if (!doc) return LLVMFuzzerMutate(data, size, maxSize);
    MutateRecord(*doc, rng);
    const std::string text = Velm::DumpJson(*doc);
    if (text.size() > maxSize) return LLVMFuzzerMutate(data, size, maxSize);
    std::memcpy(data, text.data(), text.size());
    return text.size();
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ++counts.inputs;
    const std::string_view text = QuillmoorFuzz::Text(data, size);
    const LevelLoader::Result loaded = LevelLoader::Parse(text, "Level_1.json");
    if (!loaded) return 0;
    if (LevelValidator::PlayProblems(*loaded.level).empty()) {
        PlayLevel(*loaded.level, std::string(text), data, size);
        ++counts.played;
        return 0;
    }
    LevelData repaired = *loaded.level;
    BringIntoRange(repaired);
    const auto problems = LevelValidator::PlayProblems(repaired);
    QUILLMOOR_FUZZ_CHECK(problems.empty(), ("a level brought into range passes the play checks: " + LevelValidator::Join(problems)).c_str());
    PlayLevel(repaired, Velm::DumpJson(LevelLoader::ToJson(repaired)), data, size);
    ++counts.played;
    ++counts.playedAfterRepair;
    return 0;
}
