// Math helpers: the rotation convention (Euler order, signs, read-back), interpolation,
// and the degenerate inputs that must not produce NaN.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/Mathf.h"

namespace rw {
namespace {

// Compares axis by axis with an absolute tolerance, so a failure shows which component is off. A
// NaN component fails too, because no comparison with NaN holds.
void ExpectVec(const Vector3& actual, const Vector3& expected, float tol = 1e-5f) {
    EXPECT_NEAR(actual.x, expected.x, tol);
    EXPECT_NEAR(actual.y, expected.y, tol);
    EXPECT_NEAR(actual.z, expected.z, tol);
}

// Compares by the angle between the two rotations and not by components, since q and -q are the
// same rotation with opposite numbers. A NaN angle fails the less-than check.
void ExpectSameRotation(const Quaternion& a, const Quaternion& b, float tolDegrees = 1e-3f) {
    EXPECT_LT(Quat::Angle(a, b), tolDegrees);
}

// --- Rotation convention ---------------------------------------------------------------

TEST(MathRotation, YawPitchRollSignsAndOrder) {
    const float s30 = 0.5f, c30 = std::sqrt(3.0f) / 2.0f;
    // Yaw 90: forward turns to +X, right turns to -Z.
    ExpectVec(Quat::Euler(0, 90, 0) * Vec3::forward, Vec3::right);
    ExpectVec(Quat::Euler(0, 90, 0) * Vec3::right, Vec3::back);
    // Pitch 30 looks down; the view's up leans forward.
    ExpectVec(Quat::Euler(30, 0, 0) * Vec3::forward, {0, -s30, c30});
    ExpectVec(Quat::Euler(30, 0, 0) * Vec3::up, {0, c30, s30});
    // Roll 90 turns right to up.
    ExpectVec(Quat::Euler(0, 0, 90) * Vec3::right, Vec3::up);
    // Yaw is about the world up, pitch about the yawed right: yaw 90 + pitch 30 looks
    // down towards +X and keeps right horizontal.
    const Quaternion q = Quat::Euler(30, 90, 0);
    // Pitch acts first: forward becomes (0, -0.5, 0.866), then yaw 90 carries +Z to +X, giving
    // (0.866, -0.5, 0). In the other order forward would already lie on the pitch axis and stay
    // level.
    ExpectVec(q * Vec3::forward, {c30, -s30, 0});
    ExpectVec(q * Vec3::right, Vec3::back);
    // The full order: Ry * Rx * Rz.
    const Quaternion composed = Quat::AngleAxis(-120, Vec3::up) * Quat::AngleAxis(25, Vec3::right) *
                                Quat::AngleAxis(70, Vec3::forward);
    // The rightmost factor acts first, so a vector is rolled, then pitched, then yawed, while
    // Euler takes its arguments as pitch, yaw, roll. Three different non-zero angles make a
    // swapped pair show up.
    ExpectSameRotation(Quat::Euler(25, -120, 70), composed);
}

struct EulerCase {
    Vector3 in;
    Vector3 expected; // read-back in [0, 360)
};

TEST(MathRotation, EulerAnglesInvertsEulerAndNormalises) {
    // Whole turns drop out, so 370 reads 10 and 720.5 reads 0.5. Pitch -80 becomes 280 with yaw
    // and roll kept, because it is still within 90 degrees of level; 120 is not, and folds to 180
    // - 120 = 60.
    const EulerCase cases[] = {
        {{0, 0, 0}, {0, 0, 0}},
        {{-10, 0, 0}, {350, 0, 0}},
        {{0, -90, 0}, {0, 270, 0}},
        {{0, 370, 0}, {0, 10, 0}},
        {{0, 0, 720.5f}, {0, 0, 0.5f}},
        {{30, 45, 10}, {30, 45, 10}},
        {{-80, 200, 300}, {280, 200, 300}},
        {{85, -45, -170}, {85, 315, 190}},
        {{-0.001f, 0, 0}, {359.999f, 0, 0}},
        {{12.345f, 359.5f, 0.25f}, {12.345f, 359.5f, 0.25f}},
        // Pitch past 90 reads back as the equivalent pitch with yaw and roll flipped.
        {{120, 0, 0}, {60, 180, 180}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "Euler(" << c.in.x << ", " << c.in.y << ", " << c.in.z << ")");
        const Vector3 back = Quat::EulerAngles(Quat::Euler(c.in));
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(back[i], 0.0f);
            // The upper bound is strict: a tiny negative angle such as -1e-8 plus 360 rounds to
            // exactly 360 in a float, which falls outside the range.
            EXPECT_LT(back[i], 360.0f);
            // The difference is taken round the circle, so a read-back of 359.9999 against an
            // expected 0 counts as 0.0001 off and not as 360.
            EXPECT_NEAR(Mathf::DeltaAngle(back[i], c.expected[i]), 0.0f, 1e-3f) << "axis " << i << " read " << back[i];
        }
        ExpectSameRotation(Quat::Euler(back), Quat::Euler(c.in));
    }
}

TEST(MathRotation, EulerAnglesAtGimbalLock) {
    // At pitch +-90 roll and yaw share an axis: roll reads 0, yaw carries the difference.
    const struct {
        Vector3 in;
        Vector3 expected;
    } cases[] = {
        {{90, 30, 0}, {90, 30, 0}},
        {{90, 30, 20}, {90, 10, 0}},
        {{-90, 30, 20}, {270, 50, 0}},
        {{270, 0, 45}, {270, 45, 0}},
    };
    // Looking straight down, roll undoes yaw: (90, 30, 20) reads yaw 30 - 20 = 10. Looking
    // straight up they add: (-90, 30, 20) reads 30 + 20 = 50.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "Euler(" << c.in.x << ", " << c.in.y << ", " << c.in.z << ")");
        const Vector3 back = Quat::EulerAngles(Quat::Euler(c.in));
        // Wider than the 1e-3 used away from the lock: the sine of the pitch is flat near 90
        // degrees, so a small rounding error in it stands for a much larger angle.
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(Mathf::DeltaAngle(back[i], c.expected[i]), 0.0f, 1e-2f);
        EXPECT_FALSE(std::isnan(back.x) || std::isnan(back.y) || std::isnan(back.z));
        ExpectSameRotation(Quat::Euler(back), Quat::Euler(c.in), 1e-2f);
    }
}

