// Vector and rotation helpers. Angle extraction and composition run in double so a
// round trip through Euler angles stays well inside a thousandth of a degree.
#include "engine/Mathf.h"

#include <algorithm>

namespace rw {

namespace {

// Double versions of the header's float constants, so that the conversion itself adds no float
// rounding.
constexpr double kDeg2RadD = 3.14159265358979323846 / 180.0;
constexpr double kRad2DegD = 180.0 / 3.14159265358979323846;

// Below this length a vector has no usable direction.
constexpr float kMinLength = 1e-5f;

// A quaternion stores half the angle: 90 degrees about +Y gives w = cos 45 = 0.7071 and y = sin 45
// = 0.7071. The axis must already be unit length, as it isn't normalised here.
glm::dquat AxisAngleD(double degrees, const glm::dvec3& unitAxis) {
    const double half = degrees * kDeg2RadD * 0.5;
    const double s = std::sin(half);
    return glm::dquat(std::cos(half), unitAxis.x * s, unitAxis.y * s, unitAxis.z * s);
}

// Into [0, 360) as a float: a tiny negative angle must not round up to 360.
float Wrap360(double degrees) {
    // fmod keeps the sign of its input, so -30 stays -30 and the next line lifts it to 330.
    double r = std::fmod(degrees, 360.0);
    if (r < 0.0) r += 360.0;
    float f = static_cast<float>(r);
    // For example -1e-9 + 360 is below 360 as a double but rounds to exactly 360 as a float.
    if (f >= 360.0f) f = 0.0f;
    return f;
}

// Any unit vector perpendicular to the unit vector v.
Vector3 AnyPerpendicular(const Vector3& v) {
    // The cross product vanishes when v lies along the X axis, so that case uses up instead. A
    // unit vector can't be parallel to both, so normalize never sees a zero vector.
    Vector3 axis = glm::cross(v, Vec3::right);
    if (glm::dot(axis, axis) < 1e-6f) axis = glm::cross(v, Vec3::up);
    return glm::normalize(axis);
}

} // namespace

// === Mathf ============================================================================
namespace Mathf {

float SmoothDamp(float current, float target, float& currentVelocity, float smoothTime,
                 float maxSpeed, float deltaTime) {
    // Written as a negation so that a NaN step also returns here, before currentVelocity is
    // touched.
    if (!(deltaTime > 0.0f)) return current;
    // The lower bound keeps the division for omega finite when smoothTime is zero or negative.
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    // Speed is capped by limiting the gap the spring sees: maxSpeed 10 and smoothTime 0.5 let it
    // pull over at most 5 units. The spring then aims at goal, which may lie short of target.
    const float maxChange = maxSpeed * smoothTime;
    const float change = Clamp(current - target, -maxChange, maxChange);
    const float goal = current - change;
    const float temp = (currentVelocity + omega * change) * deltaTime;
    currentVelocity = (currentVelocity - omega * temp) * decay;
    float output = goal + (change + temp) * decay;
    // Never overshoot the real target.
    if ((target - current > 0.0f) == (output > target)) {
        // The comparison serves both directions: moving from 9 to 10, an output of 10.2 lands
        // here, and so does 9.8 when coming down from 11. Zeroing the velocity keeps the spring
        // from carrying on past the target in the next call.
        output = target;
        currentVelocity = 0.0f;
    }
    return output;
}

} // namespace Mathf

// === Vec3 =============================================================================
namespace Vec3 {

Vector3 Lerp(const Vector3& a, const Vector3& b, float t) { return a + (b - a) * Mathf::Clamp01(t); }

Vector3 LerpUnclamped(const Vector3& a, const Vector3& b, float t) { return a + (b - a) * t; }

// Direction and length are blended separately. Halfway from (2, 0, 0) to (0, 4, 0) the direction
// has turned 45 degrees and the length is 3.
Vector3 Slerp(const Vector3& a, const Vector3& b, float t) {
    t = Mathf::Clamp01(t);
    const float lenA = glm::length(a);
    const float lenB = glm::length(b);
    if (lenA < kMinLength || lenB < kMinLength) return LerpUnclamped(a, b, t);
    const Vector3 na = a / lenA;
    const Vector3 nb = b / lenB;
    const float length = lenA + (lenB - lenA) * t;
    // Rounding can push the dot product of two unit vectors just past 1, where acos would return
    // NaN.
    const float cosTheta = Mathf::Clamp(glm::dot(na, nb), -1.0f, 1.0f);
    // Under about 0.8 degrees apart the cross product is too short to give a reliable axis, and a
    // normalised straight blend is practically the same.
    if (cosTheta > 0.9999f) return Normalize(LerpUnclamped(na, nb, t)) * length;
    Vector3 axis = glm::cross(na, nb);
    // Nearly equal directions have already returned, so a vanishing cross product here means
    // opposite ones.
    if (glm::dot(axis, axis) < 1e-10f) axis = AnyPerpendicular(na);
    const float theta = std::acos(cosTheta);
    const Quaternion turn = glm::angleAxis(theta * t, glm::normalize(axis));
    return (turn * na) * length;
}

Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDistanceDelta) {
    const Vector3 diff = target - current;
    const float dist = glm::length(diff);
    // The zero test matters when maxDistanceDelta is negative: the first test then fails even at
    // the target, and the step below would divide by zero.
    if (dist <= maxDistanceDelta || dist == 0.0f) return target;
    return current + diff / dist * maxDistanceDelta;
}

Vector3 Normalize(const Vector3& v) {
    const float len = glm::length(v);
    return len > kMinLength ? v / len : Vector3(0.0f);
}

float Distance(const Vector3& a, const Vector3& b) { return glm::length(b - a); }

float Angle(const Vector3& from, const Vector3& to) {
    // atan2 of |cross| and dot keeps small angles exact where acos(dot) would not.
    const glm::dvec3 f(from), t(to);
    // Neither input needs to be unit length, because both lengths scale cross and dot alike and
    // cancel in atan2. For (1, 0, 0) and (0, 2, 0) that is atan2(2, 0), 90 degrees.
    const double crossLen = glm::length(glm::cross(f, t));
    const double dot = glm::dot(f, t);
    if (crossLen == 0.0 && dot == 0.0) return 0.0f;
    return static_cast<float>(std::atan2(crossLen, dot) * kRad2DegD);
}

float SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis) {
    const float angle = Angle(from, to);
    // Right to up has its cross product along +Z, so the result is +90 about +Z and -90 about -Z.
    // A cross product at right angles to axis counts as positive.
    return glm::dot(axis, glm::cross(from, to)) < 0.0f ? -angle : angle;
}

