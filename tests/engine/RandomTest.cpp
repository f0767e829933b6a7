// The seedable generator: reproducibility, the range rules (integer top excluded, float
// ends included), uniformity, and the sphere/circle samplers.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <set>
#include <vector>

#include "engine/Random.h"

namespace rw {
namespace {

TEST(Random, SameSeedSameSequence) {
    RandomGenerator a(42), b(42), c(43);
    int differences = 0;
    for (int i = 0; i < 1000; ++i) {
        const std::uint32_t x = a.NextUInt();
        ASSERT_EQ(x, b.NextUInt()) << i;
        if (x != c.NextUInt()) ++differences;
    }
    EXPECT_GT(differences, 990); // a neighbouring seed is an unrelated stream

    // The shared stream follows the same rule, and re-seeding restarts it.
    Random::InitState(7);
    std::vector<float> first;
    for (int i = 0; i < 50; ++i) first.push_back(Random::Range(-5.0f, 5.0f) + static_cast<float>(Random::Range(0, 100)));
    RandomGenerator same(7);
    Random::InitState(7);
    for (int i = 0; i < 50; ++i) {
        const float expected = same.Range(-5.0f, 5.0f) + static_cast<float>(same.Range(0, 100));
        EXPECT_EQ(first[static_cast<std::size_t>(i)], expected);
        EXPECT_EQ(Random::Range(-5.0f, 5.0f) + static_cast<float>(Random::Range(0, 100)), expected);
    }

    // A saved state replays from where it was taken.
    const RandomGenerator::State saved = same.state();
    const Vector3 p = same.insideUnitSphere();
    const int n = same.Range(0, 1000);
    same.setState(saved);
    EXPECT_EQ(same.insideUnitSphere(), p);
    EXPECT_EQ(same.Range(0, 1000), n);
}

TEST(Random, IntRangeExcludesMaxAndCoversEveryValue) {
    RandomGenerator rng(1);
    std::set<int> seen;
    for (int i = 0; i < 20000; ++i) {
        const int v = rng.Range(-2, 3);
        ASSERT_GE(v, -2);
        ASSERT_LT(v, 3);
        seen.insert(v);
    }
    EXPECT_EQ(seen, (std::set<int>{-2, -1, 0, 1, 2}));

    for (int i = 0; i < 1000; ++i) ASSERT_EQ(rng.Range(4, 5), 4);
    EXPECT_EQ(rng.Range(5, 5), 5); // empty range: min
    EXPECT_EQ(rng.Range(5, -3), 5);
    // The widest range does not overflow.
    bool negative = false, positive = false;
    for (int i = 0; i < 1000; ++i) {
        const int v = rng.Range(INT_MIN, INT_MAX);
        ASSERT_NE(v, INT_MAX);
        negative |= v < 0;
        positive |= v > 0;
    }
    EXPECT_TRUE(negative && positive);
}

TEST(Random, IntRangeIsUniform) {
    RandomGenerator rng(99);
    // A range that does not divide 2^32; modulo reduction would skew it slightly, a
    // broken mapping would skew it a lot. 10 buckets x 10000 expected, sd ~ 95.
    int counts[10] = {};
    for (int i = 0; i < 100000; ++i) ++counts[rng.Range(0, 10)];
    for (int c : counts) EXPECT_NEAR(c, 10000, 500);

    int floatCounts[10] = {};
    for (int i = 0; i < 100000; ++i) {
        const float f = rng.value();
        ++floatCounts[std::min(9, static_cast<int>(f * 10.0f))];
    }
    for (int c : floatCounts) EXPECT_NEAR(c, 10000, 500);
}

TEST(Random, FloatRangeMappingHitsBothEndsExactly) {
    constexpr std::uint32_t top = RandomGenerator::kFloatSteps;
    const struct {
        float min, max;
    } ranges[] = {{0, 1}, {0.1f, 0.7f}, {-3, 5}, {5, -3}, {1e-3f, 1e4f}, {-0.3f, -0.2f}};
    for (const auto& r : ranges) {
        EXPECT_EQ(RandomGenerator::RangeFromStep(r.min, r.max, 0), r.min) << r.min << ".." << r.max;
        EXPECT_EQ(RandomGenerator::RangeFromStep(r.min, r.max, top), r.max) << r.min << ".." << r.max;
        EXPECT_EQ(RandomGenerator::RangeFromStep(r.min, r.max, top + 1000), r.max); // clamps
    }
    EXPECT_EQ(RandomGenerator::RangeFromStep(0, 1, top / 2), 0.5f);
    EXPECT_EQ(RandomGenerator::RangeFromStep(0, 1, 3), 3.0f / 16777216.0f);
    EXPECT_EQ(RandomGenerator::RangeFromStep(-3, 5, top / 4), -1.0f);
    EXPECT_EQ(RandomGenerator::RangeFromStep(2, 2, 12345), 2.0f);
}

// Finds the generator state whose next raw output is `wanted` (output = rotl(s1*5, 7)*9,
// which only depends on the second word), so the ends can be drawn for real.
RandomGenerator::State StateThatYields(std::uint32_t wanted) {
    auto inverse = [](std::uint32_t a) { // odd a, mod 2^32, by Newton iteration
        std::uint32_t x = a;
        for (int i = 0; i < 5; ++i) x *= 2u - a * x;
        return x;
    };
    const std::uint32_t y = wanted * inverse(9u);
    const std::uint32_t rotated = (y >> 7) | (y << 25);
    return RandomGenerator::State{{1u, rotated * inverse(5u), 0u, 0u}};
}

TEST(Random, FloatRangeDrawsReachBothEnds) {
    RandomGenerator rng;
    // Raw 0 is one of the few products the unbiased reduction rejects; 1 maps to k = 0.
    rng.setState(StateThatYields(1u));
    EXPECT_EQ(rng.Range(0.0f, 1.0f), 0.0f);
    rng.setState(StateThatYields(0xFFFFFFFFu));
    EXPECT_EQ(rng.Range(0.0f, 1.0f), 1.0f);
    rng.setState(StateThatYields(0xFFFFFFFFu));
    EXPECT_EQ(rng.Range(0.1f, 0.7f), 0.7f);

    // And a large ordinary sample stays inside.
    rng.InitState(5);
    for (int i = 0; i < 100000; ++i) {
        const float v = rng.Range(0.1f, 0.7f);
        ASSERT_GE(v, 0.1f);
        ASSERT_LE(v, 0.7f);
    }
}

TEST(Random, SphereAndCircleSamplers) {
    RandomGenerator rng(2024);
    constexpr int n = 20000;
    double ballLength = 0, discLength = 0;
    Vector3 directionSum(0.0f);
    std::set<int> octants;
    for (int i = 0; i < n; ++i) {
        const Vector3 p = rng.insideUnitSphere();
        ASSERT_LE(glm::length(p), 1.0f);
        ballLength += glm::length(p);
        octants.insert((p.x > 0) | ((p.y > 0) << 1) | ((p.z > 0) << 2));

        const Vector3 d = rng.onUnitSphere();
        ASSERT_NEAR(glm::length(d), 1.0f, 1e-6f);
        directionSum += d;

        const Vector2 c = rng.insideUnitCircle();
        ASSERT_LE(glm::length(c), 1.0f);
        discLength += glm::length(c);
    }
    // Uniform in the volume: mean radius 3/4 in a ball, 2/3 in a disc (a sampler that
    // clusters at the centre or the rim fails these).
    EXPECT_NEAR(ballLength / n, 0.75, 0.01);
    EXPECT_NEAR(discLength / n, 2.0 / 3.0, 0.01);
    EXPECT_EQ(octants.size(), 8u);
    EXPECT_LT(glm::length(directionSum) / n, 0.03f);
}

} // namespace
} // namespace rw
