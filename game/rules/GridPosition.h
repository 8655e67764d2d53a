#pragma once

namespace Quillmoor {

// Board coordinates: x the column from the left, y the row from the top (0 = top row).
struct GridPosition {
    int x = 0;
    int y = 0;
    constexpr bool operator==(const GridPosition&) const = default;
};

}  // namespace Quillmoor
