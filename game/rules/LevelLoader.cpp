/*
 * Turns level records into LevelData and back, and finds them below the resource root. Text passes
 * from Parse to FromJson and on to ReadLevel, which fills a fresh record through one small reader
 * per kind of value. Each reader gets the path of its member, such as "customers[2].timeLimit",
 * and throws with it on the first problem. FromJson catches the exception and returns it as a
 * message, so callers see either a level or an error. Load alone adds the play checks; files and
 * text read directly are checked for form only.
 */
#include "game/rules/LevelLoader.h"

#include <cstdint>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>
#include <stdexcept>

#include "engine/core/Engine.h"
#include "engine/core/Resources.h"
#include "game/rules/LevelValidator.h"

namespace Quillmoor {

namespace {

using Velm::Json;

// Thrown inside the reader only; turned into the result's message.
struct LevelError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Words for the "found ..." part of a message. The library keeps signed and unsigned integers as
// separate kinds, and both read as "an integer" here.
const char* KindOf(const Json& v) {
    switch (v.type()) {
        case Json::value_t::object: return "an object";
        case Json::value_t::array: return "an array";
        case Json::value_t::string: return "a string";
        case Json::value_t::boolean: return "a boolean";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned: return "an integer";
        case Json::value_t::number_float: return "a number with a fraction";
        case Json::value_t::null: return "null";
        default: return "something else";
    }
}

// Being marked noreturn lets the enumeration readers end with this call and no return value after
// it.
[[noreturn]] void Fail(const std::string& member, const std::string& problem) {
    throw LevelError("member \"" + member + "\" " + problem);
}

// The top level has an empty path, so its members get no leading dot: "coinReward", but
// "gridData.grid" one level down.
std::string Join(const std::string& path, std::string_view member) {
    return path.empty() ? std::string(member) : path + "." + std::string(member);
}

// Positions count from 0, so the first customer is "customers[0]".
std::string Index(const std::string& path, std::size_t i) { return path + "[" + std::to_string(i) + "]"; }

// Takes whole numbers only: 3 passes, while 3.0 is stored as a floating value and is refused. A
// number outside the int range fails instead of wrapping.
int ReadInt(const Json& v, const std::string& member) {
    if (!v.is_number_integer()) Fail(member, std::string("must be an integer, found ") + KindOf(v));
    // Unsigned values are compared in their own type first. Read as a signed 64-bit number, a very
    // large one could turn negative and slip past the upper check.
    if (v.is_number_unsigned()) {
        if (v.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<int>::max()))
            Fail(member, "is out of range");
        return static_cast<int>(v.get<std::uint64_t>());
    }
    const auto value = v.get<std::int64_t>();
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        Fail(member, "is out of range");
    return static_cast<int>(value);
}

// Integers are accepted too, so 30 and 30.0 both work. The range is tested on the double before
// narrowing, because converting a value beyond the float range is undefined; 1e39 is refused here.
float ReadFloat(const Json& v, const std::string& member) {
    if (!v.is_number()) Fail(member, std::string("must be a number, found ") + KindOf(v));
    const double d = v.get<double>();
    if (d > std::numeric_limits<float>::max() || d < -std::numeric_limits<float>::max()) Fail(member, "is out of range");
    return static_cast<float>(d);
}

// Returns a reference into the document, not a copy, so it must not be kept longer than the
// document.
const std::string& ReadString(const Json& v, const std::string& member) {
    if (!v.is_string()) Fail(member, std::string("must be a string, found ") + KindOf(v));
    return v.get_ref<const std::string&>();
}

// The name must be one ParseFoodType knows; the refused text is quoted in the message. The two
// readers below work the same way for states and boosters.
FoodType ReadFood(const Json& v, const std::string& member) {
    const std::string& s = ReadString(v, member);
    if (auto f = ParseFoodType(s)) return *f;
    Fail(member, "names no food: \"" + s + "\"");
}

FoodState ReadState(const Json& v, const std::string& member) {
    const std::string& s = ReadString(v, member);
    if (auto f = ParseFoodState(s)) return *f;
    Fail(member, "names no food state: \"" + s + "\"");
}

PowerUpType ReadPowerUp(const Json& v, const std::string& member) {
    const std::string& s = ReadString(v, member);
    if (auto f = ParsePowerUpType(s)) return *f;
    Fail(member, "names no booster: \"" + s + "\"");
}

// The path is empty only for the whole document, which is then called "(document)" in the message.
// The value is returned so that ObjectReader can check and bind it in one step.
const Json& RequireObject(const Json& v, const std::string& member) {
    if (!v.is_object()) Fail(member.empty() ? std::string("(document)") : member, std::string("must be an object, found ") + KindOf(v));
    return v;
}

const Json& RequireArray(const Json& v, const std::string& member) {
    if (!v.is_array()) Fail(member, std::string("must be an array, found ") + KindOf(v));
    return v;
}

// Walks the members of one object: each known member is read by its handler, anything else is an
// error, and required members must have been seen.
class ObjectReader {
public:
    // Members are initialized in the order they are declared, so object_ is checked with the path
    // before path_ moves it away. Swapping the two fields would put an emptied path in the
    // message.
    ObjectReader(const Json& object, std::string path) : object_(RequireObject(object, path)), path_(std::move(path)) {}

