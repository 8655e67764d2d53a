/*
 * Turns four words of state into repeatable random floats, integers and points in a disc or ball.
 * Each draw goes through NextUInt, which advances the state, so an added or reordered call shifts
 * all later results. Random forwards to the current engine's generator, so its callers share one
 * stream.
 */
#include "engine/core/RandomGenerator.h"

#include "engine/core/Engine.h"

namespace Velm {
namespace {

// k must be 1 to 31; at 0 the right shift by 32 would be undefined.
std::uint32_t Rotl(std::uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }

std::uint32_t SplitMix(std::uint64_t& state) {
    std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return static_cast<std::uint32_t>((z ^ (z >> 31)) >> 32);
}

}  // namespace

void RandomGenerator::Seed(std::uint32_t seed) {
    std::uint64_t state = seed;
    // Spreading the seed keeps even seed 0 from leaving an all-zero state, which would yield zeros
    // forever.
    for (auto& word : s_) word = SplitMix(state);
}

std::uint32_t RandomGenerator::NextUInt() {
    const std::uint32_t result = Rotl(s_[1] * 5, 7) * 9;
    const std::uint32_t t = s_[1] << 9;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = Rotl(s_[3], 11);
    return result;
}

float RandomGenerator::Value() {
    // 24 random bits over 2^24 - 1 so that both ends are reachable.
    return static_cast<float>(NextUInt() >> 8) / 16777215.0f;
}

int RandomGenerator::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    // Widened first, since the span between distant ints does not fit an int.
    const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
    // Rejection sampling removes the modulo bias.
    const std::uint64_t limit = (0x100000000ULL / span) * span;
    std::uint64_t draw;
    // For a span of 10 the limit is 4294967290, so the top six draws are retried.
    do {
        draw = NextUInt();
    } while (draw >= limit);
    return static_cast<int>(minInclusive + static_cast<std::int64_t>(draw % span));
}

float RandomGenerator::Range(float minInclusive, float maxInclusive) {
    return minInclusive + (maxInclusive - minInclusive) * Value();
}

Vector2 RandomGenerator::InsideUnitCircle() {
    for (;;) {
        // Braces fix the evaluation order: x takes the first draw, y the second.
        const Vector2 p{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
        // Retrying keeps points evenly spread; about 79% of tries pass, so the number of draws
        // varies.
        if (p.SqrLength() <= 1.0f) return p;
    }
}

Vector3 RandomGenerator::InsideUnitSphere() {
    for (;;) {
        const Vector3 p{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
        if (p.SqrLength() <= 1.0f) return p;
    }
}

RandomGenerator& Random::Generator() { return Engine::Current().Rng(); }
void Random::InitState(std::uint32_t seed) { Generator().Seed(seed); }
float Random::Value() { return Generator().Value(); }
int Random::Range(int minInclusive, int maxExclusive) { return Generator().Range(minInclusive, maxExclusive); }
float Random::Range(float minInclusive, float maxInclusive) { return Generator().Range(minInclusive, maxInclusive); }
Vector2 Random::InsideUnitCircle() { return Generator().InsideUnitCircle(); }
Vector3 Random::InsideUnitSphere() { return Generator().InsideUnitSphere(); }

}  // namespace Velm