TEST(MathRotation, EulerRoundTripSweep) {
    // Every pitch short of the lock, every yaw and roll quadrant.
    for (float x = -89.0f; x <= 89.0f; x += 7.0f) {
        // Steps of 37 and 41 degrees do not divide a quarter turn, so after the first value yaw
        // and roll stay off the multiples of 90.
        for (float y = 0.0f; y < 360.0f; y += 37.0f) {
            for (float z = -180.0f; z < 180.0f; z += 41.0f) {
                const Vector3 back = Quat::EulerAngles(Quat::Euler(x, y, z));
                // ASSERT ends the sweep at the first bad combination. Pitch stays inside +-90, so
                // the input itself is the expected answer, apart from whole turns: -89 reads 271.
                ASSERT_NEAR(Mathf::DeltaAngle(back.x, x), 0.0f, 1e-3f) << x << " " << y << " " << z;
                ASSERT_NEAR(Mathf::DeltaAngle(back.y, y), 0.0f, 1e-3f) << x << " " << y << " " << z;
                ASSERT_NEAR(Mathf::DeltaAngle(back.z, z), 0.0f, 1e-3f) << x << " " << y << " " << z;
            }
        }
    }
}

TEST(MathRotation, SlerpAndLerpTakeTheShortArc) {
    const Quaternion yaw90 = Quat::Euler(0, 90, 0);
    ExpectSameRotation(Quat::Slerp(Quat::identity, yaw90, 0.5f), Quat::Euler(0, 45, 0));
    ExpectSameRotation(Quat::Slerp(Quat::identity, yaw90, 0.25f), Quat::Euler(0, 22.5f, 0));
    // -q is the same rotation; the blend must not go the long way round.
    ExpectSameRotation(Quat::Slerp(Quat::identity, -yaw90, 0.5f), Quat::Euler(0, 45, 0));
    ExpectSameRotation(Quat::Lerp(Quat::identity, -yaw90, 0.5f), Quat::Euler(0, 45, 0));
    // Clamped vs unclamped.
    ExpectSameRotation(Quat::Slerp(Quat::identity, yaw90, 1.5f), yaw90);
    ExpectSameRotation(Quat::SlerpUnclamped(Quat::identity, yaw90, 1.5f), Quat::Euler(0, 135, 0));
    // The two quaternions are 45 degrees apart, half the turn, so a plain blend at 0.3 would have
    // length sqrt(0.49 + 0.09 + 0.42 * 0.707), about 0.936. Lerp has to normalise its result.
    EXPECT_NEAR(glm::length(Quat::Lerp(Quat::identity, yaw90, 0.3f)), 1.0f, 1e-6f);
}