    // Looks a member up and runs its handler at once, so a later call can use what an earlier one
    // read. When an optional member is absent the handler does not run and the field keeps its
    // default.
    template <typename F>
    ObjectReader& Member(std::string_view name, F&& read, bool required = false) {
        // Noted before the lookup, for a required or optional member alike, as RejectUnknown
        // compares against this list.
        known_.emplace_back(name);
        auto it = object_.find(std::string(name));
        if (it == object_.end()) {
            if (required) Fail(Join(path_, name), "is missing");
            return *this;
        }
        read(*it, Join(path_, name));
        return *this;
    }

    // Call it after the last Member call: a name not yet declared would be reported as unknown.
    // This is what turns a misspelled optional member into an error instead of a silent default.
    void RejectUnknown() const {
        for (auto it = object_.begin(); it != object_.end(); ++it) {
            bool found = false;
            for (const auto& k : known_) found = found || k == it.key();
            if (!found) Fail(Join(path_, it.key()), "is not a member of this record");
        }
    }

private:
    // Refers to the caller's value, which must outlive the reader.
    const Json& object_;
    std::string path_;
    std::vector<std::string> known_;
};

// Items are read in order, each with its own indexed path, and the first bad one ends the whole
// read through the exception.
template <typename T, typename F>
std::vector<T> ReadArray(const Json& v, const std::string& member, F&& readItem) {
    RequireArray(v, member);
    std::vector<T> out;
    out.reserve(v.size());
    for (std::size_t i = 0; i < v.size(); ++i) out.push_back(readItem(v[i], Index(member, i)));
    return out;
}

// The length must match exactly: a grid 3 wide and 2 high needs 6 entries. An array written as []
// therefore fails too, so a cell vector that is still empty afterwards means the member was left
// out.
template <typename T, typename F>
void ReadCellArray(const Json& v, const std::string& member, std::size_t cells, std::vector<T>& out, F&& readItem) {
    out = ReadArray<T>(v, member, readItem);
    if (out.size() != cells)
        Fail(member, "has " + std::to_string(out.size()) + " entries, expected " + std::to_string(cells) +
                         " (gridWidth x gridHeight)");
}

// The order matters: width and height are read and checked first, because the expected length of
// the four arrays comes from them.
GridData ReadGrid(const Json& v, const std::string& path) {
    GridData g;
    ObjectReader r(v, path);
    r.Member("gridWidth", [&](const Json& m, const std::string& p) { g.gridWidth = ReadInt(m, p); }, true);
    r.Member("gridHeight", [&](const Json& m, const std::string& p) { g.gridHeight = ReadInt(m, p); }, true);
    // Tested before the cell count is taken, so a zero or negative size never becomes an array
    // length. The upper limits belong to LevelValidator.
    if (g.gridWidth < 1) Fail(Join(path, "gridWidth"), "must be at least 1");
    if (g.gridHeight < 1) Fail(Join(path, "gridHeight"), "must be at least 1");
    const std::size_t cells = g.CellCount();
    r.Member("grid", [&](const Json& m, const std::string& p) { ReadCellArray(m, p, cells, g.grid, ReadFood); }, true);
    r.Member("state", [&](const Json& m, const std::string& p) { ReadCellArray(m, p, cells, g.state, ReadState); });
    r.Member("decayCount", [&](const Json& m, const std::string& p) { ReadCellArray(m, p, cells, g.decayCount, ReadInt); });
    r.Member("bombTime", [&](const Json& m, const std::string& p) { ReadCellArray(m, p, cells, g.bombTime, ReadFloat); });
    // All six names have been declared by now, so anything left over is foreign.
    r.RejectUnknown();
    // Arrays left out are all Normal, 0 and 0.
    if (g.state.empty()) g.state.assign(cells, FoodState::Normal);
    if (g.decayCount.empty()) g.decayCount.assign(cells, 0);
    if (g.bombTime.empty()) g.bombTime.assign(cells, 0.0f);
    return g;
}

// Neither member is required; an empty object gives a requirement with its default values.
FoodRequirement ReadRequirement(const Json& v, const std::string& path) {
    FoodRequirement req;
    ObjectReader r(v, path);
    r.Member("foodType", [&](const Json& m, const std::string& p) { req.foodType = ReadFood(m, p); });
    r.Member("requiredAmount", [&](const Json& m, const std::string& p) { req.requiredAmount = ReadInt(m, p); });
    r.RejectUnknown();
    return req;
}

// The lambda hands its path on to ReadArray, so an error deep inside reads like
// "customers[0].foodRequirements[1].requiredAmount must be ...", with the member in quotes.
CustomerData ReadCustomer(const Json& v, const std::string& path) {
    CustomerData c;
    ObjectReader r(v, path);
    r.Member("foodRequirements", [&](const Json& m, const std::string& p) {
        c.foodRequirements = ReadArray<FoodRequirement>(m, p, ReadRequirement);
    });
    r.Member("questCompletionReward", [&](const Json& m, const std::string& p) { c.questCompletionReward = ReadInt(m, p); });
    r.Member("timeLimit", [&](const Json& m, const std::string& p) { c.timeLimit = ReadFloat(m, p); });
    r.RejectUnknown();
    return c;
}

// An entry without a weight gets 100, the default of FoodSpawnData.
FoodSpawnData ReadSpawn(const Json& v, const std::string& path) {
    FoodSpawnData s;
    ObjectReader r(v, path);
    r.Member("foodType", [&](const Json& m, const std::string& p) { s.foodType = ReadFood(m, p); });
    r.Member("spawnWeight", [&](const Json& m, const std::string& p) { s.spawnWeight = ReadFloat(m, p); });
    r.RejectUnknown();
    return s;
}

FoodStateData ReadStateSpawn(const Json& v, const std::string& path) {
    FoodStateData s;
    ObjectReader r(v, path);
    r.Member("foodState", [&](const Json& m, const std::string& p) { s.foodState = ReadState(m, p); });
    r.Member("spawnWeight", [&](const Json& m, const std::string& p) { s.spawnWeight = ReadFloat(m, p); });
    r.RejectUnknown();
    return s;
}

// An empty object gives the defaults of PowerUpData: a Hammer that costs 25 and unlocks at level
// 1.
PowerUpData ReadPowerUpData(const Json& v, const std::string& path) {
    PowerUpData d;
    ObjectReader r(v, path);
    r.Member("powerUpType", [&](const Json& m, const std::string& p) { d.powerUpType = ReadPowerUp(m, p); });
    r.Member("cost", [&](const Json& m, const std::string& p) { d.cost = ReadInt(m, p); });
    r.Member("unlockLevel", [&](const Json& m, const std::string& p) { d.unlockLevel = ReadInt(m, p); });
    r.RejectUnknown();
    return d;
}

// Fills the record member by member; only gridData must be present. A new field needs a line here
// and one in ToJson, or written records would be refused or lose the value. No ranges are compared
// here.
void ReadLevel(const Json& v, LevelData& l) {
    // These build a handler for one field. The handler refers to the field itself, which belongs
    // to the caller's record, so it stays valid after the helper returns.
    auto intField = [](int& field) { return [&field](const Json& m, const std::string& p) { field = ReadInt(m, p); }; };
    auto floatField = [](float& field) { return [&field](const Json& m, const std::string& p) { field = ReadFloat(m, p); }; };
    // The empty path makes top-level members appear in messages by their bare names.
    ObjectReader r(v, "");
    r.Member("levelNumber", intField(l.levelNumber));
    r.Member("gridData", [&](const Json& m, const std::string& p) { l.gridData = ReadGrid(m, p); }, true);
    r.Member("availableFoods", [&](const Json& m, const std::string& p) { l.availableFoods = ReadArray<FoodSpawnData>(m, p, ReadSpawn); });
    r.Member("availableFoodStates", [&](const Json& m, const std::string& p) {
        l.availableFoodStates = ReadArray<FoodStateData>(m, p, ReadStateSpawn);
    });
    r.Member("customers", [&](const Json& m, const std::string& p) { l.customers = ReadArray<CustomerData>(m, p, ReadCustomer); });
    r.Member("powerUps", [&](const Json& m, const std::string& p) { l.powerUps = ReadArray<PowerUpData>(m, p, ReadPowerUpData); });
    r.Member("clicksToSpawnRow", intField(l.clicksToSpawnRow));
    r.Member("coinReward", intField(l.coinReward));
    r.Member("totalLevelTime", floatField(l.totalLevelTime));
    r.Member("oneStarPercent", floatField(l.oneStarPercent));
    r.Member("twoStarPercent", floatField(l.twoStarPercent));
    r.Member("threeStarPercent", floatField(l.threeStarPercent));
    r.Member("minFoodAmount", intField(l.minFoodAmount));
    r.Member("maxFoodAmount", intField(l.maxFoodAmount));
    r.Member("minDemandTime", floatField(l.minDemandTime));
    r.Member("maxDemandTime", floatField(l.maxDemandTime));
    r.Member("minCoinPayout", intField(l.minCoinPayout));
    r.Member("maxCoinPayout", intField(l.maxCoinPayout));
    r.Member("minDecayCount", intField(l.minDecayCount));
    r.Member("maxDecayCount", intField(l.maxDecayCount));
    r.Member("minBombTime", floatField(l.minBombTime));
    r.Member("maxBombTime", floatField(l.maxBombTime));
    r.RejectUnknown();
}

// Leaves the level null, which is what makes the result test as false. A message reads "Level
// Levels/Level_3: not found below ...".
LevelLoader::Result Failure(std::string_view source, const std::string& what) {
    LevelLoader::Result result;
    result.error = "Level " + std::string(source) + ": " + what;
    return result;
}

}  // namespace

