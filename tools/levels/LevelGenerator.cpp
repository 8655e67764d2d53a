/*
 * Builds a playable level from a set of knobs and a seed, and writes it as JSON text. ParseKnobs
 * fills the knobs from command-line arguments; Generate draws the customers' orders first, turns
 * them into triples of pieces, adds spares, hazards and rainbows, then sorts everything into a
 * queue and lays it on the grid. One random generator runs through all of these steps, so the same
 * knobs give the same level only while the order and number of draws stay the same. ToText then
 * formats the result with one layout row per line.
 */
#include "LevelGenerator.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <numeric>
#include <sstream>

#include "engine/core/RandomGenerator.h"
#include "engine/platform/Json.h"
#include "game/rules/FoodState.h"
#include "game/rules/LevelLoader.h"

namespace Quillmoor::LevelTool {

namespace {

// One cell's content before it has a position. The decay count and bomb time are copied to the
// grid only for pieces in the matching state; the key is only compared with other keys, so it may
// fall below 0 or above 1.
struct Piece {
    FoodType food = FoodType::None;
    FoodState state = FoodState::Normal;
    float key = 0;  // place in the queue, 0 first
    int decayCount = 0;
    float bombTime = 0;
};

// A uniform index below n.
int Below(Velm::RandomGenerator& rng, int n) { return n <= 1 ? 0 : rng.Range(0, n); }

// Walks from the back and swaps each element with one at or before it. The bound is i + 1 so that
// an element may also stay where it is.
template <typename T>
void Shuffle(Velm::RandomGenerator& rng, std::vector<T>& values) {
    for (int i = static_cast<int>(values.size()) - 1; i > 0; --i)
        std::swap(values[static_cast<std::size_t>(i)], values[static_cast<std::size_t>(Below(rng, i + 1))]);
}

std::vector<CustomerData> MakeOrders(const GeneratorKnobs& k, const std::vector<FoodType>& foods, Velm::RandomGenerator& rng) {
    std::vector<CustomerData> customers;
    for (int i = 0; i < k.customers; ++i) {
        const int units = k.minUnits + Below(rng, k.maxUnits - k.minUnits + 1);
        // Capped by the units as well, so that each chosen food gets at least one. With 5 units, 4
        // foods and a limit of 2, an order has 1 or 2 kinds.
        const int most = std::min({k.maxOrderFoods, static_cast<int>(foods.size()), units});
        const int kinds = 1 + Below(rng, most);
        // The first entries of a shuffled copy are distinct foods as long as the list itself has
        // no repeats, so an order does not name one food twice.
        std::vector<FoodType> pool = foods;
        Shuffle(rng, pool);
        std::vector<int> amounts(static_cast<std::size_t>(kinds), 1);
        // Each kind starts at 1 and the remaining units are dealt at random, so the amounts add up
        // to units: 5 units over 2 kinds leave 3 to deal, giving for instance 3 and 2.
        for (int u = kinds; u < units; ++u) ++amounts[static_cast<std::size_t>(Below(rng, kinds))];
        CustomerData c;
        for (int f = 0; f < kinds; ++f) c.AddFoodRequirement(pool[static_cast<std::size_t>(f)], amounts[static_cast<std::size_t>(f)]);
        c.questCompletionReward = k.customerReward;
        // The first triple is covered by patience alone: at 60 and 25, an order of 3 units waits
        // 60 + 2 * 25 = 110 seconds.
        c.timeLimit = k.patience + k.patiencePerUnit * static_cast<float>(units - 1);
        customers.push_back(std::move(c));
    }
    return customers;
}

// Marks `count` pieces with a hazard, choosing first among the pieces `fits` accepts and then
// among any normal piece; `onMark` keeps what the choice used up.
template <typename Fits, typename Mark>
void MarkHazards(std::vector<Piece>& pieces, int count, Velm::RandomGenerator& rng, Fits fits, Mark onMark) {
    // Indices are shuffled instead of the pieces, which keep their places in the vector.
    std::vector<int> order(pieces.size());
    std::iota(order.begin(), order.end(), 0);
    Shuffle(rng, order);
    for (int pass = 0; pass < 2 && count > 0; ++pass)
        for (int i : order) {
            if (count == 0) break;
            Piece& p = pieces[static_cast<std::size_t>(i)];
            // The first pass asks fits anew for each piece, so it sees what earlier marks used up;
            // the second drops that wish and takes what is left. A marked piece is skipped because
            // onMark has changed its state, which every onMark must therefore do.
            if (p.state != FoodState::Normal || (pass == 0 && !fits(p))) continue;
            onMark(p);
            --count;
        }
}

// Stream formatting keeps the limits in messages short: 0.25 stays 0.25 and 10 has no trailing
// zeros.
std::string Fixed(double v) {
    std::ostringstream s;
    s << v;
    return s.str();
}

// ---- knob parsing ----

bool ParseInt(const std::string& text, int low, int high, int& out) {
    int v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // The whole text must be consumed, so "12x" fails, and a number too large for int fails
    // through ec. The target keeps its old value on failure.
    if (ec != std::errc{} || end != text.data() + text.size() || v < low || v > high) return false;
    out = v;
    return true;
}

bool ParseFloat(const std::string& text, float low, float high, float& out) {
    // Without this test strtod would read nothing from an empty text, stop at its end and pass as
    // 0.
    if (text.empty()) return false;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    // The range test is written as a negation so that NaN, which compares false with everything,
    // is rejected too.
    if (*end != '\0' || !(v >= low && v <= high)) return false;
    out = static_cast<float>(v);
    return true;
}

std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator)) parts.push_back(part);
    // getline gives no part after a final separator. Adding the empty one makes "60," two parts,
    // so the number parser can refuse the second.
    if (!text.empty() && text.back() == separator) parts.emplace_back();
    return parts;
}