Vector3 Project(const Vector3& v, const Vector3& onNormal) {
    const float sqr = glm::dot(onNormal, onNormal);
    if (sqr < kMinLength * kMinLength) return Vector3(0.0f);
    // Dividing by the squared length replaces normalising onNormal. For v (3, 4, 0) and onNormal
    // (2, 0, 0) the factor is 6 / 4 = 1.5, giving (3, 0, 0).
    return onNormal * (glm::dot(v, onNormal) / sqr);
}

Vector3 ProjectOnPlane(const Vector3& v, const Vector3& planeNormal) {
    const float sqr = glm::dot(planeNormal, planeNormal);
    if (sqr < kMinLength * kMinLength) return v;
    return v - planeNormal * (glm::dot(v, planeNormal) / sqr);
}

Vector3 ClampMagnitude(const Vector3& v, float maxLength) {
    maxLength = std::max(0.0f, maxLength);
    const float sqr = glm::dot(v, v);
    // A zero vector always returns here, since maxLength is at least 0 by now, so the division
    // below is never by zero.
    if (sqr <= maxLength * maxLength) return v;
    return v * (maxLength / std::sqrt(sqr));
}

} // namespace Vec3

// === Quat =============================================================================
namespace Quat {

Quaternion Euler(float x, float y, float z) {
    // The rightmost factor acts first on a vector, which gives the roll, pitch, yaw order.
    // Changing the order here also breaks the matrix terms EulerAngles reads.
    const glm::dquat q = AxisAngleD(y, {0.0, 1.0, 0.0}) * AxisAngleD(x, {1.0, 0.0, 0.0}) *
                         AxisAngleD(z, {0.0, 0.0, 1.0});
    return Quaternion(static_cast<float>(q.w), static_cast<float>(q.x), static_cast<float>(q.y),
                      static_cast<float>(q.z));
}

Quaternion Euler(const Vector3& degrees) { return Euler(degrees.x, degrees.y, degrees.z); }

Vector3 EulerAngles(const Quaternion& qf) {
    glm::dquat q(qf.w, qf.x, qf.y, qf.z);
    const double n = glm::length(q);
    if (n == 0.0) return Vector3(0.0f);
    // The matrix terms below hold only for a unit quaternion.
    q = q / n;
    const double w = q.w, x = q.x, y = q.y, z = q.z;
    // The matrix terms of Ry * Rx * Rz that the angles are read from.
    const double m00 = 1.0 - 2.0 * (y * y + z * z);
    const double m02 = 2.0 * (x * z + w * y);
    const double m10 = 2.0 * (x * y + w * z);
    const double m11 = 1.0 - 2.0 * (x * x + z * z);
    const double m12 = 2.0 * (y * z - w * x);
    const double m20 = 2.0 * (x * z - w * y);
    const double m22 = 1.0 - 2.0 * (x * x + y * y);

    // cos(pitch) from the two terms that carry it, not from sqrt(1 - sin^2): near +-90
    // that form turns float noise into a sizeable false angle.
    const double cosPitch = std::hypot(m02, m22);
    double pitch, yaw, roll;
    if (cosPitch > 1e-5) {
        // m12 is -sin(pitch), and cosPitch is never negative, so pitch comes out within -90 to 90
        // before wrapping.
        pitch = std::atan2(-m12, cosPitch);
        // m02 and m22 are sin(yaw) and cos(yaw), each times cos(pitch). That shared positive
        // factor cancels in atan2, and likewise for roll below.
        yaw = std::atan2(m02, m22);
        roll = std::atan2(m10, m11);
    } else {
        // Gimbal lock: yaw and roll turn about the same axis. Put it all in yaw.
        pitch = m12 < 0.0 ? 0.5 * 3.14159265358979323846 : -0.5 * 3.14159265358979323846;
        // With roll fixed at 0, m20 is -sin(yaw) and m00 is cos(yaw), neither of which fades as
        // the pitch nears 90.
        yaw = std::atan2(-m20, m00);
        roll = 0.0;
    }
    return Vector3(Wrap360(pitch * kRad2DegD), Wrap360(yaw * kRad2DegD), Wrap360(roll * kRad2DegD));
}

Quaternion AngleAxis(float angleDegrees, const Vector3& axis) {
    const float len = glm::length(axis);
    if (len < kMinLength) return identity;
    return glm::angleAxis(angleDegrees * Mathf::Deg2Rad, axis / len);
}

Quaternion LookRotation(const Vector3& forward, const Vector3& up) {
    const Vector3 z = Vec3::Normalize(forward);
    if (z == Vector3(0.0f)) return identity;
    // up x forward gives right in these axes (Y x Z = X); swapping the operands would mirror the
    // basis.
    Vector3 x = glm::cross(up, z);
    const float xLen = glm::length(x);
    // Up is parallel to forward, or zero, so it can't fix the roll.
    if (xLen < kMinLength) return FromToRotation(Vec3::forward, z);
    x /= xLen;
    const Vector3 y = glm::cross(z, x);
    // glm::mat3 takes columns, so x, y and z are where the rotation sends +X, +Y and +Z.
    return Normalize(glm::quat_cast(glm::mat3(x, y, z)));
}

Quaternion LerpUnclamped(const Quaternion& a, const Quaternion& b, float t) {
    // q and -q are the same rotation. A negative dot means b is stored on the far side, and
    // blending without the flip would go the long way round.
    const Quaternion target = Dot(a, b) < 0.0f ? -b : b;
    const Quaternion blended(a.w + (target.w - a.w) * t, a.x + (target.x - a.x) * t,
                             a.y + (target.y - a.y) * t, a.z + (target.z - a.z) * t);
    return Normalize(blended);
}

Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t) {
    return LerpUnclamped(a, b, Mathf::Clamp01(t));
}