// The error code form of is_directory is used so that a path that cannot be examined gives the
// message below and no exception.
std::string LevelLoader::CheckResourceRoot(const std::filesystem::path& root, bool needLevels) {
    std::error_code ec;
    if (!std::filesystem::is_directory(root, ec))
        return "the resource folder " + root.string() +
               " does not exist; set QUILLMOOR_RESOURCE_ROOT to the folder that holds Levels/";
    if (!needLevels) return {};
    // The test at position 0 asks whether the name starts with "Level_". One such name is enough,
    // and the record itself is not opened.
    for (const std::string& name : Velm::Resources(root).List("Levels"))
        if (name.rfind("Level_", 0) == 0) return {};
    return "the resource folder " + root.string() + " holds no levels (no " + (root / "Levels" / "Level_1.json").string() +
           ")";
}

// Level 3 gives "Levels/Level_3", without an extension; Load passes the possible extensions to the
// search.
std::string LevelLoader::ResourceName(int levelNumber) { return "Levels/Level_" + std::to_string(levelNumber); }

// Each step has its own message: not found, not readable, not a valid record, not playable. Find
// runs first because its path is what the later messages name.
LevelLoader::Result LevelLoader::Load(int levelNumber) {
    const std::string name = ResourceName(levelNumber);
    auto& resources = Velm::Engine::Current().GetResources();
    auto path = resources.Find(name, Velm::TextAsset::Extensions());
    if (!path) return Failure(name, "not found below the resource root " + resources.Root().string());
    auto text = resources.LoadText(name);
    if (!text) return Failure(path->string(), "cannot be read");
    Result result = Parse(text->text, path->string());
    // The message from Parse already names the file, so it is passed on unchanged.
    if (!result.level) return result;
    // The game shows why a level that loads cannot be played instead of starting it.
    if (const std::vector<std::string> problems = LevelValidator::PlayProblems(*result.level); !problems.empty())
        return Failure(path->string(), "cannot be played: " + LevelValidator::Join(problems));
    result.level->name = "Level_" + std::to_string(levelNumber);
    return result;
}