// "A" or "A-B" with low <= A <= B <= high.
template <typename T, typename One>
bool ParseRange(const std::string& text, T low, T high, T& a, T& b, One one) {
    // The search starts at the second character, so a leading minus belongs to the number and then
    // fails the range check. In "6-9" the dash at index 1 splits the text into 6 and 9.
    const auto dash = text.find('-', 1);
    T x{}, y{};
    if (dash == std::string::npos) {
        if (!one(text, low, high, x)) return false;
        y = x;
    } else if (!one(text.substr(0, dash), low, high, x) || !one(text.substr(dash + 1), low, high, y) || y < x) {
        return false;
    }
    // Both ends are stored only after the whole text has passed; a single "3" sets both to 3.
    a = x;
    b = y;
    return true;
}

}  // namespace

// The ranges and defaults quoted here are plain text. A limit changed in ParseKnobs has to be
// changed here as well.
const char* LevelGenerator::KnobUsage() {
    return "  --seed N              the seed every choice follows (required)\n"
           "  --level N             the level's number (default: from the file name Level_N.json)\n"
           "  --width N             board columns, 3-8 (6)\n"
           "  --depth ROWS          layout rows: the queue that feeds the board (enough for the orders)\n"
           "  --foods A,B,...       the level's foods by name, or\n"
           "  --food-count N        that many foods chosen by the seed (4)\n"
           "  --customers N         customers in arrival order (2)\n"
           "  --units A[-B]         triples one customer orders (1-2)\n"
           "  --order-foods N       different foods in one order, at most (2)\n"
           "  --patience S[,PER]    a customer's seconds for one triple, and per further triple (60,25)\n"
           "  --customer-reward N   coins a served customer pays (20)\n"
           "  --spare N             triples nobody orders (as many as the ordered ones)\n"
           "  --scatter F           how far an order's pieces stray along the queue, 0-1 (0.25)\n"
           "  --frozen N --decay N --bombs N --rainbows N   hazard counts (0)\n"
           "  --decay-count A[-B]   taps a decaying piece survives (6-9)\n"
           "  --bomb-time A[-B]     a bomb's seconds (30-45)\n"
           "  --time S              the level's time limit in seconds (180)\n"
           "  --stars A,B,C         star thresholds, percent of the time left (30,60,90)\n"
           "  --rise N              successful taps per rise of the board (6)\n"
           "  --coin-reward N       coins for a triple nobody takes (10)\n";
}

