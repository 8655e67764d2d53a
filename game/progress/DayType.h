#pragma once

#include <cstdint>

namespace Quillmoor {

// The days of the daily reward calendar. The calendar screen reads each day's number from the
// digit after the underscore, so a calendar has at most nine days.
enum class DayType : std::int32_t {
    DAY_1 = 0,
    DAY_2 = 1,
    DAY_3 = 2,
    DAY_4 = 3,
    DAY_5 = 4,
    DAY_6 = 5,
    DAY_7 = 6,
    DAY_8 = 7,
    DAY_9 = 8,
};

}  // namespace Quillmoor
