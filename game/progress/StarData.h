#pragma once

namespace Quillmoor {

// The best star count reached on one finished level, as kept in the player record.
struct StarData {
    int Level = 1;
    int Star = 1;

    StarData() = default;
    StarData(int level, int star) : Level(level), Star(star) {}

    bool operator==(const StarData&) const = default;
};

}  // namespace Quillmoor
