#pragma once

#include <string>

namespace Quillmoor {

// Clock texts for the screens. Negative or NaN input reads as 0.
class Utilities {
public:
    Utilities() = delete;

    // The level clock: "mm:ss", or "hh:mm:ss" from one hour up, each field at least two digits and
    // every field rounded down (59.9 s reads 00:59).
    static std::string FloatToTime(float t);
    // The daily reward countdown: "h:m:s" without padding (3725 reads 1:2:5). The time is rounded
    // to whole seconds, halves to the even neighbour, before it is split, so the seconds never
    // read 60.
    static std::string SecondsToTimeFormat(double s);
};

}  // namespace Quillmoor
