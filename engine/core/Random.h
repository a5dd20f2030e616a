#pragma once
// Seeded random numbers shared by the game (one generator, main thread).
#include <cstdint>

namespace Engine {

class Random {
public:
    static void Seed(uint64_t seed);
    /// Uniform in the closed range [min, max].
    static float Range(float min, float max);
    /// Uniform in the half-open range [min, max); returns min when max <= min.
    static int Range(int min, int max);
    /// Uniform in [0, 1].
    static float Value() { return Range(0.f, 1.f); }
};

}  // namespace Engine