// Applies the arguments from left to right, so a repeated knob takes its last value. On failure
// the knobs read before the faulty one have already been changed.
bool LevelGenerator::ParseKnobs(const std::vector<std::string>& args, GeneratorKnobs& k, std::vector<std::string>& rest,
                                std::string& error) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        // The reference stays on the option's name while value moves i forward, so the error
        // messages name the option and not its value.
        const std::string& a = args[i];
        const auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) return false;
            // Takes the next argument whatever it looks like, even another option, and moves the
            // loop's own index past it.
            out = args[++i];
            return true;
        };
        const auto bad = [&](const std::string& what, const std::string& v) {
            error = a + " takes " + what + ", found \"" + v + "\"";
            // Always false, so that a caller can set the error and leave in one return statement.
            return false;
        };
        const auto integer = [&](int low, int high, int& out) {
            std::string v;
            if (!value(v)) return bad(std::to_string(low) + " to " + std::to_string(high), "");
            if (!ParseInt(v, low, high, out)) return bad("a whole number from " + std::to_string(low) + " to " + std::to_string(high), v);
            return true;
        };
        const auto real = [&](float low, float high, float& out) {
            std::string v;
            if (!value(v)) return bad("a number", "");
            if (!ParseFloat(v, low, high, out)) return bad("a number from " + Fixed(low) + " to " + Fixed(high), v);
            return true;
        };
        std::string v;
        if (a == "--seed") {
            if (!value(v)) return bad("a whole number", "");
            char* end = nullptr;
            const unsigned long long seed = std::strtoull(v.c_str(), &end, 10);
            // strtoull accepts a minus sign and wraps the number around, so the sign is checked
            // separately. The upper limit keeps the narrowing to 32 bits below from losing digits.
            if (v.empty() || v[0] == '-' || *end != '\0' || seed > 0xFFFFFFFFull) return bad("a whole number from 0 to 4294967295", v);
            k.seed = static_cast<std::uint32_t>(seed);
        } else if (a == "--level") {
            if (!integer(1, 9999, k.levelNumber)) return false;
        } else if (a == "--width") {
            if (!integer(3, 8, k.width)) return false;
        } else if (a == "--depth") {
            if (!integer(1, 200, k.depth)) return false;
        } else if (a == "--food-count") {
            if (!integer(1, FoodTypeCount, k.foodCount)) return false;
            // Generate looks at the count only when the list is empty, so clearing it lets the
            // later of --foods and --food-count win.
            k.foods.clear();
        } else if (a == "--foods") {
            if (!value(v)) return bad("food names", "");
            k.foods.clear();
            for (const std::string& name : Split(v, ',')) {
                const auto food = ParseFoodType(name);
                if (!food || *food == FoodType::None) return bad("food names such as Apple,Kiwi", name);
                // A repeated name would weigh that food double in the random picks and could put
                // it twice in one order.
                if (std::find(k.foods.begin(), k.foods.end(), *food) != k.foods.end()) return bad("each food once", name);
                k.foods.push_back(*food);
            }
        } else if (a == "--customers") {
            if (!integer(1, 30, k.customers)) return false;
        } else if (a == "--units") {
            if (!value(v) || !ParseRange(v, 1, 10, k.minUnits, k.maxUnits, ParseInt)) return bad("A or A-B, 1 to 10", v);
        } else if (a == "--order-foods") {
            if (!integer(1, 5, k.maxOrderFoods)) return false;
        } else if (a == "--patience") {
            if (!value(v)) return bad("seconds", "");
            const auto parts = Split(v, ',');
            // With a single number only the patience changes and the time per further triple keeps
            // its value: "90" leaves the second knob alone, "90,10" sets both.
            if (parts.empty() || parts.size() > 2 || !ParseFloat(parts[0], 5, 600, k.patience) ||
                (parts.size() == 2 && !ParseFloat(parts[1], 0, 300, k.patiencePerUnit)))
                return bad("S or S,PER seconds (5-600, 0-300)", v);
        } else if (a == "--customer-reward") {
            if (!integer(0, 100000, k.customerReward)) return false;
        } else if (a == "--spare") {
            if (!integer(0, 500, k.spareTriples)) return false;
        } else if (a == "--scatter") {
            if (!real(0, 1, k.scatter)) return false;
        } else if (a == "--frozen") {
            if (!integer(0, 500, k.frozen)) return false;
        } else if (a == "--decay") {
            if (!integer(0, 500, k.decay)) return false;
        } else if (a == "--bombs") {
            if (!integer(0, 500, k.bombs)) return false;
        } else if (a == "--rainbows") {
            if (!integer(0, 500, k.rainbows)) return false;
        } else if (a == "--decay-count") {
            if (!value(v) || !ParseRange(v, 1, 99, k.minDecayCount, k.maxDecayCount, ParseInt)) return bad("A or A-B, 1 to 99", v);
        } else if (a == "--bomb-time") {
            // The limits are float literals because ParseRange deduces one type from the limits
            // and the two targets together.
            if (!value(v) || !ParseRange(v, 5.0f, 600.0f, k.minBombTime, k.maxBombTime, ParseFloat))
                return bad("A or A-B seconds, 5 to 600", v);
        } else if (a == "--time") {
            if (!real(10, 3600, k.time)) return false;
        } else if (a == "--stars") {
            if (!value(v)) return bad("three percentages", "");
            const auto parts = Split(v, ',');
            // Checked as a group before any knob is set, so a bad list leaves all three thresholds
            // as they were. Equal neighbours such as 30,30,90 pass.
            float s[3];
            if (parts.size() != 3 || !ParseFloat(parts[0], 0, 100, s[0]) || !ParseFloat(parts[1], 0, 100, s[1]) ||
                !ParseFloat(parts[2], 0, 100, s[2]) || s[0] > s[1] || s[1] > s[2])
                return bad("three rising percentages such as 30,60,90", v);
            k.oneStar = s[0];
            k.twoStar = s[1];
            k.threeStar = s[2];
        } else if (a == "--rise") {
            if (!integer(1, 100, k.rise)) return false;
        } else if (a == "--coin-reward") {
            if (!integer(0, 100000, k.coinReward)) return false;
        } else {
            // Anything unrecognized is handed back in its original order for the caller to
            // interpret.
            rest.push_back(a);
        }
    }
    return true;
}