// There are no play checks here, so a record that is well formed but cannot be played still loads.
// The file is read in binary mode, which keeps its bytes as they are.
LevelLoader::Result LevelLoader::LoadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return Failure(path.string(), "cannot be read");
    std::ostringstream text;
    text << in.rdbuf();
    Result result = Parse(text.str(), path.string());
    if (result.level) result.level->name = path.stem().string();
    return result;
}

LevelLoader::Result LevelLoader::Parse(std::string_view text, std::string_view source) {
    // The platform's reader: nesting is limited and every library error (a number beyond a
    // double, bad UTF-8) comes back as a message, never as an exception.
    std::string error;
    // Empty when the text is not JSON; the reader's own message is then added to ours.
    std::optional<Json> document = Velm::ParseJson(text, &error);
    if (!document) return Failure(source, "is not valid JSON: " + error);
    return FromJson(*document, source);
}

// The record is filled in a local object, so when a reader throws halfway the partly filled level
// is dropped and the caller gets only the message.
LevelLoader::Result LevelLoader::FromJson(const Json& document, std::string_view source) {
    auto level = std::make_shared<LevelData>();
    try {
        ReadLevel(document, *level);
    } catch (const LevelError& e) {
        // These messages already name the member. The second handler takes other standard
        // exceptions, such as those of the JSON library.
        return Failure(source, e.what());
    } catch (const std::exception& e) {
        return Failure(source, e.what());
    }
    // The name of a level is that of its file: "Level_3.json" gives "Level_3".
    level->name = std::filesystem::path(std::string(source)).stem().string();
    Result result;
    result.level = std::move(level);
    return result;
}

