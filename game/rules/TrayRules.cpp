/*
 * Decides where pieces go in the tray and which three merge, using only the snapshot passed in, so
 * nothing here moves a piece. The two rainbow functions tally the slots by type and let
 * MostNumerous choose.
 */
#include "game/rules/TrayRules.h"

#include <map>

namespace Quillmoor {

namespace {
// The first slot settles ties and the last one tells where a joining piece goes.
struct TypeTally {
    int count = 0;
    int first = -1;
    int last = -1;
};

// The type with the highest count; between equal counts the one whose first slot lies further left.
FoodType MostNumerous(const std::map<FoodType, TypeTally>& tally, int& bestCount) {
    FoodType best = FoodType::None;
    bestCount = 0;
    int bestFirst = -1;
    for (const auto& [type, t] : tally) {
        // The map runs in enum order, not tray order, so ties need the first slots: counts 2 and 2
        // with first slots 3 and 0 choose the second type.
        if (t.count > bestCount || (t.count == bestCount && t.first < bestFirst)) {
            best = type;
            bestCount = t.count;
            bestFirst = t.first;
        }
    }
    return best;
}
}  // namespace

int TrayInsertIndex(const TrayView& tray, FoodType type) {
    int last = -1;
    int firstEmpty = -1;
    for (int i = 0; i < static_cast<int>(tray.size()); ++i) {
        const auto& s = tray[static_cast<std::size_t>(i)];
        if (!s.occupied) {
            if (firstEmpty < 0) firstEmpty = i;
        } else if (s.type == type) {
            last = i;
        }
    }
    // The result may be an occupied slot, or one past the end when the food's last piece is in the
    // last slot.
    return last >= 0 ? last + 1 : firstEmpty;
}

int TrayRainbowInsertIndex(const TrayView& tray, FoodType& targetType) {
    std::map<FoodType, TypeTally> tally;
    int firstEmpty = -1;
    for (int i = 0; i < static_cast<int>(tray.size()); ++i) {
        const auto& s = tray[static_cast<std::size_t>(i)];
        if (!s.occupied) {
            if (firstEmpty < 0) firstEmpty = i;
            continue;
        }
        auto& t = tally[s.type];
        if (t.count++ == 0) t.first = i;
        t.last = i;
    }
    int count = 0;
    targetType = MostNumerous(tally, count);
    // The pair need not be side by side. A single piece is not joined, yet targetType still names
    // its food.
    if (count >= 2) return tally[targetType].last + 1;
    return firstEmpty >= 0 ? firstEmpty : static_cast<int>(tray.size()) - 1;
}

int TrayLeftmostTriple(const TrayView& tray) {
    // Adding 2 to s, rather than subtracting from the unsigned size, keeps trays of fewer than
    // three slots from wrapping round.
    for (std::size_t s = 0; s + 2 < tray.size(); ++s) {
        const auto &a = tray[s], &b = tray[s + 1], &c = tray[s + 2];
        if (a.occupied && b.occupied && c.occupied && a.type == b.type && b.type == c.type) return static_cast<int>(s);
    }
    return -1;
}

bool TrayRainbowTarget(const TrayView& tray, RainbowTarget& target) {
    std::map<FoodType, TypeTally> tally;
    for (int i = 0; i < static_cast<int>(tray.size()); ++i) {
        const auto& s = tray[static_cast<std::size_t>(i)];
        if (!s.occupied || s.rainbow || s.type == FoodType::None) continue;
        auto& t = tally[s.type];
        if (t.count++ == 0) t.first = i;
        t.last = i;
    }
    // The caller's target is left untouched in this case.
    if (tally.empty()) return false;
    int count = 0;
    target.type = MostNumerous(tally, count);
    target.lastIndex = tally[target.type].last;
    return true;
}

}  // namespace Quillmoor
