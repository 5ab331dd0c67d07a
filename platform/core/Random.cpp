/*
 * Expands one 64-bit seed into a stream of 32-bit numbers and shapes them into floats and
 * integers. The draws share g_state and advance it through Next, so the order of calls decides
 * which caller gets which number.
 */
#include "platform/core/Random.h"

namespace Engine {
namespace {
// xoshiro128** state: small, fast and identical on every platform.
std::uint32_t g_state[4] = {0x9E3779B9u, 0x243F6A88u, 0xB7E15162u, 0x12345678u};

std::uint32_t Rotl(std::uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }

std::uint64_t SplitMix(std::uint64_t& s) {
    std::uint64_t z = (s += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
}  // namespace

void Random::InitState(std::uint64_t seed) {
    const std::uint64_t a = SplitMix(seed);
    const std::uint64_t b = SplitMix(seed);
    g_state[0] = static_cast<std::uint32_t>(a);
    g_state[1] = static_cast<std::uint32_t>(a >> 32);
    g_state[2] = static_cast<std::uint32_t>(b);
    g_state[3] = static_cast<std::uint32_t>(b >> 32);
    // With all four words zero, the xors and rotations in Next would give zero for ever.
    if ((g_state[0] | g_state[1] | g_state[2] | g_state[3]) == 0) g_state[0] = 1;
}

std::uint32_t Random::Next() {
    const std::uint32_t result = Rotl(g_state[1] * 5, 7) * 9;
    const std::uint32_t t = g_state[1] << 9;
    g_state[2] ^= g_state[0];
    g_state[3] ^= g_state[1];
    g_state[1] ^= g_state[2];
    g_state[0] ^= g_state[3];
    g_state[2] ^= t;
    g_state[3] = Rotl(g_state[3], 11);
    return result;
}

float Random::Value() {
    // 24 random bits over 2^24 - 1 so both 0 and 1 can come out.
    return static_cast<float>(Next() >> 8) / 16777215.0f;
}

float Random::Range(float a, float b) { return a + (b - a) * Value(); }

int Random::Range(int a, int b) {
    // An empty range makes no draw, so the sequence does not advance.
    if (b <= a) return a;
    // The 64-bit difference holds even INT_MIN to INT_MAX. For a = 1 and b = 7 the span is 6; a
    // draw of 0x80000000 times 6, shifted down 32 bits, is 3, giving 4.
    const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(b) - a);
    return static_cast<int>(a + static_cast<std::int64_t>((static_cast<std::uint64_t>(Next()) * span) >> 32));
}

}  // namespace Engine