// Writes the whole record, defaults included, under the names ReadLevel expects. The level's own
// name is left out: it comes from the file, and RejectUnknown would refuse it on reading.
Json LevelLoader::ToJson(const LevelData& l) {
    auto names = [](const auto& values, auto nameOf) {
        // Started as an array so that an empty list is written as []. A plain Json value would be
        // null, which RequireArray refuses. The lists below start the same way.
        Json a = Json::array();
        for (const auto& v : values) a.push_back(std::string(nameOf(v)));
        return a;
    };
    Json grid = Json::object();
    grid["gridWidth"] = l.gridData.gridWidth;
    grid["gridHeight"] = l.gridData.gridHeight;
    grid["grid"] = names(l.gridData.grid, FoodTypeName);
    grid["state"] = names(l.gridData.state, FoodStateName);
    grid["decayCount"] = l.gridData.decayCount;
    Json bombs = Json::array();
    // Widening a float to double is exact, so narrowing the same value in ReadFloat gives back the
    // same float.
    for (float t : l.gridData.bombTime) bombs.push_back(static_cast<double>(t));
    grid["bombTime"] = bombs;

    Json doc = Json::object();
    doc["levelNumber"] = l.levelNumber;
    doc["gridData"] = grid;
    Json foods = Json::array();
    // A braced list made of name and value pairs becomes one object, so each entry is a small
    // record in the array.
    for (const auto& f : l.availableFoods)
        foods.push_back({{"foodType", FoodTypeName(f.foodType)}, {"spawnWeight", static_cast<double>(f.spawnWeight)}});
    doc["availableFoods"] = foods;
    Json states = Json::array();
    for (const auto& s : l.availableFoodStates)
        states.push_back({{"foodState", FoodStateName(s.foodState)}, {"spawnWeight", static_cast<double>(s.spawnWeight)}});
    doc["availableFoodStates"] = states;
    Json customers = Json::array();
    // The orders are gathered first, since they are nested inside the customer's object.
    for (const auto& c : l.customers) {
        Json reqs = Json::array();
        for (const auto& r : c.foodRequirements)
            reqs.push_back({{"foodType", FoodTypeName(r.foodType)}, {"requiredAmount", r.requiredAmount}});
        customers.push_back({{"foodRequirements", reqs},
                             {"questCompletionReward", c.questCompletionReward},
                             {"timeLimit", static_cast<double>(c.timeLimit)}});
    }
    doc["customers"] = customers;
    Json powerUps = Json::array();
    for (const auto& p : l.powerUps)
        powerUps.push_back({{"powerUpType", PowerUpTypeName(p.powerUpType)}, {"cost", p.cost}, {"unlockLevel", p.unlockLevel}});
    doc["powerUps"] = powerUps;
    doc["clicksToSpawnRow"] = l.clicksToSpawnRow;
    doc["coinReward"] = l.coinReward;
    doc["totalLevelTime"] = static_cast<double>(l.totalLevelTime);
    doc["oneStarPercent"] = static_cast<double>(l.oneStarPercent);
    doc["twoStarPercent"] = static_cast<double>(l.twoStarPercent);
    doc["threeStarPercent"] = static_cast<double>(l.threeStarPercent);
    doc["minFoodAmount"] = l.minFoodAmount;
    doc["maxFoodAmount"] = l.maxFoodAmount;
    doc["minDemandTime"] = static_cast<double>(l.minDemandTime);
    doc["maxDemandTime"] = static_cast<double>(l.maxDemandTime);
    doc["minCoinPayout"] = l.minCoinPayout;
    doc["maxCoinPayout"] = l.maxCoinPayout;
    doc["minDecayCount"] = l.minDecayCount;
    doc["maxDecayCount"] = l.maxDecayCount;
    doc["minBombTime"] = static_cast<double>(l.minBombTime);
    doc["maxBombTime"] = static_cast<double>(l.maxBombTime);
    return doc;
}

}  // namespace Quillmoor
