/*
 * Draws every number from one function-local generator, so float and int calls advance the same
 * sequence; until Seed is called it starts from 12345.
 */
#include "engine/core/Random.h"

#include <random>

namespace Engine {
namespace {
std::mt19937_64& Generator() {
    static std::mt19937_64 gen(12345);
    return gen;
}
}  // namespace

void Random::Seed(uint64_t seed) {
    Generator().seed(seed);
}

float Random::Range(float min, float max) {
    if (max < min) std::swap(min, max);
    // 24 random bits over 2^24 - 1 reach both ends of the range.
    uint64_t bits = Generator()() >> 40;
    float t = static_cast<float>(bits) / static_cast<float>((1u << 24) - 1);
    return min + (max - min) * t;
}

int Random::Range(int min, int max) {
    if (max <= min) return min;
    // The distribution includes both ends, so Range(0, 3) gives 0, 1 or 2.
    std::uniform_int_distribution<int> dist(min, max - 1);
    return dist(Generator());
}

}  // namespace Engine