TEST(MathRotation, LookFromToTowardsAndInverse) {
    // LookRotation: +Z onto forward, up kept as up as possible.
    const Quaternion look = Quat::LookRotation(Vector3(1, -1, 0));
    ExpectVec(look * Vec3::forward, glm::normalize(Vector3(1, -1, 0)));
    EXPECT_NEAR((look * Vec3::right).y, 0.0f, 1e-6f); // no roll
    EXPECT_GT((look * Vec3::up).y, 0.0f);
    ExpectSameRotation(Quat::LookRotation(Vec3::right), Quat::Euler(0, 90, 0));
    // Degenerate looks: no NaN, sensible result.
    ExpectSameRotation(Quat::LookRotation(Vec3::zero), Quat::identity);
    ExpectVec(Quat::LookRotation(Vec3::up) * Vec3::forward, Vec3::up);
    ExpectVec(Quat::LookRotation(Vec3::down * 3.0f) * Vec3::forward, Vec3::down);

    // FromToRotation, including exactly opposite and non-unit input.
    const Vector3 pairs[][2] = {{Vec3::forward, Vec3::right},
                                {Vector3(2, 0, 0), Vector3(0, 0, 5)},
                                {Vec3::up, Vec3::down},
                                {Vec3::forward, Vec3::back},
                                {Vector3(1, 2, 3), Vector3(-1, -2, -3)},
                                {Vec3::up, Vec3::up}};
    // For opposite directions any perpendicular axis gives a valid half turn, so the loop checks
    // where the start direction lands and the unit length, not a particular quaternion.
    for (const auto& p : pairs) {
        const Quaternion q = Quat::FromToRotation(p[0], p[1]);
        ExpectVec(q * glm::normalize(p[0]), glm::normalize(p[1]));
        EXPECT_NEAR(glm::length(q), 1.0f, 1e-5f);
    }
    ExpectSameRotation(Quat::FromToRotation(Vec3::zero, Vec3::up), Quat::identity);

    // RotateTowards steps by the limit and never overshoots.
    const Quaternion target = Quat::Euler(0, 90, 0);
    EXPECT_NEAR(Quat::Angle(Quat::identity, Quat::RotateTowards(Quat::identity, target, 30)), 30.0f, 1e-3f);
    ExpectSameRotation(Quat::RotateTowards(Quat::identity, target, 500), target);
    ExpectSameRotation(Quat::RotateTowards(Quat::identity, target, -5), Quat::identity);

    // Angle is precise for small turns and symmetric in q / -q.
    EXPECT_NEAR(Quat::Angle(Quat::identity, Quat::Euler(0, 0.01f, 0)), 0.01f, 1e-4f);
    // Negating flips the sign of w; without allowing for that the angle would come out as 360 -
    // 170 = 190.
    EXPECT_NEAR(Quat::Angle(Quat::identity, -Quat::Euler(0, 170, 0)), 170.0f, 1e-3f);

    const Quaternion q = Quat::Euler(10, 20, 30) * 2.0f; // not unit on purpose
    // For length 2 the inverse must have length 1/2. The conjugate alone, which is enough for unit
    // quaternions, would give a product of length 4.
    ExpectSameRotation(q * Quat::Inverse(q), Quat::identity);
    const Quaternion unit = Quat::Euler(10, 20, 30);
    ExpectVec(Quat::Inverse(unit) * (unit * Vector3(1, 2, 3)), {1, 2, 3}, 1e-5f);
    ExpectSameRotation(Quat::AngleAxis(45, Vector3(0, 3, 0)), Quat::Euler(0, 45, 0));
    ExpectSameRotation(Quat::AngleAxis(45, Vec3::zero), Quat::identity);
}

// --- Scalars ---------------------------------------------------------------------------

TEST(MathScalar, LerpClampsUnclampedDoesNot) {
    const struct {
        float t, clamped, unclamped;
    } cases[] = {{-0.5f, 0, -5}, {0, 0, 0}, {0.25f, 2.5f, 2.5f}, {1, 10, 10}, {1.5f, 10, 15}};
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(Mathf::Lerp(0, 10, c.t), c.clamped) << c.t;
        EXPECT_FLOAT_EQ(Mathf::LerpUnclamped(0, 10, c.t), c.unclamped) << c.t;
        ExpectVec(Vec3::Lerp(Vec3::zero, Vector3(10, 0, -10), c.t), Vector3(c.clamped, 0, -c.clamped));
        ExpectVec(Vec3::LerpUnclamped(Vec3::zero, Vector3(10, 0, -10), c.t), Vector3(c.unclamped, 0, -c.unclamped));
    }
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(2, 6, 3), 0.25f);
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(2, 6, 9), 1.0f);
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(6, 2, 3), 0.75f);
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(4, 4, 4), 0.0f); // empty range, no NaN
}

