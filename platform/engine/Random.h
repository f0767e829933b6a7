// Random numbers: one process-wide seedable stream (Random::...) that the game, the bot
// and the tests share, so a run started with --seed repeats exactly; and RandomGenerator
// for code that wants a stream of its own (a worker thread, a content builder).
//
// Usage:
//   rw::Random::InitState(seed);                 // the app does this from --seed
//   int lane = rw::Random::Range(0, 3);           // 0, 1 or 2
//   float jitter = rw::Random::Range(-0.5f, 0.5f);
//   rw::RandomGenerator local(1234);              // independent stream
//   Vector3 dir = local.onUnitSphere();
//
// Contract:
//   - Generator: xoshiro128** (32-bit words, 128 bits of state, period 2^128 - 1),
//     seeded by running the seed through splitmix64, so nearby seeds give unrelated
//     streams. The same seed always gives the same sequence on every machine.
//   - Range(int min, int max): uniform in [min, max), max excluded, without modulo bias;
//     min when max <= min.
//   - Range(float min, float max): both ends included. An integer k is drawn uniformly
//     in [0, 2^24] (inclusive) and mapped to min + (max - min) * k / 2^24, so min and max
//     themselves each come up with probability 1 / (2^24 + 1). min > max is allowed.
//   - value(): Range(0.0f, 1.0f).
//   - insideUnitSphere(), insideUnitCircle(): uniform in the ball/disc, length <= 1
//     (rejection sampling). onUnitSphere(): uniform direction, length 1.
//   - Random::... is for the main thread only (like every component); other threads
//     own a RandomGenerator each. Before InitState the shared stream starts from seed 0.
#pragma once

#include <array>
#include <cstdint>

#include "engine/Mathf.h"

namespace rw {

class RandomGenerator {
public:
    struct State {
        std::array<std::uint32_t, 4> words{};
        bool operator==(const State&) const = default;
    };

    // 2^24: the number of steps between the ends of a float range.
    static constexpr std::uint32_t kFloatSteps = 1u << 24;

    explicit RandomGenerator(std::uint32_t seed = 0) { InitState(static_cast<int>(seed)); }

    void InitState(int seed);

    // The raw next 32 bits.
    std::uint32_t NextUInt();
    // Uniform in [0, bound); 0 when bound is 0.
    std::uint32_t NextBelow(std::uint32_t bound);

    int Range(int min, int max);
    float Range(float min, float max);
    float value() { return Range(0.0f, 1.0f); }
    Vector3 insideUnitSphere();
    Vector3 onUnitSphere();
    Vector2 insideUnitCircle();

    // Save and restore the stream position (e.g. to replay a bot run from a point).
    State state() const { return m_state; }
    void setState(const State& state);

    // The float mapping on its own: k in [0, kFloatSteps] (larger k counts as
    // kFloatSteps) to a value in [min, max]; k = 0 gives min exactly and k = kFloatSteps
    // gives max exactly.
    static float RangeFromStep(float min, float max, std::uint32_t k);

private:
    State m_state;
};

// The shared stream. Static functions only.
class Random {
public:
    Random() = delete;

    static void InitState(int seed) { Generator().InitState(seed); }
    static int Range(int min, int max) { return Generator().Range(min, max); }
    static float Range(float min, float max) { return Generator().Range(min, max); }
    static float value() { return Generator().value(); }
    static Vector3 insideUnitSphere() { return Generator().insideUnitSphere(); }
    static Vector3 onUnitSphere() { return Generator().onUnitSphere(); }
    static Vector2 insideUnitCircle() { return Generator().insideUnitCircle(); }
    static RandomGenerator::State state() { return Generator().state(); }
    static void setState(const RandomGenerator::State& s) { Generator().setState(s); }

    static RandomGenerator& Generator();
};

} // namespace rw
