#pragma once

#include <cstdint>

#include "engine/core/Math.h"

namespace Velm {

// Seeded uniform generator (xoshiro128**). Distributions are our own so that a seed gives the
// same run on every platform and standard library.
class RandomGenerator {
public:
    explicit RandomGenerator(std::uint32_t seed = 1) { Seed(seed); }

    void Seed(std::uint32_t seed);
    std::uint32_t NextUInt();
    // Uniform float in [0, 1].
    float Value();
    // Integer in [minInclusive, maxExclusive); returns minInclusive when the range is empty.
    int Range(int minInclusive, int maxExclusive);
    // Float in [minInclusive, maxInclusive].
    float Range(float minInclusive, float maxInclusive);
    Vector2 InsideUnitCircle();
    Vector3 InsideUnitSphere();

private:
    std::uint32_t s_[4] = {};
};

// The engine-wide generator of the running engine: every random choice of the game goes here.
class Random {
public:
    static void InitState(std::uint32_t seed);
    static float Value();
    static int Range(int minInclusive, int maxExclusive);
    static float Range(float minInclusive, float maxInclusive);
    static Vector2 InsideUnitCircle();
    static Vector3 InsideUnitSphere();
    static RandomGenerator& Generator();
};

}  // namespace Velm