std::optional<LevelData> LevelGenerator::Generate(const GeneratorKnobs& k, std::string& error) {
    Velm::RandomGenerator rng(k.seed);

    std::vector<FoodType> foods = k.foods;
    // A given list is used as it stands and costs no draws; otherwise the foods are the first
    // entries of a shuffled list of all types.
    if (foods.empty()) {
        std::vector<FoodType> all;
        for (int t = 0; t < FoodTypeCount; ++t) all.push_back(static_cast<FoodType>(t));
        Shuffle(rng, all);
        all.resize(static_cast<std::size_t>(std::min(k.foodCount, FoodTypeCount)));
        foods = all;
    }

    LevelData level;
    level.levelNumber = k.levelNumber;
    level.customers = MakeOrders(k, foods, rng);

    // Whole triples: each order's where its customer stands in the line, the spares anywhere.
    struct Triple {
        FoodType food;
        float centre;
    };
    std::vector<Triple> triples;
    int orderedTriples = 0;
    for (std::size_t i = 0; i < level.customers.size(); ++i)
        for (const FoodRequirement& r : level.customers[i].foodRequirements)
            for (int u = 0; u < r.requiredAmount; ++u) {
                // The queue is taken as running from 0 to 1 and each customer stands in the middle
                // of an equal share: two customers have their centres at 0.25 and 0.75.
                triples.push_back({r.foodType, (static_cast<float>(i) + 0.5f) / static_cast<float>(level.customers.size())});
                ++orderedTriples;
            }
    int spare = k.spareTriples;
    int depth = k.depth;
    const int width = k.width;
    // The board starts with three full rows; fewer pieces would stand in its middle.
    const int fill = (3 * width - k.rainbows + 2) / 3;
    if (depth == 0) {
        // A negative spare means that no number was given.
        if (spare < 0) spare = orderedTriples;
        // Raises the spares until triples and rainbows together fill three rows. At width 6
        // without rainbows fill is 20 / 3 = 6 triples, or 18 pieces, so 4 ordered triples need at
        // least 2 spares.
        spare = std::max(spare, fill - orderedTriples);
        // Rounds up to whole rows: 12 triples and 1 rainbow make 37 pieces, and (37 + 5) / 6 gives
        // 7 rows of six with some cells left over.
        depth = (3 * (orderedTriples + spare) + k.rainbows + width - 1) / width;
    } else {
        // The cells left once the orders and rainbows are placed. At 6 x 10 with 4 ordered triples
        // and no rainbows that is 48, enough for 16 spares.
        const int room = width * depth - k.rainbows - 3 * orderedTriples;
        if (spare < 0) spare = std::max(0, room / 3);
        spare = std::max(spare, fill - orderedTriples);
        // Also catches orders that do not fit by themselves: room is then negative, while spare is
        // at least 0.
        if (room < 3 * spare) {
            error = "the orders and spares take " + std::to_string(3 * (orderedTriples + spare) + k.rainbows) + " pieces; a layout of " +
                    std::to_string(width) + " x " + std::to_string(depth) + " holds " + std::to_string(width * depth);
            return std::nullopt;
        }
    }
    for (int s = 0; s < spare; ++s) triples.push_back({foods[static_cast<std::size_t>(Below(rng, static_cast<int>(foods.size())))], rng.Value()});

    std::vector<Piece> pieces;
    // Each of the three pieces gets its own offset, so a triple is spread out around its centre.
    // With two customers and a scatter of 0.25 the first one's pieces fall around 0 to 0.5 and the
    // second's around 0.5 to 1.
    for (const Triple& t : triples)
        for (int p = 0; p < 3; ++p) pieces.push_back({t.food, FoodState::Normal, t.centre + rng.Range(-k.scatter, k.scatter)});

    // The hazards go on pieces whose food the layout holds more of than the orders take, so a
    // rotten or blown-up piece costs a spare triple rather than an order.
    std::map<FoodType, int> have, need, frozen;
    for (const Piece& p : pieces) ++have[p.food];
    for (FoodType f : foods) need[f] = level.GetFoodOrderedByCustomers(f);
    std::map<FoodType, int> slack;
    for (const auto& [f, n] : have) slack[f] = n - need[f];
    const int hazards = k.frozen + k.decay + k.bombs;
    // With this limit the second pass of MarkHazards finds enough normal pieces, so the full
    // number asked for is marked. Rainbows are not in the list yet and do not count.
    if (hazards > static_cast<int>(pieces.size())) {
        error = std::to_string(hazards) + " hazards asked for on " + std::to_string(pieces.size()) + " pieces";
        return std::nullopt;
    }
    // Bombs choose first because each needs a slack of three; the decaying pieces then work with
    // what the bombs have left.
    MarkHazards(
        pieces, k.bombs, rng, [&](const Piece& p) { return slack[p.food] >= 3; },
        [&](Piece& p) {
            p.state = FoodState::Bomb;
            // Whole seconds.
            p.bombTime = std::round(rng.Range(k.minBombTime, k.maxBombTime));
            slack[p.food] -= 3;
        });
    MarkHazards(
        pieces, k.decay, rng, [&](const Piece& p) { return slack[p.food] >= 1; },
        [&](Piece& p) {
            p.state = FoodState::Decay;
            p.decayCount = k.minDecayCount + Below(rng, k.maxDecayCount - k.minDecayCount + 1);
            --slack[p.food];
        });
    // A frozen piece thaws when a triple of its food clears, so its food needs free pieces too.
    MarkHazards(
        pieces, k.frozen, rng, [&](const Piece& p) { return have[p.food] >= 6 && 3 * (frozen[p.food] + 1) <= have[p.food]; },
        [&](Piece& p) {
            p.state = FoodState::Frozen;
            ++frozen[p.food];
        });
    // Rainbows come on top: each stands for any food in the tray. The layout still names a food
    // for its cell.
    for (int r = 0; r < k.rainbows; ++r)
        pieces.push_back({foods[static_cast<std::size_t>(Below(rng, static_cast<int>(foods.size())))], FoodState::Rainbow, rng.Value()});

    // Rainbows are mixed in by their own keys here. Pieces with equal keys keep the order in which
    // they were made, so ties do not depend on the sorting routine.
    std::stable_sort(pieces.begin(), pieces.end(), [](const Piece& a, const Piece& b) { return a.key < b.key; });

    // The board takes the layout from its top row down, each row from the left.
    GridData& g = level.gridData;
    g.InitializeGrid(width, depth);
    for (std::size_t s = 0; s < pieces.size(); ++s) {
        const int x = static_cast<int>(s) % width;
        // Row depth - 1 is the top. At width 6 and depth 10, piece 8 lands at x = 2, y = 8. The
        // depth was computed or checked against the number of pieces above, so y does not go below
        // 0.
        const int y = depth - 1 - static_cast<int>(s) / width;
        const Piece& p = pieces[s];
        g.SetFood(x, y, p.food);
        g.SetState(x, y, p.state);
        if (p.state == FoodState::Decay) g.SetDecayCount(x, y, p.decayCount);
        if (p.state == FoodState::Bomb) g.SetBombTime(x, y, p.bombTime);
    }

    for (FoodType f : foods) level.availableFoods.emplace_back(f, 100.0f);
    std::map<FoodState, int> states;
    for (const Piece& p : pieces) ++states[p.state];
    // Each state's weight is its share of the pieces in percent, rainbows included: 2 bombs among
    // 40 pieces give 5.
    for (const auto& [state, n] : states)
        level.availableFoodStates.emplace_back(state, 100.0f * static_cast<float>(n) / static_cast<float>(pieces.size()));
    level.InitializeDefaultPowerUps();
    level.clicksToSpawnRow = k.rise;
    level.coinReward = k.coinReward;
    level.totalLevelTime = k.time;
    level.oneStarPercent = k.oneStar;
    level.twoStarPercent = k.twoStar;
    level.threeStarPercent = k.threeStar;
    // These ranges repeat the knobs that the orders and hazards were drawn from, so the level's
    // stated limits agree with its content.
    level.minFoodAmount = k.minUnits;
    level.maxFoodAmount = k.maxUnits;
    level.minDemandTime = k.patience;
    // The same formula as in MakeOrders, taken at the largest order; the two have to change
    // together. At 60, 25 and 2 units it gives 85.
    level.maxDemandTime = k.patience + k.patiencePerUnit * static_cast<float>(k.maxUnits - 1);
    level.minCoinPayout = k.customerReward;
    level.maxCoinPayout = k.customerReward;
    level.minDecayCount = k.minDecayCount;
    level.maxDecayCount = k.maxDecayCount;
    level.minBombTime = k.minBombTime;
    level.maxBombTime = k.maxBombTime;
    return level;
}

