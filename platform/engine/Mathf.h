// Math for the engine and the game: scalar helpers (Mathf), direction helpers (Vec3)
// and rotation helpers (Quat), all on GLM's types.
//
// Conventions (everything in the engine follows these):
//   - Y is up, +Z is forward, +X is right.
//   - Angles in these helpers are degrees unless a name says otherwise.
//   - Euler(x, y, z) = Ry(y) * Rx(x) * Rz(z): roll (Z) is applied first, then pitch (X),
//     then yaw (Y). Yaw and pitch therefore behave like a first-person camera: yaw turns
//     about the world up, pitch tilts about the already-yawed right axis.
//   - Positive yaw turns forward (+Z) towards right (+X).
//   - Positive pitch tilts forward down, towards -Y (x > 0 looks down).
//   - Positive roll turns right (+X) towards up (+Y).
//   These are exactly GLM's right-handed angleAxis rotations about +X, +Y and +Z, so a
//   Quaternion from here can be combined with glm freely (q * v rotates v).
//   - EulerAngles(q) returns each angle in [0, 360). Pitch is read back in [0, 90] or
//     [270, 360); at pitch +-90 (gimbal lock) roll reads back as 0 and yaw carries the
//     whole turn about the vertical.
//
// Usage:
//   using namespace rw;
//   Quaternion look = Quat::Euler(pitch, yaw, 0.0f);
//   Vector3 aim = look * Vec3::forward;
//   float t = Mathf::InverseLerp(minPressure, maxPressure, pressure);
//   float y = Mathf::MoveTowards(y, target, speed * dt);
//
// Contract: pure functions, no state, never NaN for finite input: degenerate input (zero
// vectors, zero-length ranges, parallel look directions) gives a documented fallback.
#pragma once

#include <cmath>
#include <limits>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace rw {

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Vector4 = glm::vec4;
using Quaternion = glm::quat;

// === Mathf: scalars ===================================================================
namespace Mathf {

inline constexpr float PI = 3.14159265358979323846f;
inline constexpr float Deg2Rad = PI / 180.0f;
inline constexpr float Rad2Deg = 180.0f / PI;
inline constexpr float Infinity = std::numeric_limits<float>::infinity();
// The smallest positive normal float. Not the denormal minimum: the physics queries run
// with denormals flushed to zero, and a denormal epsilon would silently become 0 there.
inline constexpr float Epsilon = std::numeric_limits<float>::min();

inline constexpr float Clamp(float value, float min, float max) {
    return value < min ? min : (value > max ? max : value);
}
inline constexpr int Clamp(int value, int min, int max) {
    return value < min ? min : (value > max ? max : value);
}
inline constexpr float Clamp01(float value) { return Clamp(value, 0.0f, 1.0f); }

// t is clamped to [0, 1].
inline constexpr float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
inline constexpr float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }

// Where value lies between a and b, clamped to [0, 1]; 0 when a == b.
inline constexpr float InverseLerp(float a, float b, float value) {
    return a != b ? Clamp01((value - a) / (b - a)) : 0.0f;
}

// Steps current towards target by at most maxDelta, never past it.
inline float MoveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

// 1 for zero and positive values, -1 for negative ones.
inline constexpr float Sign(float f) { return f >= 0.0f ? 1.0f : -1.0f; }

// True when a and b differ by no more than float rounding at their size.
inline bool Approximately(float a, float b) {
    const float scale = std::fmax(std::fabs(a), std::fabs(b));
    return std::fabs(b - a) < std::fmax(1e-6f * scale, Epsilon * 8.0f);
}

// Wraps t into [0, length]; 0 when length <= 0.
inline float Repeat(float t, float length) {
    if (!(length > 0.0f)) return 0.0f;
    return Clamp(t - std::floor(t / length) * length, 0.0f, length);
}

// Goes 0 -> length -> 0 as t grows; 0 when length <= 0.
inline float PingPong(float t, float length) {
    t = Repeat(t, length * 2.0f);
    return length - std::fabs(t - length);
}

// Shortest signed difference target - current, in (-180, 180].
inline float DeltaAngle(float current, float target) {
    float delta = Repeat(target - current, 360.0f);
    if (delta > 180.0f) delta -= 360.0f;
    return delta;
}

// Lerp that goes the short way round 360 degrees; t is clamped.
inline float LerpAngle(float a, float b, float t) { return a + DeltaAngle(a, b) * Clamp01(t); }