TEST(MathScalar, WrappingAndAngles) {
    const struct {
        float t, length, repeat, pingPong;
    } cases[] = {{0, 3, 0, 0},   {2.5f, 3, 2.5f, 2.5f}, {4, 3, 1, 2},
                 {-1, 3, 2, 1},  {7, 3, 1, 1},           {1, 0, 0, 0}};
    // Repeat wraps upwards, so -1 over length 3 gives 2 where a C remainder would give -1.
    // PingPong has a period of twice the length: 4 folds to 6 - 4 = 2, and 7 starts over at 1. A
    // length of 0 must yield 0 and not NaN.
    for (const auto& c : cases) {
        EXPECT_NEAR(Mathf::Repeat(c.t, c.length), c.repeat, 1e-5f) << c.t << " / " << c.length;
        EXPECT_NEAR(Mathf::PingPong(c.t, c.length), c.pingPong, 1e-5f) << c.t << " / " << c.length;
    }
    const struct {
        float a, b, delta;
    } angles[] = {{350, 10, 20}, {10, 350, -20}, {0, 180, 180}, {0, 181, -179}, {-720, 30, 30}, {45, 45, 0}};
    // The result lies in (-180, 180]: exactly half a turn stays positive, and 181 turns into -179.
    // From -720 to 30 is 750, two full turns plus 30.
    for (const auto& c : angles) EXPECT_NEAR(Mathf::DeltaAngle(c.a, c.b), c.delta, 1e-4f) << c.a << " -> " << c.b;
    EXPECT_NEAR(Mathf::LerpAngle(350, 10, 0.5f), 360.0f, 1e-4f);
    // The weight 2 is clamped to 1, giving 10 - 20 = -10; unclamped it would be -30.
    EXPECT_NEAR(Mathf::LerpAngle(10, 350, 2.0f), -10.0f, 1e-4f);
}

TEST(MathScalar, MoveTowardsSignClampApproximately) {
    EXPECT_FLOAT_EQ(Mathf::MoveTowards(0, 10, 3), 3);
    EXPECT_FLOAT_EQ(Mathf::MoveTowards(0, -10, 3), -3);
    EXPECT_FLOAT_EQ(Mathf::MoveTowards(9, 10, 3), 10); // no overshoot
    EXPECT_FLOAT_EQ(Mathf::Sign(0), 1);
    EXPECT_FLOAT_EQ(Mathf::Sign(-0.1f), -1);
    EXPECT_EQ(Mathf::Clamp(7, 0, 5), 5);
    EXPECT_FLOAT_EQ(Mathf::Clamp01(-2), 0);
    EXPECT_TRUE(Mathf::Approximately(0.1f + 0.2f, 0.3f));
    // Floats near one million are 0.0625 apart, so adding 0.05 rounds to the next one up. The
    // tolerance has to grow with the values to accept that.
    EXPECT_TRUE(Mathf::Approximately(1e6f, 1e6f + 0.05f));
    EXPECT_TRUE(Mathf::Approximately(0.0f, 0.0f));
    EXPECT_FALSE(Mathf::Approximately(1.0f, 1.001f));
    EXPECT_GT(Mathf::Epsilon, 0.0f);
    EXPECT_TRUE(std::isnormal(Mathf::Epsilon)); // survives flush-to-zero
    EXPECT_NEAR(90.0f * Mathf::Deg2Rad, Mathf::PI / 2, 1e-6f);
    EXPECT_NEAR(Mathf::PI * Mathf::Rad2Deg, 180.0f, 1e-4f);
}

TEST(MathScalar, SmoothDampReachesTargetWithoutOvershoot) {
    float x = 0, velocity = 0, highest = 0;
    for (int i = 0; i < 120; ++i) {
        // velocity is passed by reference and carries the motion from one call to the next, so the
        // same variable must go in each time.
        x = Mathf::SmoothDamp(x, 10, velocity, 0.3f, Mathf::Infinity, 1.0f / 60.0f);
        highest = std::max(highest, x);
    }
    EXPECT_NEAR(x, 10.0f, 1e-2f);
    EXPECT_LE(highest, 10.0f);
    // maxSpeed caps the speed.
    float y = 0, v = 0;
    y = Mathf::SmoothDamp(y, 100, v, 0.1f, 5.0f, 0.1f);
    EXPECT_LE(y, 0.5f + 1e-4f);
}

