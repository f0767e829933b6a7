// Ray entries, closest points and capsule sweeps (see CollisionMath.h).
//
// The sweeps work in the space of relative positions: a capsule of core P and radius R
// touching an obstacle X means its displacement t * dir has reached the set
// (X - P) inflated by R. That set's surface is covered by simple pieces — triangle
// faces offset by R, cylinders round edges, spheres round vertices, and the
// parallelograms that an obstacle edge sweeps along the capsule's core — so the first
// contact is the nearest entry into any of those pieces.
#include "engine/CollisionMath.h"

#include <algorithm>
#include <cmath>

namespace rw::collision {
namespace {

// Contacts the capsule slides past (motion tangent to the surface) are not contacts.
constexpr float kMinApproach = 1e-5f;

// Keeps a candidate only if it is strictly nearer than the current hit and its normal opposes the
// motion. On a tie the earlier piece keeps its normal, so the order of tests decides between a
// face and an edge met at the same distance.
inline void Consider(float t, const glm::vec3& n, const glm::vec3& dir, SweepHit& hit) {
    if (t < hit.t && glm::dot(dir, n) < -kMinApproach) {
        hit.t = t;
        hit.normal = n;
        hit.hit = true;
    }
}

// Vectors shorter than about 1e-12 take the fallback. That happens when a zero radius puts the
// contact on the centre or axis, where the offset has no direction.
inline glm::vec3 SafeNormalize(const glm::vec3& v, const glm::vec3& fallback) {
    float len2 = glm::dot(v, v);
    return len2 > 1e-24f ? v / std::sqrt(len2) : fallback;
}

// A triangle's face moved out by R on the side the ray comes from.
bool RayOffsetFace(const glm::vec3& o, const glm::vec3& d, const glm::vec3& a, const glm::vec3& b,
                   const glm::vec3& c, const glm::vec3& n, float R, float tMin, float tMax, float& t,
                   glm::vec3& outNormal) {
    // Motion parallel to the plane never crosses the offset face, and dividing by a tiny dn would
    // blow up.
    float dn = glm::dot(d, n);
    if (std::fabs(dn) < 1e-7f) return false;
    // Turning the normal against the ray makes both sides of the triangle solid.
    glm::vec3 fn = dn < 0.0f ? n : -n;
    float dist0 = glm::dot(o - a, fn) - R;
    // Height above the offset plane over closing speed: starting 5 above the face with R = 1 and
    // dn = -0.5 gives (5 - 1) / 0.5 = 8.
    float tt = dist0 / std::fabs(dn);
    // Written as a negated range test so that a NaN is rejected too.
    if (!(tt >= tMin && tt <= tMax)) return false;
    // Steps back by R from the sphere centre to the contact point on the triangle's own plane,
    // where the edge tests apply.
    glm::vec3 p = o + d * tt - fn * R;
    // The point must lie on the inner side of all three edges, borders included. This relies on n
    // following the a-b-c winding; an opposite normal would reject interior points.
    if (glm::dot(glm::cross(b - a, p - a), n) < 0.0f) return false;
    if (glm::dot(glm::cross(c - b, p - b), n) < 0.0f) return false;
    if (glm::dot(glm::cross(a - c, p - c), n) < 0.0f) return false;
    t = tt;
    outNormal = fn;
    return true;
}

// Obstacle edge Q0-Q1 against the interior of the capsule's core P0-P1: the ray from
// the origin along dir into the parallelogram {q - p}, moved out by R.
void EdgeAgainstCore(const glm::vec3& P0, const glm::vec3& P1, const glm::vec3& dir, const glm::vec3& Q0,
                     const glm::vec3& Q1, float R, float tMin, SweepHit& hit) {
    // W runs from P1 to P0 because the core is subtracted: every q - p equals (Q0 - P0) + alpha *
    // U + beta * W, with both factors in 0..1.
    glm::vec3 U = Q1 - Q0, W = P0 - P1;
    float uu = glm::dot(U, U), ww = glm::dot(W, W);
    glm::vec3 m = glm::cross(U, W);
    float m2 = glm::dot(m, m);
    // The first test is relative to the lengths, so it measures the angle between edge and core
    // rather than their size; the second catches tiny cross products that could not be normalized.
    if (!(m2 > 1e-10f * uu * ww) || m2 < 1e-24f) return;  // parallel or degenerate: ends cover it
    m /= std::sqrt(m2);
    float dn = glm::dot(dir, m);
    if (std::fabs(dn) < 1e-7f) return;
    glm::vec3 fn = dn < 0.0f ? m : -m;
    glm::vec3 C = Q0 - P0;
    // The distance along -fn from the origin to the parallelogram's plane, less R, since contact
    // comes that much earlier.
    float dist0 = -glm::dot(C, fn) - R;
    float tt = dist0 / std::fabs(dn);
    if (!(tt >= tMin && tt <= hit.t)) return;
    // The contact point, moved back onto the parallelogram and measured from its corner C, ready
    // to be split into U and W parts.
    glm::vec3 x = dir * tt - fn * R - C;
    float uw = glm::dot(U, W), xu = glm::dot(x, U), xw = glm::dot(x, W);
    // U and W need not be perpendicular, so the two factors come from a 2x2 system of dot products
    // solved by Cramer's rule.
    float det = uu * ww - uw * uw;
    if (!(det > 0.0f)) return;
    float alpha = (xu * ww - xw * uw) / det;
    float beta = (xw * uu - xu * uw) / det;
    // Outside 0..1 the contact lies beyond an end of the edge or the core, which the sphere and
    // cylinder pieces handle.
    if (alpha < 0.0f || alpha > 1.0f || beta < 0.0f || beta > 1.0f) return;
    Consider(tt, fn, dir, hit);
}

// Capsule core P0-P1 against an obstacle segment Q0-Q1, both inflated to R in total.
void CoreAgainstSegment(const glm::vec3& P0, const glm::vec3& P1, const glm::vec3& dir, const glm::vec3& Q0,
                        const glm::vec3& Q1, float R, float tMin, SweepHit& hit) {
    float t;
    glm::vec3 n;
    // Ends closer than 1e-7 make the capsule a sphere, so P0 alone describes it and the remaining
    // pieces are skipped.
    const bool coreIsPoint = glm::dot(P1 - P0, P1 - P0) < 1e-14f;
    // Each core end as a sphere against the obstacle segment's capsule.
    if (RayCapsule(P0, dir, Q0, Q1, R, tMin, hit.t, t, n)) Consider(t, n, dir, hit);
    // hit.t may already have shrunk, so each later piece is searched only up to the best contact
    // so far.
    if (!coreIsPoint && RayCapsule(P1, dir, Q0, Q1, R, tMin, hit.t, t, n)) Consider(t, n, dir, hit);
    if (coreIsPoint) return;
    // Each obstacle end against the side of the core (seen from the obstacle, the
    // capsule comes towards it along -dir).
    if (RayCylinderSide(Q0, -dir, P0, P1, R, tMin, hit.t, t, n)) Consider(t, -n, dir, hit);
    // A zero-length obstacle has one end, already tested above, and no edge to sweep along the
    // core.
    if (glm::dot(Q1 - Q0, Q1 - Q0) > 1e-14f) {
        if (RayCylinderSide(Q1, -dir, P0, P1, R, tMin, hit.t, t, n)) Consider(t, -n, dir, hit);
        EdgeAgainstCore(P0, P1, dir, Q0, Q1, R, tMin, hit);
    }
}

} // namespace

// =============================================================================
// Rays
// =============================================================================

bool RaySphere(const glm::vec3& o, const glm::vec3& d, const glm::vec3& center, float radius, float tMin,
               float tMax, float& t, glm::vec3& normal) {
    glm::vec3 m = o - center;
    float a = glm::dot(d, d);
    // A zero direction has no entry, and a is a divisor below.
    if (!(a > 0.0f)) return false;
    float b = glm::dot(m, d);
    float c = glm::dot(m, m) - radius * radius;
    // Quadratic in t with the factor 2 folded out of b. From (-5,0,0) along (2,0,0) at a unit
    // sphere on the origin: a = 4, b = -10, c = 24, disc = 4, so t = (10 - 2) / 4 = 2, at x = -1.
    float disc = b * b - a * c;
    if (disc < 0.0f) return false;
    // Only the smaller root is taken, as the larger one is where the ray leaves.
    float tt = (-b - std::sqrt(disc)) / a;
    if (!(tt >= tMin && tt <= tMax)) return false;
    t = tt;
    normal = SafeNormalize(m + d * tt, -d / std::sqrt(a));
    return true;
}

bool RayCylinderSide(const glm::vec3& o, const glm::vec3& d, const glm::vec3& a, const glm::vec3& b, float radius,
                     float tMin, float tMax, float& t, glm::vec3& normal) {
    glm::vec3 ab = b - a;
    float L2 = glm::dot(ab, ab);
    // An axis this short has no usable direction and would be a divisor near zero.
    if (L2 < 1e-14f) return false;
    glm::vec3 ao = o - a;
    // Removing the parts along the axis from direction and origin reduces the problem to a ray
    // against a circle, while t keeps its meaning for the full ray.
    glm::vec3 dp = d - ab * (glm::dot(d, ab) / L2);
    glm::vec3 op = ao - ab * (glm::dot(ao, ab) / L2);
    float A = glm::dot(dp, dp);
    if (!(A > 1e-12f * glm::dot(d, d))) return false;  // along the axis: only the ends can be met
    float B = glm::dot(op, dp);
    float C = glm::dot(op, op) - radius * radius;
    float disc = B * B - A * C;
    if (disc < 0.0f) return false;
    float tt = (-B - std::sqrt(disc)) / A;
    if (!(tt >= tMin && tt <= tMax)) return false;
    // Position of the hit along the axis, 0 at a and 1 at b; anything beyond is on the infinite
    // cylinder but not on this one.
    float s = glm::dot(ao + d * tt, ab) / L2;
    if (s < 0.0f || s > 1.0f) return false;
    t = tt;
    // Built from the perpendicular parts only, so the normal has no component along the axis.
    normal = SafeNormalize(op + dp * tt, -dp / std::sqrt(A));
    return true;
}

bool RayCapsule(const glm::vec3& o, const glm::vec3& d, const glm::vec3& a, const glm::vec3& b, float radius,
                float tMin, float tMax, float& t, glm::vec3& normal) {
    glm::vec3 ab = b - a;
    if (glm::dot(ab, ab) < 1e-14f) return RaySphere(o, d, a, radius, tMin, tMax, t, normal);
    bool found = false;
    // Passed as the upper limit to each test, so a later piece can replace the result only at the
    // same distance or nearer.
    float best = tMax, tt;
    glm::vec3 n;
    if (RayCylinderSide(o, d, a, b, radius, tMin, best, tt, n)) {
        best = tt, normal = n, found = true;
    }
    // The end spheres count only on their outer halves: inside the cylinder's span
    // their surface is interior to the capsule.
    if (RaySphere(o, d, a, radius, tMin, best, tt, n) && glm::dot(o + d * tt - a, ab) <= 0.0f) {
        best = tt, normal = n, found = true;
    }
    if (RaySphere(o, d, b, radius, tMin, best, tt, n) && glm::dot(o + d * tt - b, ab) >= 0.0f) {
        best = tt, normal = n, found = true;
    }
    // The outputs are written only on a hit, so callers keep their old values after a miss.
    if (found) t = best;
    return found;
}

bool RayBox(const glm::vec3& o, const glm::vec3& d, const glm::vec3& halfSize, float tMin, float tMax, float& t,
            glm::vec3& normal, int& face) {
    // Intersects the ray's intervals inside the three pairs of planes: entry is the latest of the
    // near crossings and exit the earliest of the far ones. With half sizes 1, a ray from
    // (-3,0.5,0) along x gets tNear = 2, tFar = 4 and normal (-1,0,0).
    float tNear = -INFINITY, tFar = INFINITY;
    int axis = -1;
    float sign = 0.0f;
    for (int i = 0; i < 3; ++i) {
        // Parallel to this pair of planes, the ray is either between them throughout or misses the
        // box. Handling it here also avoids dividing by zero.
        if (d[i] == 0.0f) {
            if (std::fabs(o[i]) > halfSize[i]) return false;
            continue;
        }
        float inv = 1.0f / d[i];
        float t1 = (-halfSize[i] - o[i]) * inv;
        float t2 = (halfSize[i] - o[i]) * inv;
        float tn = std::min(t1, t2), tf = std::max(t1, t2);
        // The strict comparison gives a ray entering exactly at an edge or corner the lowest axis
        // index.
        if (tn > tNear) {
            tNear = tn;
            axis = i;
            sign = d[i] > 0.0f ? -1.0f : 1.0f;
        }
        tFar = std::min(tFar, tf);
    }
    // The axis stays -1 when the direction is zero, so even a point inside the box reports no hit.
    if (axis < 0 || tNear > tFar) return false;
    // An origin inside the box has a negative tNear, which a tMin of 0 rejects.
    if (!(tNear >= tMin && tNear <= tMax)) return false;
    t = tNear;
    normal = glm::vec3(0.0f);
    normal[axis] = sign;
    face = axis;
    return true;
}

bool RayTriangle(const glm::vec3& o, const glm::vec3& d, const glm::vec3& a, const glm::vec3& b,
                 const glm::vec3& c, float tMin, float tMax, float& t, float& u, float& v) {
    glm::vec3 e1 = b - a, e2 = c - a;
    glm::vec3 p = glm::cross(d, e2);
    float det = glm::dot(e1, p);
    // A near-zero determinant means the ray is parallel to the plane or the triangle has no area.
    if (std::fabs(det) < 1e-30f) return false;
    float inv = 1.0f / det;
    glm::vec3 s = o - a;
    float uu = glm::dot(s, p) * inv;
    if (uu < 0.0f || uu > 1.0f) return false;
    glm::vec3 q = glm::cross(s, e1);
    float vv = glm::dot(d, q) * inv;
    // Together with the test on uu this keeps all three weights non-negative; the weight of a is 1
    // - u - v.
    if (vv < 0.0f || uu + vv > 1.0f) return false;
    float tt = glm::dot(e2, q) * inv;
    if (!(tt >= tMin && tt <= tMax)) return false;
    t = tt, u = uu, v = vv;
    return true;
}

// =============================================================================
// Closest points
// =============================================================================

glm::vec3 ClosestPointOnSegment(const glm::vec3& p, const glm::vec3& a, const glm::vec3& b) {
    glm::vec3 ab = b - a;
    float L2 = glm::dot(ab, ab);
    if (L2 < 1e-24f) return a;
    // Projection onto the line, clamped so that points beyond an end give that end.
    float s = std::clamp(glm::dot(p - a, ab) / L2, 0.0f, 1.0f);
    return a + ab * s;
}

float ClosestPointsSegmentSegment(const glm::vec3& p1, const glm::vec3& q1, const glm::vec3& p2,
                                  const glm::vec3& q2, glm::vec3& c1, glm::vec3& c2) {
    constexpr float eps = 1e-14f;
    glm::vec3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
    float a = glm::dot(d1, d1), e = glm::dot(d2, d2), f = glm::dot(d2, r);
    float s = 0.0f, t = 0.0f;
    // Zero-length segments are sorted out first because a and e are divisors in the cases below.
    if (a <= eps && e <= eps) {
        s = t = 0.0f;
    } else if (a <= eps) {
        t = std::clamp(f / e, 0.0f, 1.0f);
    } else {
        float c = glm::dot(d1, r);
        if (e <= eps) {
            s = std::clamp(-c / a, 0.0f, 1.0f);
        } else {
            float b = glm::dot(d1, d2);
            float denom = a * e - b * b;
            // For parallel segments any s may serve, so the start is chosen and the code below
            // finds the matching t.
            s = denom > eps * a * e ? std::clamp((b * f - c * e) / denom, 0.0f, 1.0f) : 0.0f;
            t = (b * s + f) / e;
            // When t leaves 0..1 it is clamped and s is solved again for that end. Segment
            // (0,0,0)-(4,0,0) against (2,1,0)-(2,3,0) gives s = 0.5 and t = -0.5; t becomes 0, s
            // stays 8/16 = 0.5, and the squared distance is 1.
            if (t < 0.0f) {
                t = 0.0f;
                s = std::clamp(-c / a, 0.0f, 1.0f);
            } else if (t > 1.0f) {
                t = 1.0f;
                s = std::clamp((b - c) / a, 0.0f, 1.0f);
            }
        }
    }
    c1 = p1 + d1 * s;
    c2 = p2 + d2 * t;
    glm::vec3 diff = c1 - c2;
    return glm::dot(diff, diff);
}

glm::vec3 ClosestPointOnTriangle(const glm::vec3& p, const glm::vec3& a, const glm::vec3& b, const glm::vec3& c) {
    // Finds which region p projects into, testing corners and edges before the interior, so the
    // final formula runs only for points above the face.
    glm::vec3 ab = b - a, ac = c - a, ap = p - a;
    float d1 = glm::dot(ab, ap), d2 = glm::dot(ac, ap);
    if (d1 <= 0.0f && d2 <= 0.0f) return a;
    glm::vec3 bp = p - b;
    float d3 = glm::dot(ab, bp), d4 = glm::dot(ac, bp);
    if (d3 >= 0.0f && d4 <= d3) return b;
    // vc, vb and va are the unscaled weights of c, b and a. One that is zero or negative puts the
    // projection on or beyond the edge opposite that corner.
    float vc = d1 * d4 - d3 * d2;
    if (vc <= 0.0f && d1 >= 0.0f && d3 <= 0.0f) return a + ab * (d1 / (d1 - d3));
    glm::vec3 cp = p - c;
    float d5 = glm::dot(ab, cp), d6 = glm::dot(ac, cp);
    if (d6 >= 0.0f && d5 <= d6) return c;
    float vb = d5 * d2 - d1 * d6;
    if (vb <= 0.0f && d2 >= 0.0f && d6 <= 0.0f) return a + ac * (d2 / (d2 - d6));
    float va = d3 * d6 - d5 * d4;
    if (va <= 0.0f && (d4 - d3) >= 0.0f && (d5 - d6) >= 0.0f)
        return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    float denom = va + vb + vc;
    // Also true for NaN, so the division below never sees a zero sum.
    if (!(std::fabs(denom) > 0.0f)) return a;  // degenerate triangle
    float v = vb / denom, w = vc / denom;
    return a + ab * v + ac * w;
}

float ClosestPointsSegmentTriangle(const glm::vec3& p, const glm::vec3& q, const glm::vec3& a, const glm::vec3& b,
                                   const glm::vec3& c, glm::vec3& onSegment, glm::vec3& onTriangle) {
    float t, u, v;
    // With the direction q - p unnormalized, the range 0..1 covers exactly the segment. A parallel
    // or zero-length segment fails here and is settled by the candidates below.
    if (RayTriangle(p, q - p, a, b, c, 0.0f, 1.0f, t, u, v)) {
        onSegment = onTriangle = p + (q - p) * t;
        return 0.0f;
    }
    float best = INFINITY;
    auto keep = [&](const glm::vec3& s, const glm::vec3& tri) {
        glm::vec3 diff = s - tri;
        float d2 = glm::dot(diff, diff);
        if (d2 < best) best = d2, onSegment = s, onTriangle = tri;
    };
    // Without piercing, the closest pair involves either an end of the segment or an edge of the
    // triangle, so two ends and three edges are enough.
    keep(p, ClosestPointOnTriangle(p, a, b, c));
    keep(q, ClosestPointOnTriangle(q, a, b, c));
    glm::vec3 c1, c2;
    const glm::vec3* edges[3][2] = {{&a, &b}, {&b, &c}, {&c, &a}};
    for (auto& e : edges) {
        ClosestPointsSegmentSegment(p, q, *e[0], *e[1], c1, c2);
        keep(c1, c2);
    }
    return best;
}

// =============================================================================
// Sweeps
// =============================================================================

bool SweepCapsuleTriangle(const glm::vec3& p0, const glm::vec3& p1, float radius, const glm::vec3& dir,
                          const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec3& triNormal,
                          float tMin, SweepHit& hit) {
    // Remembered so that the result tells whether this triangle improved the hit, not whether the
    // hit was already set by an earlier obstacle.
    const float before = hit.t;
    float t;
    glm::vec3 n;
    // Only the core's ends need testing against the face: a straight core cannot touch the
    // interior of a flat face before one of its ends does. A zero triNormal makes these tests
    // miss, leaving the edges.
    if (RayOffsetFace(p0, dir, a, b, c, triNormal, radius, tMin, hit.t, t, n)) Consider(t, n, dir, hit);
    if (glm::dot(p1 - p0, p1 - p0) > 1e-14f &&
        RayOffsetFace(p1, dir, a, b, c, triNormal, radius, tMin, hit.t, t, n))
        Consider(t, n, dir, hit);
    // Edges also cover the corners, and each call narrows the limit for the next.
    CoreAgainstSegment(p0, p1, dir, a, b, radius, tMin, hit);
    CoreAgainstSegment(p0, p1, dir, b, c, radius, tMin, hit);
    CoreAgainstSegment(p0, p1, dir, c, a, radius, tMin, hit);
    return hit.t < before;
}

bool SweepCapsuleCapsule(const glm::vec3& p0, const glm::vec3& p1, float radius, const glm::vec3& dir,
                         const glm::vec3& q0, const glm::vec3& q1, float otherRadius, float tMin, SweepHit& hit) {
    const float before = hit.t;
    // Adding both radii reduces this to a core against a bare segment: radii 0.5 and 0.3 touch
    // when the two segments are 0.8 apart.
    CoreAgainstSegment(p0, p1, dir, q0, q1, radius + otherRadius, tMin, hit);
    return hit.t < before;
}

} // namespace rw::collision
