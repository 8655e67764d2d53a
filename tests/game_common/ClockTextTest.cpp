/*
 * Checks the two functions that turn a number of seconds into clock text, each against a table of
 * inputs and expected strings that includes negative and NaN values, with one huge value apiece
 * that only has to give some text.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "game/common/Utilities.h"

using namespace Quillmoor;

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

TEST(ClockTextTest, LevelClock) {
    const struct {
        float seconds;
        const char* text;
    } cases[] = {
        {0, "00:00"},          {59.9f, "00:59"},      {61, "01:01"},         {3599.9f, "59:59"},
        {3600, "01:00:00"},    {3725, "01:02:05"},    {360000, "100:00:00"}, {-5, "00:00"},
        {-0.5f, "00:00"},      {kNaN, "00:00"},
    };
    // FloatToTime drops the fraction, so 3599.9 stays 59:59, and the hours field appears from 3600
    // on.
    for (const auto& c : cases) EXPECT_EQ(Utilities::FloatToTime(c.seconds), c.text) << c.seconds;
    // Far too large to be a level's time, but still a clock and not a crash.
    EXPECT_FALSE(Utilities::FloatToTime(kInf).empty());
}

TEST(ClockTextTest, RewardCountdown) {
    const struct {
        double seconds;
        const char* text;
    } cases[] = {
        {3725, "1:2:5"},  {2.5, "0:0:2"},    {3.5, "0:0:4"},   {0, "0:0:0"},     {86400, "24:0:0"},
        {50400, "14:0:0"}, {59.4, "0:0:59"}, {59.5, "0:1:0"},  {119.7, "0:2:0"}, {3599.5, "1:0:0"},
        {-3, "0:0:0"},    {kNaN, "0:0:0"},
    };
    // Seconds are rounded before they are split, halves going to the even number: 2.5 gives 2, 3.5
    // gives 4, and 59.5 becomes 60 and carries over to 0:1:0.
    for (const auto& c : cases) EXPECT_EQ(Utilities::SecondsToTimeFormat(c.seconds), c.text) << c.seconds;
    EXPECT_FALSE(Utilities::SecondsToTimeFormat(1e300).empty());
}

}  // namespace
