/*
 * Turns durations in seconds into clock texts. Both functions first force the input into a finite
 * range that is not negative, then split it into hours, minutes and seconds.
 */
#include "game/common/Utilities.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>

namespace Quillmoor {

namespace {
// Converting a double beyond int's range is undefined, so values are capped at this before the
// cast.
constexpr double kMaxInt = std::numeric_limits<int>::max();

// Whole units of `value`, rounded down and kept within int.
int FloorToInt(double value) { return static_cast<int>(std::min(std::floor(value), kMaxInt)); }
}  // namespace

std::string Utilities::FloatToTime(float t) {
    // Written as a negated test because NaN fails every comparison and so becomes 0 too.
    if (!(t > 0)) t = 0;
    // Infinity must be capped, since fmod of infinity is NaN.
    if (t > std::numeric_limits<float>::max()) t = std::numeric_limits<float>::max();
    const int h = FloorToInt(t / 3600.0f);
    const int m = FloorToInt(std::fmod(t, 3600.0f) / 60.0f);
    const int s = FloorToInt(std::fmod(t, 60.0f));
    char text[48];
    if (h >= 1)
        std::snprintf(text, sizeof text, "%02d:%02d:%02d", h, m, s);
    else
        std::snprintf(text, sizeof text, "%02d:%02d", m, s);
    return text;
}

std::string Utilities::SecondsToTimeFormat(double s) {
    // Rounding comes before the split, so 59.5 becomes 60 and reads 0:1:0.
    if (!(s > 0)) s = 0;
    // nearbyint rounds halves to even in the default rounding mode.
    const auto total = static_cast<std::int64_t>(std::min(std::nearbyint(s), kMaxInt));
    char text[48];
    std::snprintf(text, sizeof text, "%lld:%lld:%lld", static_cast<long long>(total / 3600),
                  static_cast<long long>(total % 3600 / 60), static_cast<long long>(total % 60));
    return text;
}

}  // namespace Quillmoor