// --- Vectors ---------------------------------------------------------------------------

TEST(MathVector, DirectionsAndDegenerateInput) {
    ExpectVec(Vec3::Normalize(Vector3(0, 3, 4)), {0, 0.6f, 0.8f});
    ExpectVec(Vec3::Normalize(Vec3::zero), Vec3::zero);
    ExpectVec(Vec3::Normalize(Vector3(1e-7f, 0, 0)), Vec3::zero);

    EXPECT_FLOAT_EQ(Vec3::Distance(Vector3(1, 1, 1), Vector3(4, 5, 1)), 5);
    EXPECT_NEAR(Vec3::Angle(Vec3::forward, Vec3::right), 90.0f, 1e-4f);
    EXPECT_NEAR(Vec3::Angle(Vec3::forward, Vector3(0, 0, -2)), 180.0f, 1e-4f);
    // 1 - cos(0.01 degrees) is about 1.5e-8, too little for a float next to 1, so an arccosine of
    // the dot product would read 0 and miss the tolerance.
    EXPECT_NEAR(Vec3::Angle(Vec3::forward, Quat::Euler(0, 0.01f, 0) * Vec3::forward), 0.01f, 1e-4f);
    EXPECT_FLOAT_EQ(Vec3::Angle(Vec3::zero, Vec3::up), 0);
    EXPECT_NEAR(Vec3::SignedAngle(Vec3::forward, Vec3::right, Vec3::up), 90.0f, 1e-4f);
    EXPECT_NEAR(Vec3::SignedAngle(Vec3::forward, Vec3::left, Vec3::up), -90.0f, 1e-4f);

    // With a normal of length 2 the part removed is 8 / 4 * (0, 2, 0) = (0, 4, 0); skipping the
    // division by the squared length would take away too much.
    ExpectVec(Vec3::ProjectOnPlane(Vector3(3, 4, 5), Vector3(0, 2, 0)), {3, 0, 5});
    ExpectVec(Vec3::ProjectOnPlane(Vector3(3, 4, 5), Vec3::zero), {3, 4, 5});
    ExpectVec(Vec3::Project(Vector3(3, 4, 5), Vector3(0, 2, 0)), {0, 4, 0});
    ExpectVec(Vec3::ClampMagnitude(Vector3(0, 3, 4), 2.5f), {0, 1.5f, 2});
    ExpectVec(Vec3::ClampMagnitude(Vector3(0, 3, 4), 10), {0, 3, 4});

    ExpectVec(Vec3::MoveTowards(Vec3::zero, Vector3(0, 0, 10), 4), {0, 0, 4});
    ExpectVec(Vec3::MoveTowards(Vector3(0, 0, 9), Vector3(0, 0, 10), 4), {0, 0, 10});
}

TEST(MathVector, SlerpTurnsAndBlendsLength) {
    ExpectVec(Vec3::Slerp(Vec3::right, Vec3::forward, 0.5f), glm::normalize(Vector3(1, 0, 1)));
    // Lengths blend linearly: 1 -> 3 at the midpoint is 2.
    const Vector3 mid = Vec3::Slerp(Vec3::right, Vec3::forward * 3.0f, 0.5f);
    EXPECT_NEAR(glm::length(mid), 2.0f, 1e-5f);
    EXPECT_NEAR(Vec3::Angle(mid, Vec3::right), 45.0f, 1e-3f);
    // Opposite directions still turn (through some perpendicular), no NaN.
    const Vector3 half = Vec3::Slerp(Vec3::right, Vec3::left, 0.5f);
    EXPECT_NEAR(glm::length(half), 1.0f, 1e-5f);
    // Many perpendiculars fit, so the test asks for a right angle to the start and not for a given
    // direction.
    EXPECT_NEAR(glm::dot(half, Vec3::right), 0.0f, 1e-5f);
    ExpectVec(Vec3::Slerp(Vec3::right, Vec3::forward, 2.0f), Vec3::forward);
    // A zero vector has no direction to turn from, so the blend falls back to the straight line:
    // half of forward.
    ExpectVec(Vec3::Slerp(Vec3::zero, Vec3::forward, 0.5f), {0, 0, 0.5f});
}

} // namespace
} // namespace rw