// Smooth 0..1 ramp of t between from and to (Hermite 3t^2 - 2t^3 of the clamped t).
inline float SmoothStep(float from, float to, float t) {
    t = Clamp01(t);
    t = t * t * (3.0f - 2.0f * t);
    return from + (to - from) * t;
}

// Critically damped spring towards target; currentVelocity carries state between calls.
// Reaches target in roughly smoothTime seconds, never overshoots, speed capped by maxSpeed.
// deltaTime <= 0 leaves everything as it is.
float SmoothDamp(float current, float target, float& currentVelocity, float smoothTime,
                 float maxSpeed, float deltaTime);

} // namespace Mathf

// === Vec3: directions and points =======================================================
namespace Vec3 {

inline const Vector3 zero{0.0f, 0.0f, 0.0f};
inline const Vector3 one{1.0f, 1.0f, 1.0f};
inline const Vector3 up{0.0f, 1.0f, 0.0f};
inline const Vector3 down{0.0f, -1.0f, 0.0f};
inline const Vector3 right{1.0f, 0.0f, 0.0f};
inline const Vector3 left{-1.0f, 0.0f, 0.0f};
inline const Vector3 forward{0.0f, 0.0f, 1.0f};
inline const Vector3 back{0.0f, 0.0f, -1.0f};

// t is clamped to [0, 1].
Vector3 Lerp(const Vector3& a, const Vector3& b, float t);
Vector3 LerpUnclamped(const Vector3& a, const Vector3& b, float t);
// Turns a towards b along the great circle and blends the lengths linearly; t clamped.
// Opposite directions turn about an arbitrary perpendicular axis; a zero end lerps.
Vector3 Slerp(const Vector3& a, const Vector3& b, float t);
// Steps towards target by at most maxDistanceDelta, never past it.
Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDistanceDelta);
// Unit vector; vectors shorter than 1e-5 give zero (never NaN).
Vector3 Normalize(const Vector3& v);
float Distance(const Vector3& a, const Vector3& b);
// Unsigned angle in degrees, [0, 180]; 0 if either vector is zero.
float Angle(const Vector3& from, const Vector3& to);
// Angle in degrees, negative when the turn from -> to is clockwise seen along axis.
float SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis);
// Component of v along onNormal (need not be unit); zero for a zero normal.
Vector3 Project(const Vector3& v, const Vector3& onNormal);
// v with its component along planeNormal removed; v itself for a zero normal.
Vector3 ProjectOnPlane(const Vector3& v, const Vector3& planeNormal);
// v shortened to maxLength if longer; a negative maxLength counts as 0.
Vector3 ClampMagnitude(const Vector3& v, float maxLength);

} // namespace Vec3

// === Quat: rotations ===================================================================
namespace Quat {

inline const Quaternion identity = glm::identity<Quaternion>();

// Rotation from Euler angles in degrees (see the conventions at the top of this file).
Quaternion Euler(float x, float y, float z);
Quaternion Euler(const Vector3& degrees);
// Inverse of Euler(): each angle in [0, 360); Euler(EulerAngles(q)) is q as a rotation.
Vector3 EulerAngles(const Quaternion& q);
// Rotation of angleDegrees about axis (need not be unit); identity for a zero axis.
Quaternion AngleAxis(float angleDegrees, const Vector3& axis);
// Rotation whose +Z is forward and whose +Y is as close to up as it can be. A zero
// forward gives identity; a forward parallel to up gives the shortest turn from +Z.
Quaternion LookRotation(const Vector3& forward, const Vector3& up = Vec3::up);
// Blend along the shorter arc; the result is normalised; t clamped.
Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t);
Quaternion LerpUnclamped(const Quaternion& a, const Quaternion& b, float t);
// Constant-speed blend along the shorter arc; t clamped.
Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t);
Quaternion SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t);
// Turns from towards to by at most maxDegreesDelta, never past it; a delta <= 0 gives from.
Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegreesDelta);
// Angle in degrees, [0, 180], of the rotation that takes a to b.
float Angle(const Quaternion& a, const Quaternion& b);
// Shortest rotation taking direction from onto direction to; identity if either is zero.
Quaternion FromToRotation(const Vector3& from, const Vector3& to);
// Inverse rotation (also correct for a quaternion that is not quite unit).
Quaternion Inverse(const Quaternion& q);
float Dot(const Quaternion& a, const Quaternion& b);
// Unit quaternion; identity for a zero one.
Quaternion Normalize(const Quaternion& q);

} // namespace Quat

} // namespace rw
