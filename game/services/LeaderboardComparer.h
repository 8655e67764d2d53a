#pragma once

#include "game/services/LeaderboardParams.h"

namespace Quillmoor {

// Orders board entries by level, highest first.
class LeaderboardComparer {
public:
    // 1 when dataX's level is lower than dataY's, -1 when higher, 0 when equal.
    static int Compare(const LeaderboardParams& dataX, const LeaderboardParams& dataY);
    // For the standard sorts: true when dataX goes before dataY.
    bool operator()(const LeaderboardParams& dataX, const LeaderboardParams& dataY) const {
        return Compare(dataX, dataY) < 0;
    }
};

}  // namespace Quillmoor
