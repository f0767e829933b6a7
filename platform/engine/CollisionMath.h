// Exact geometry behind the physics queries: where a ray enters a sphere, a capsule or
// a box, closest points between segments and triangles, and the swept capsule (a
// moving segment inflated by a radius) against triangles, spheres and capsules.
//
// Usage:
//   float t; glm::vec3 n;
//   if (collision::RayCapsule(o, d, a, b, r, 0.0f, maxT, t, n)) ...   // entering hit
//   collision::SweepHit hit{maxDistance};
//   collision::SweepCapsuleTriangle(p0, p1, radius, dir, tri, -tolerance, hit);
//
// Contract:
// - Ray functions report only where the ray enters the shape (never where it leaves),
//   and only when that entry parameter lies in [tMin, tMax]; t is in units of the
//   direction given (which need not be unit length). A ray starting inside a shape has
//   its entry behind it, so with tMin = 0 it does not hit.
// - Normals are unit and point out of the shape (for sweeps: from the obstacle towards
//   the moving capsule).
// - A sweep moves the capsule along a unit direction; SweepHit::t is the distance
//   travelled to first contact. A sweep only improves a hit that is nearer than the
//   one passed in (hit.t is the limit), so one SweepHit can run over many obstacles.
//   tMin < 0 accepts contacts up to -tMin behind the start (a capsule that already
//   sits that far inside an inflated obstacle still meets it, at t = tMin..0).
// - Degenerate input (zero-length segments, zero-area triangles, parallel motion)
//   falls back to the simpler shape or to no hit; never NaN for finite input.
#pragma once

#include <glm/glm.hpp>

namespace rw::collision {

// ---- rays ------------------------------------------------------------------------

bool RaySphere(const glm::vec3& o, const glm::vec3& d, const glm::vec3& center, float radius, float tMin,
               float tMax, float& t, glm::vec3& normal);
// The side of a finite cylinder round segment a-b (no caps).
bool RayCylinderSide(const glm::vec3& o, const glm::vec3& d, const glm::vec3& a, const glm::vec3& b, float radius,
                     float tMin, float tMax, float& t, glm::vec3& normal);
// A capsule: the segment a-b inflated by radius (a sphere when a == b).
bool RayCapsule(const glm::vec3& o, const glm::vec3& d, const glm::vec3& a, const glm::vec3& b, float radius,
                float tMin, float tMax, float& t, glm::vec3& normal);
// An axis-aligned box centred on the origin with the given half sizes. `face` is the
// axis of the face entered (0, 1, 2).
bool RayBox(const glm::vec3& o, const glm::vec3& d, const glm::vec3& halfSize, float tMin, float tMax, float& t,
            glm::vec3& normal, int& face);
// A triangle, either side (Möller–Trumbore); u, v are the barycentrics of b and c.
bool RayTriangle(const glm::vec3& o, const glm::vec3& d, const glm::vec3& a, const glm::vec3& b,
                 const glm::vec3& c, float tMin, float tMax, float& t, float& u, float& v);

// ---- closest points --------------------------------------------------------------

glm::vec3 ClosestPointOnSegment(const glm::vec3& p, const glm::vec3& a, const glm::vec3& b);
// Closest points c1 on p1-q1 and c2 on p2-q2; returns the squared distance.
float ClosestPointsSegmentSegment(const glm::vec3& p1, const glm::vec3& q1, const glm::vec3& p2,
                                  const glm::vec3& q2, glm::vec3& c1, glm::vec3& c2);
glm::vec3 ClosestPointOnTriangle(const glm::vec3& p, const glm::vec3& a, const glm::vec3& b, const glm::vec3& c);
// Closest points onSegment on p-q and onTriangle on a-b-c; returns the squared
// distance (0 when the segment pierces the triangle).
float ClosestPointsSegmentTriangle(const glm::vec3& p, const glm::vec3& q, const glm::vec3& a, const glm::vec3& b,
                                   const glm::vec3& c, glm::vec3& onSegment, glm::vec3& onTriangle);

// ---- swept capsules --------------------------------------------------------------

struct SweepHit {
    float t;                    // distance to first contact; set to the limit before sweeping
    glm::vec3 normal{0.0f};     // from the obstacle towards the capsule
    bool hit = false;
};

// The capsule p0-p1 (radius) moving along unit dir, against triangle a-b-c (both sides).
bool SweepCapsuleTriangle(const glm::vec3& p0, const glm::vec3& p1, float radius, const glm::vec3& dir,
                          const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec3& triNormal,
                          float tMin, SweepHit& hit);
// Against another capsule q0-q1 of radius otherRadius (a sphere when q0 == q1).
bool SweepCapsuleCapsule(const glm::vec3& p0, const glm::vec3& p1, float radius, const glm::vec3& dir,
                         const glm::vec3& q0, const glm::vec3& q1, float otherRadius, float tMin, SweepHit& hit);

} // namespace rw::collision