Quaternion SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t) {
    Quaternion target = b;
    float cosTheta = Dot(a, b);
    if (cosTheta < 0.0f) {
        target = -b;
        cosTheta = -cosTheta;
    }
    // Nearly the same rotation: sin(theta) is too small to divide by.
    if (cosTheta > 0.9995f) return LerpUnclamped(a, target, t);
    const float theta = std::acos(std::min(cosTheta, 1.0f));
    const float s = std::sin(theta);
    // The weights run from (1, 0) at t = 0 to (0, 1) at t = 1. For rotations 90 degrees apart
    // theta is 45, half the turn, and at t = 0.5 both weights are 0.541.
    const float wa = std::sin((1.0f - t) * theta) / s;
    const float wb = std::sin(t * theta) / s;
    return Normalize(a * wa + target * wb);
}

Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t) {
    return SlerpUnclamped(a, b, Mathf::Clamp01(t));
}

Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegreesDelta) {
    const float angle = Angle(from, to);
    // Returning here also keeps a zero angle out of the division at the end.
    if (angle == 0.0f) return to;
    if (!(maxDegreesDelta > 0.0f)) return from;
    if (maxDegreesDelta >= angle) return to;
    // Slerp turns at constant speed, so a share of t is the same share of the angle: 30 of 90
    // degrees is t = 1/3.
    return SlerpUnclamped(from, to, maxDegreesDelta / angle);
}