// Has the JSON writer print the document with a short mark in place of the grid, then swaps the
// mark for the grid text built by hand.
std::string LevelGenerator::ToText(const LevelData& level) {
    Velm::Json doc = LevelLoader::ToJson(level);
    const GridData& g = level.gridData;
    // The four cell arrays are written by hand, a layout row per line; the rest as the JSON
    // writer lays it out.
    const auto rows = [&g](const Velm::Json& array) {
        std::string text = "[";
        for (std::size_t i = 0; i < array.size(); ++i) {
            // A line break goes in before each multiple of the width. The width is raised to at
            // least 1 because a remainder by zero is undefined.
            if (i % static_cast<std::size_t>(std::max(g.gridWidth, 1)) == 0) text += i == 0 ? "\n        " : ",\n        ";
            else text += ", ";
            text += Velm::DumpJson(array[i]);
        }
        return text + "\n      ]";
    };
    std::string grid = "{\n    \"gridWidth\": " + std::to_string(g.gridWidth) + ",\n    \"gridHeight\": " + std::to_string(g.gridHeight);
    for (const char* member : {"grid", "state", "decayCount", "bombTime"})
        grid += std::string(",\n    \"") + member + "\": " + rows(doc["gridData"][member]);
    grid += "\n  }";
    // This overwrites the grid data in the document, so the four arrays must have been read out
    // before it.
    doc["gridData"] = "@grid@";
    std::string text = Velm::DumpJson(doc, 2);
    const std::string mark = "\"@grid@\"";
    // The mark is searched for with its quotes, so the object replaces the whole string and not
    // just the text inside it.
    text.replace(text.find(mark), mark.size(), grid);
    return text + "\n";
}

}  // namespace Quillmoor::LevelTool
