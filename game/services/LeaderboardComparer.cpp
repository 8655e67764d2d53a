/*
 * Compares levels alone: 7 against 5 gives -1, so the higher level sorts first.
 */
#include "game/services/LeaderboardComparer.h"

namespace Quillmoor {

int LeaderboardComparer::Compare(const LeaderboardParams& dataX, const LeaderboardParams& dataY) {
    if (dataX.Level < dataY.Level) return 1;
    if (dataX.Level > dataY.Level) return -1;
    return 0;
}

}  // namespace Quillmoor