float Angle(const Quaternion& a, const Quaternion& b) {
    const glm::dquat qa(a.w, a.x, a.y, a.z), qb(b.w, b.x, b.y, b.z);
    const glm::dquat d = glm::inverse(qa) * qb;
    const double vecLen = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    if (vecLen == 0.0) return 0.0f;
    // The absolute value of w treats q and -q as one rotation and keeps the result at 180 or
    // below. atan2 stays accurate for tiny angles, where acos of w would not.
    return static_cast<float>(2.0 * std::atan2(vecLen, std::fabs(d.w)) * kRad2DegD);
}

Quaternion FromToRotation(const Vector3& from, const Vector3& to) {
    const float lenF = glm::length(from), lenT = glm::length(to);
    if (lenF < kMinLength || lenT < kMinLength) return identity;
    const Vector3 f = from / lenF, t = to / lenT;
    const float d = glm::dot(f, t);
    if (d < -0.999999f) {
        // Opposite: half a turn about any axis at right angles to both.
        const Vector3 axis = AnyPerpendicular(f);
        // Half a turn has w = cos 90 = 0 and the axis itself as vector part. The formula below
        // would shrink to a zero quaternion here.
        return Quaternion(0.0f, axis.x, axis.y, axis.z);
    }
    // Half-way quaternion: (1 + cos, sin * axis) normalised is the rotation by the angle.
    const Vector3 c = glm::cross(f, t);
    return Normalize(Quaternion(1.0f + d, c.x, c.y, c.z));
}

Quaternion Inverse(const Quaternion& q) {
    const float n = Dot(q, q);
    if (n == 0.0f) return identity;
    // Dividing by the squared length, not the length, is what makes q times its inverse the
    // identity when q isn't unit.
    return glm::conjugate(q) / n;
}

float Dot(const Quaternion& a, const Quaternion& b) {
    return a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z;
}

Quaternion Normalize(const Quaternion& q) {
    const float n = std::sqrt(Dot(q, q));
    if (n < 1e-12f) return identity;
    return q / n;
}

} // namespace Quat

} // namespace rw
