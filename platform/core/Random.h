#pragma once

#include <cstdint>

namespace Engine {

/// The engine's one seedable generator. Gameplay draws every random number from here so a
/// seeded headless run repeats exactly.
class Random {
public:
    /// Reseeds the generator (the `--seed` flag).
    static void InitState(std::uint64_t seed);
    /// Uniform float in [a, b], both ends included.
    static float Range(float a, float b);
    /// Uniform integer in [a, b); returns a when b <= a.
    static int Range(int a, int b);
    /// Uniform float in [0, 1].
    static float Value();

private:
    static std::uint32_t Next();
};

}  // namespace Engine
