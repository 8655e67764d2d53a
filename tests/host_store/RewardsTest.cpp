#include <gtest/gtest.h>

#include <string>

#include "host/store/VeskRewards.h"

using OrvexSDK::VeskRewards;

namespace {

// Counters: coins, swap, hammer, cooler, disruptor, basket.
TEST(VeskRewards, ExtrasAddToThePacksCoinsInEveryForm) {
    const struct {
        const char* rewardJson;
        VeskRewards::Counters expected;
    } cases[] = {
        {"", {600, 1, 1, 1, 1, 1}},
        {R"({"rewards": [{"item_id": "2", "item_count": 3}]})", {600, 4, 1, 1, 1, 1}},
        {R"([{"item_id": "3", "item_count": 2}, {"6": 1}])", {600, 1, 3, 1, 1, 2}},
        {R"({"itemMap": {"4": 5}, "items": {"5": 9}})", {600, 1, 1, 6, 1, 1}},  // only the first list member
        {R"({"item_map": {"5": 2}})", {600, 1, 1, 1, 3, 1}},
        {R"({"items": [{"item_id": 2, "item_count": 1}]})", {600, 2, 1, 1, 1, 1}},
        {R"({"1": 50})", {650, 1, 1, 1, 1, 1}},  // logged: the host also sent the pack's coins
        // Skipped entries: unknown id, zero, text, float, too large, missing count.
        {R"({"7": 5, "2": 0, "3": "1", "4": 1.0, "5": 2147483648, "23": 1})", {600, 1, 1, 1, 1, 1}},
        {R"({"item_id": "2"})", {600, 1, 1, 1, 1, 1}},
        {"not json", {600, 1, 1, 1, 1, 1}},
        {"42", {600, 1, 1, 1, 1, 1}},
    };
    for (const auto& c : cases) {
        VeskRewards::Counters counters{100, 1, 1, 1, 1, 1};
        EXPECT_TRUE(VeskRewards::Grant(500, c.rewardJson, counters)) << c.rewardJson;
        EXPECT_EQ(counters, c.expected) << c.rewardJson;
    }
}

TEST(VeskRewards, NothingToAddOrAnOverflowChangesNothing) {
    VeskRewards::Counters counters{2147483000, 5, 0, 0, 0, 0};
    const VeskRewards::Counters before = counters;
    EXPECT_FALSE(VeskRewards::Grant(0, "", counters)) << "no reward at all";
    EXPECT_FALSE(VeskRewards::Grant(0, R"({"9": 1})", counters)) << "only a skipped entry";
    EXPECT_FALSE(VeskRewards::Grant(1000, R"({"2": 1})", counters)) << "the coins would pass the limit";
    EXPECT_FALSE(VeskRewards::Grant(0, R"([{"2": 2147483647}, {"3": 1}])", counters)) << "a booster count would pass it";
    EXPECT_EQ(counters, before);
    EXPECT_TRUE(VeskRewards::Grant(647, "", counters));
    EXPECT_EQ(counters[0], 2147483647);
    // Two entries of one id are summed before the limit is checked.
    VeskRewards::Counters boosters{0, 0, 0, 0, 0, 0};
    EXPECT_FALSE(VeskRewards::Grant(0, R"([{"2": 2147483647}, {"2": 1}])", boosters));
    EXPECT_EQ(boosters, (VeskRewards::Counters{0, 0, 0, 0, 0, 0}));
}

}  // namespace
