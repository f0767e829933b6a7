// xoshiro128** with splitmix64 seeding, Lemire's bounded integers, and the shared stream.
#include "engine/Random.h"

#include <algorithm>
#include <cmath>

#include "engine/Log.h"

namespace rw {

namespace {

constexpr std::uint32_t Rotl(std::uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }

std::uint64_t SplitMix64(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

bool AllZero(const RandomGenerator::State& s) {
    return s.words[0] == 0 && s.words[1] == 0 && s.words[2] == 0 && s.words[3] == 0;
}

} // namespace

void RandomGenerator::InitState(int seed) {
    std::uint64_t x = static_cast<std::uint32_t>(seed);
    const std::uint64_t a = SplitMix64(x);
    const std::uint64_t b = SplitMix64(x);
    m_state.words = {static_cast<std::uint32_t>(a), static_cast<std::uint32_t>(a >> 32),
                     static_cast<std::uint32_t>(b), static_cast<std::uint32_t>(b >> 32)};
    // All-zero is the one state xoshiro never leaves; splitmix will not produce it in
    // practice, but a stuck generator would be a silent disaster.
    if (AllZero(m_state)) m_state.words[0] = 1;
}

void RandomGenerator::setState(const State& state) {
    if (AllZero(state)) {
        Log::Warning("RandomGenerator::setState: an all-zero state is invalid; use a state "
                     "from state() or InitState(seed)");
        return;
    }
    m_state = state;
}

std::uint32_t RandomGenerator::NextUInt() {
    auto& s = m_state.words;
    const std::uint32_t result = Rotl(s[1] * 5u, 7) * 9u;
    const std::uint32_t t = s[1] << 9;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = Rotl(s[3], 11);
    return result;
}

std::uint32_t RandomGenerator::NextBelow(std::uint32_t bound) {
    if (bound == 0) return 0;
    // Multiply-shift with rejection of the few low products that would bias the result.
    std::uint64_t m = static_cast<std::uint64_t>(NextUInt()) * bound;
    std::uint32_t low = static_cast<std::uint32_t>(m);
    if (low < bound) {
        const std::uint32_t threshold = (0u - bound) % bound;
        while (low < threshold) {
            m = static_cast<std::uint64_t>(NextUInt()) * bound;
            low = static_cast<std::uint32_t>(m);
        }
    }
    return static_cast<std::uint32_t>(m >> 32);
}

int RandomGenerator::Range(int min, int max) {
    if (max <= min) return min;
    const auto span = static_cast<std::uint32_t>(static_cast<std::int64_t>(max) - min);
    return static_cast<int>(static_cast<std::int64_t>(min) + NextBelow(span));
}

float RandomGenerator::RangeFromStep(float min, float max, std::uint32_t k) {
    k = std::min(k, kFloatSteps);
    const float f = static_cast<float>(k) * (1.0f / static_cast<float>(kFloatSteps)); // exact
    // Weighted form so both ends come out exactly (min + (max - min) * 1 may round off max).
    const float v = min * (1.0f - f) + max * f;
    return std::clamp(v, std::min(min, max), std::max(min, max));
}

float RandomGenerator::Range(float min, float max) { return RangeFromStep(min, max, NextBelow(kFloatSteps + 1)); }

Vector3 RandomGenerator::insideUnitSphere() {
    for (;;) {
        const Vector3 v(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
        if (glm::dot(v, v) <= 1.0f) return v;
    }
}

Vector3 RandomGenerator::onUnitSphere() {
    for (;;) {
        const Vector3 v(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
        const float sqr = glm::dot(v, v);
        // Too close to the centre has no reliable direction.
        if (sqr > 1e-4f && sqr <= 1.0f) return v / std::sqrt(sqr);
    }
}

Vector2 RandomGenerator::insideUnitCircle() {
    for (;;) {
        const Vector2 v(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
        if (glm::dot(v, v) <= 1.0f) return v;
    }
}

RandomGenerator& Random::Generator() {
    static RandomGenerator shared(0);
    return shared;
}

} // namespace rw
