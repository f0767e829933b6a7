// Curves: presets, the Hermite segment against a hand computation, clamping, key order.
#include <gtest/gtest.h>

#include <limits>

#include "engine/AnimationCurve.h"
#include "engine/Log.h"

namespace rw {
namespace {

TEST(AnimationCurve, LinearPresetIsAStraightLine) {
    const AnimationCurve line = AnimationCurve::Linear(1, 2, 3, 10);
    const struct {
        float t, v;
    } cases[] = {{1, 2}, {1.5f, 4}, {2, 6}, {2.25f, 7}, {3, 10}};
    for (const auto& c : cases) EXPECT_NEAR(line.Evaluate(c.t), c.v, 1e-5f) << c.t;
    // Clamped outside the keys.
    EXPECT_FLOAT_EQ(line.Evaluate(-100), 2);
    EXPECT_FLOAT_EQ(line.Evaluate(0.999f), 2);
    EXPECT_FLOAT_EQ(line.Evaluate(3.001f), 10);
    EXPECT_FLOAT_EQ(line.Evaluate(1e9f), 10);
}

TEST(AnimationCurve, EaseInOutIsSymmetricAndFlatAtTheEnds) {
    const AnimationCurve ease = AnimationCurve::EaseInOut(0, 0, 2, 4);
    EXPECT_NEAR(ease.Evaluate(1), 2.0f, 1e-6f);
    for (float t = 0; t <= 2.0f; t += 0.125f) {
        EXPECT_NEAR(ease.Evaluate(t) + ease.Evaluate(2 - t), 4.0f, 1e-5f) << t; // point symmetry
    }
    // Zero slope at both ends: a step of h moves the value by O(h^2), not O(h).
    const float h = 1e-3f;
    EXPECT_LT((ease.Evaluate(h) - ease.Evaluate(0)) / h, 1e-2f);
    EXPECT_LT((ease.Evaluate(2) - ease.Evaluate(2 - h)) / h, 1e-2f);
    // ...while in the middle it is steeper than the straight line (slope 2).
    EXPECT_GT((ease.Evaluate(1 + h) - ease.Evaluate(1 - h)) / (2 * h), 2.5f);
}

TEST(AnimationCurve, HermiteSegmentMatchesHandComputation) {
    // Keys (0, 1) out-slope 2 and (2, 3) in-slope -1. At t = 0.5: s = 0.25, dt = 2,
    // h00 = 0.84375, h10 = 0.140625, h01 = 0.15625, h11 = -0.046875, so
    // 0.84375*1 + 0.140625*2*2 + 0.15625*3 + (-0.046875)*2*(-1) = 1.96875.
    const AnimationCurve curve{{0, 1, 5, 2}, {2, 3, -1, 7}};
    EXPECT_NEAR(curve.Evaluate(0.5f), 1.96875f, 1e-6f);
    // At t = 1.5 (s = 0.75): h00 = 0.15625, h10 = 0.046875, h01 = 0.84375, h11 = -0.140625
    // -> 0.15625 + 0.1875 + 2.53125 + 0.28125 = 3.15625 (overshoots 3 because of the slopes).
    EXPECT_NEAR(curve.Evaluate(1.5f), 3.15625f, 1e-6f);
    // Exactly on keys: the key values; the unused tangents (5 and 7) play no part.
    EXPECT_FLOAT_EQ(curve.Evaluate(0), 1);
    EXPECT_FLOAT_EQ(curve.Evaluate(2), 3);
    // Tangent slopes are per unit time: near the left key the slope is the out-tangent.
    const float h = 1e-3f;
    EXPECT_NEAR((curve.Evaluate(h) - curve.Evaluate(0)) / h, 2.0f, 1e-2f);
}

TEST(AnimationCurve, KeysStaySortedAndPickTheirSegment) {
    AnimationCurve curve;
    EXPECT_FLOAT_EQ(curve.Evaluate(3), 0); // empty
    EXPECT_EQ(curve.AddKey(2, 20), 0);
    EXPECT_FLOAT_EQ(curve.Evaluate(-5), 20); // single key: its value everywhere
    EXPECT_FLOAT_EQ(curve.Evaluate(5), 20);
    EXPECT_EQ(curve.AddKey(0, 0), 0);
    EXPECT_EQ(curve.AddKey(Keyframe{1, 5, 0, 0}), 1);
    EXPECT_EQ(curve.AddKey(3, 30), 3);
    ASSERT_EQ(curve.length(), 4);
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(curve[i].time, static_cast<float>(i));
    const float values[] = {0, 5, 20, 30};
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(curve.Evaluate(static_cast<float>(i)), values[i]);
    // Flat tangents: each segment stays between its two keys.
    EXPECT_GT(curve.Evaluate(1.5f), 5);
    EXPECT_LT(curve.Evaluate(1.5f), 20);

    MemoryLogSink sink;
    EXPECT_EQ(curve.AddKey(1, 99), -1);
    EXPECT_TRUE(sink.Contains(LogLevel::Warning, "MoveKey"));
    EXPECT_EQ(curve.length(), 4);

    EXPECT_EQ(curve.MoveKey(0, Keyframe{2.5f, -1, 0, 0}), 2); // moves in time order
    EXPECT_FLOAT_EQ(curve[0].time, 1);
    EXPECT_FLOAT_EQ(curve.Evaluate(2.5f), -1);
    curve.RemoveKey(0);
    EXPECT_EQ(curve.length(), 3);
    curve.RemoveKey(7);
    EXPECT_TRUE(sink.Contains(LogLevel::Warning, "out of range"));

    // Constructed out of order: sorted.
    const AnimationCurve unordered{{2, 1, 0, 0}, {0, 0, 0, 0}, {1, 3, 0, 0}};
    EXPECT_FLOAT_EQ(unordered[0].time, 0);
    EXPECT_FLOAT_EQ(unordered.Evaluate(1), 3);
}

TEST(AnimationCurve, ConstantStepsAndJumps) {
    const AnimationCurve flat = AnimationCurve::Constant(0, 4, 7);
    for (float t : {-1.0f, 0.0f, 1.3f, 4.0f, 9.0f}) EXPECT_FLOAT_EQ(flat.Evaluate(t), 7);

    // An infinite tangent holds the left value until the next key.
    const float inf = std::numeric_limits<float>::infinity();
    const AnimationCurve step{{0, 1, 0, inf}, {1, 5, 0, 0}};
    EXPECT_FLOAT_EQ(step.Evaluate(0.99f), 1);
    EXPECT_FLOAT_EQ(step.Evaluate(1), 5);

    // Two keys at one time make a jump with no division by zero.
    const AnimationCurve jump{{0, 0, 0, 0}, {1, 2, 0, 0}, {1, 8, 0, 0}, {2, 8, 0, 0}};
    EXPECT_NEAR(jump.Evaluate(0.999f), 2, 1e-3f);
    EXPECT_FLOAT_EQ(jump.Evaluate(1), 8);
    EXPECT_FLOAT_EQ(jump.Evaluate(1.5f), 8);
    EXPECT_FLOAT_EQ(jump.Evaluate(std::numeric_limits<float>::quiet_NaN()), 0); // first value
}

} // namespace
} // namespace rw
