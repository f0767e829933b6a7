// Character controller: capsule sweeps against the gathered obstacles, collide and
// slide in an up, a side and a down pass, step climbing and gravity.
#include "engine/CharacterController.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/Log.h"
#include "engine/Mathf.h"
#include "engine/Physics.h"
#include "engine/Time.h"
#include "engine/Transform.h"

namespace rw {
namespace {

// Moves an upright capsule through a snapshot of nearby obstacles. Move stores the inflated
// capsule size and the gathered obstacles in members, and Depenetrate, RunPasses, Slide and Sweep
// read them, so those helpers are valid only after Move has set them up. They work on a local
// centre point, and the transform is written once, at the end. The flags left by one Move decide
// whether the next may climb a step and whether SimpleMove restarts its fall.
constexpr float kGap = 0.001f;   // left between the (inflated) capsule and what it touched
constexpr int kMaxSlides = 4;     // contacts per pass before the rest of the motion is dropped
const glm::vec3 kUp{0.0f, 1.0f, 0.0f};

// Bounds that merely touch count as overlapping, so flat triangles with zero thickness along an
// axis are still tested.
inline bool Overlaps(const glm::vec3& amin, const glm::vec3& amax, const glm::vec3& bmin, const glm::vec3& bmax) {
    return amin.x <= bmax.x && amax.x >= bmin.x && amin.y <= bmax.y && amax.y >= bmin.y && amin.z <= bmax.z &&
           amax.z >= bmin.z;
}

inline bool Finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

} // namespace

void CharacterController::SetRadius(float radius) {
    m_radius = radius;
    ShapeChanged();
}

void CharacterController::SetHeight(float height) {
    m_height = height;
    ShapeChanged();
}

void CharacterController::SetCenter(const glm::vec3& center) {
    m_center = center;
    ShapeChanged();
}

// World size without the skin. With the default radius 0.5 and height 2 at scale 1, halfSegment is
// 1 - 0.5 = 0.5; a height under twice the radius gives 0, a sphere.
CharacterController::Shape CharacterController::WorldShape() const {
    const Transform* t = transform();
    const glm::vec3 s = glm::abs(t->lossyScale());
    const float r = std::fabs(m_radius) * std::max(s.x, s.z);
    const float h = std::fabs(m_height) * s.y;
    return {t->TransformPoint(m_center), std::max(0.0f, h * 0.5f - r), r};
}

// The matrix scales by the radius, so the segment is passed in radii. The object's rotation is
// left out to keep the capsule upright.
Collider::Pose CharacterController::WorldPose() const {
    const Shape s = WorldShape();
    const glm::mat4 m = glm::scale(glm::translate(glm::mat4(1.0f), s.center), glm::vec3(s.radius));
    return {m, s.radius > 0.0f ? s.halfSegment / s.radius : 0.0f};
}

// =============================================================================
// Sweeps and sliding
// =============================================================================

bool CharacterController::Sweep(const glm::vec3& center, const glm::vec3& dir, float distance,
                                collision::SweepHit& hit, glm::vec3& surface) const {
    const glm::vec3 p0 = center - kUp * m_halfSegment, p1 = center + kUp * m_halfSegment;
    const glm::vec3 travel = dir * distance;
    const float pad = m_sweepRadius + m_tolerance;
    // p0 is the lower end and p1 the upper, so these two corners enclose the whole sweep.
    const glm::vec3 lo = glm::min(p0, p0 + travel) - pad, hi = glm::max(p1, p1 + travel) + pad;
    // One hit is shared by all the tests, starting from the full sweep length, so later tests work
    // against what earlier ones found.
    hit = collision::SweepHit{distance};
    const ObstacleTriangle* hitTriangle = nullptr;
    for (const ObstacleTriangle& tri : m_obstacles.triangles)
        if (Overlaps(tri.min, tri.max, lo, hi) &&
            collision::SweepCapsuleTriangle(p0, p1, m_sweepRadius, dir, tri.a, tri.b, tri.c, tri.n, -m_tolerance, hit))
            hitTriangle = &tri;
    for (const ObstacleCapsule& cap : m_obstacles.capsules)
        if (Overlaps(cap.min, cap.max, lo, hi) &&
            collision::SweepCapsuleCapsule(p0, p1, m_sweepRadius, dir, cap.p0, cap.p1, cap.radius, -m_tolerance, hit))
            hitTriangle = nullptr;
    if (!hit.hit) return false;
    surface = hit.normal;
    // Triangles can be met from either side, so the face normal is flipped to agree with the
    // contact normal. A capsule obstacle has no face and keeps the contact normal.
    if (hitTriangle) surface = glm::dot(hitTriangle->n, hit.normal) >= 0.0f ? hitTriangle->n : -hitTriangle->n;
    return true;
}

// Repeats sweep, advance and deflect until the motion is used up, the pass ends or kMaxSlides
// contacts are reached. The flags are added to, not reset, so the passes of one move accumulate.
// The probe lengthens the sweep only; the centre never advances by more than the motion's length.
bool CharacterController::Slide(glm::vec3& center, glm::vec3 motion, Pass pass, CollisionFlags& flags,
                                bool* onGround, float probe, float footY) const {
    const float walkable = std::cos(Mathf::Clamp(slopeLimit, 0.0f, 90.0f) * Mathf::Deg2Rad);
    const glm::vec3 original = motion;
    glm::vec3 planes[kMaxSlides];
    int planeCount = 0;
    bool touched = false;
    for (int i = 0; i < kMaxSlides; ++i) {
        const float len = glm::length(motion);
        if (len < 1e-6f) break;
        const glm::vec3 dir = motion / len;
        collision::SweepHit hit{0.0f};
        glm::vec3 surface;
        if (!Sweep(center, dir, len + probe, hit, surface)) {
            center += motion;
            break;
        }
        const glm::vec3 n = hit.normal;
        // Backing off along dir by kGap / approach leaves kGap measured along the normal: at 60
        // degrees from the normal, approach is 0.5 and the back-off 0.002. The floor keeps grazing
        // contacts from dividing by almost zero.
        const float approach = std::max(-glm::dot(dir, n), 1e-3f);
        // Clamped at 0 so that a contact nearer than the gap never moves the capsule backwards.
        const float advance = Mathf::Clamp(hit.t - kGap / approach, 0.0f, len);
        center += dir * advance;
        touched = true;
        // Ground: a walkable surface, or the edge of one at most the step offset above
        // where the feet were when the move began (the round bottom resting on a kerb).
        const float contactY = center.y - m_halfSegment - n.y * m_sweepRadius;
        const bool ground =
            n.y >= walkable || (surface.y >= walkable && contactY - footY <= std::max(stepOffset, 0.0f) + kGap);
        switch (pass) {
            case Pass::Up:
                if (n.y < -1e-3f) flags |= CollisionFlags::Above;
                break;
            case Pass::Down:
                // Looser than ground: a slope too steep to walk on still sets Below when n.y
                // reaches 0.3, while onGround stays false and the capsule goes on sliding.
                if (ground || n.y >= 0.3f) flags |= CollisionFlags::Below;
                if (onGround) *onGround = ground;
                break;
            case Pass::Side:
                // With a slope limit of 45 degrees (cosine about 0.707), n.y of 0.8 gives Below,
                // 0.2 gives Sides and -0.7 gives Above.
                flags |= n.y >= walkable ? CollisionFlags::Below
                                         : (n.y < -0.5f ? CollisionFlags::Above : CollisionFlags::Sides);
                break;
        }
        if (hit.t > len) break;                     // met only by the ground probe
        if (pass == Pass::Up) break;                // a ceiling ends the lift
        if (pass == Pass::Down && ground) break;    // landed

        // Slide: what is left of the motion, along the surface. Sideways every
        // surface is a wall (its normal flattened), so slopes are not climbed that way.
        glm::vec3 plane = n;
        if (pass == Pass::Side) {
            const glm::vec3 flat(n.x, 0.0f, n.z);
            // A nearly vertical normal has no usable horizontal part, so floors and ceilings keep
            // their own normal.
            if (glm::length(flat) > 1e-3f) plane = glm::normalize(flat);
        }
        glm::vec3 rest = dir * (len - advance);
        rest -= plane * glm::dot(rest, plane);
        for (int j = 0; j < planeCount; ++j) {
            if (glm::dot(rest, planes[j]) >= -1e-6f) continue;
            // Into an earlier surface too: follow the crease between the two, or stop.
            glm::vec3 crease = glm::cross(planes[j], plane);
            const float creaseLen = glm::length(crease);
            // Projects what is left onto the crease. Parallel planes have no crease, and the
            // motion becomes zero.
            rest = creaseLen > 1e-4f ? crease * (glm::dot(rest, crease) / (creaseLen * creaseLen)) : glm::vec3(0.0f);
            break;
        }
        // At most one plane is added per loop turn, so the array of kMaxSlides cannot overflow.
        planes[planeCount++] = plane;
        if (pass == Pass::Side) rest.y = 0.0f;
        if (glm::dot(rest, original) <= 0.0f) break;  // never turn back against the asked motion
        motion = rest;
    }
    return touched;
}

// Sweeps start outside everything (up to rounding): whatever reaches into the
// inflated capsule (something moved into it, or it was placed there) pushes it out.
void CharacterController::Depenetrate(glm::vec3& center) const {
    const float r = m_sweepRadius;
    for (int iteration = 0; iteration < 4; ++iteration) {
        bool pushed = false;
        for (const ObstacleTriangle& tri : m_obstacles.triangles) {
            // Recomputed for each obstacle because earlier pushes have already moved the centre.
            const glm::vec3 p0 = center - kUp * m_halfSegment, p1 = center + kUp * m_halfSegment;
            if (!Overlaps(tri.min, tri.max, glm::min(p0, p1) - r, glm::max(p0, p1) + r)) continue;
            glm::vec3 onSeg, onTri;
            const float d2 = collision::ClosestPointsSegmentTriangle(p0, p1, tri.a, tri.b, tri.c, onSeg, onTri);
            if (d2 >= r * r) continue;
            const float d = std::sqrt(d2);
            glm::vec3 n = d > 1e-5f ? (onSeg - onTri) / d : tri.n;
            // The axis touches the triangle, so no direction can be derived from the distance;
            // push towards the side the centre is on.
            if (d <= 1e-5f && glm::dot(n, center - tri.a) < 0.0f) n = -n;
            // With r = 0.58 and d = 0.5 this moves the centre 0.081, leaving kGap of clearance. A
            // push may lead into another obstacle, hence the repeated rounds.
            center += n * (r + kGap - d);
            pushed = true;
        }
        for (const ObstacleCapsule& cap : m_obstacles.capsules) {
            const glm::vec3 p0 = center - kUp * m_halfSegment, p1 = center + kUp * m_halfSegment;
            glm::vec3 a, b;
            const float d2 = collision::ClosestPointsSegmentSegment(p0, p1, cap.p0, cap.p1, a, b);
            const float reach = r + cap.radius;
            if (d2 >= reach * reach) continue;
            const float d = std::sqrt(d2);
            const glm::vec3 n = d > 1e-5f ? (a - b) / d : kUp;
            center += n * (reach + kGap - d);
            pushed = true;
        }
        if (!pushed) break;
    }
}

// =============================================================================
// Move
// =============================================================================

CharacterController::Outcome CharacterController::RunPasses(const glm::vec3& from, float vertical,
                                                            const glm::vec3& horizontal, float lift) const {
    Outcome out;
    glm::vec3 pos = from;
    // Taken before the lift, so kerb heights are measured from where the feet started.
    const float footY = from.y - m_halfSegment - m_sweepRadius;
    const float rise = std::max(vertical, 0.0f) + lift;
    float lifted = 0.0f;
    if (rise > 0.0f) {
        Slide(pos, kUp * rise, Pass::Up, out.flags, nullptr, 0.0f, footY);
        lifted = pos.y - from.y;
    }
    Slide(pos, horizontal, Pass::Side, out.flags, nullptr, 0.0f, footY);
    // Gives back only the step lift actually gained. If a ceiling stops a 0.3 lift at 0.1, the
    // drop is 0.1 plus any downward motion; upward motion that was asked for is kept.
    const float drop = std::min(lift, lifted) + std::max(-vertical, 0.0f);
    bool onGround = false;
    // A resting capsule hovers kGap above the floor, so the probe looks 2 * kGap further to still
    // find it.
    if (drop > 0.0f) Slide(pos, -kUp * drop, Pass::Down, out.flags, &onGround, 2.0f * kGap, footY);
    // A step that ends higher up but not on ground (a steep slope, a wall's edge) is no step.
    out.badStep = lift > 0.0f && !onGround && pos.y > from.y + 1e-4f;
    out.position = pos;
    return out;
}

CollisionFlags CharacterController::Move(const glm::vec3& motion) {
    if (!isActiveAndEnabled()) {
        Log::Warning("CharacterController.Move: '" + name() +
                     "' is disabled or inactive; enable it (and activate its object) before moving it");
        return CollisionFlags::None;
    }
    if (!Finite(motion)) {
        Log::Warning("CharacterController.Move: '" + name() + "' was asked to move by a NaN or infinite motion; ignored");
        return m_flags;
    }
    const float dt = Time::deltaTime();
    if (glm::length(motion) < minMoveDistance) {
        // The flags are deliberately left alone here, so a character standing still stays
        // grounded.
        m_velocity = glm::vec3(0.0f);
        return m_flags;
    }

    const Shape shape = WorldShape();
    const float skin = std::max(skinWidth, 0.0f);
    const float step = std::max(stepOffset, 0.0f);
    // Must be set before Depenetrate and RunPasses, which read these members.
    m_sweepRadius = shape.radius + skin;
    m_halfSegment = shape.halfSegment;
    m_tolerance = kGap;

    // Everything this move could reach.
    const float reach = glm::length(motion) + step + m_sweepRadius + m_tolerance + 0.05f;
    const glm::vec3 half(reach, reach + m_halfSegment, reach);
    PhysicsWorld::Current().Gather(Bounds{shape.center, half}, this, m_obstacles);

    glm::vec3 start = shape.center;
    glm::vec3 settled = start;
    Depenetrate(settled);

    const glm::vec3 horizontal(motion.x, 0.0f, motion.z);
    const bool climb = step > 0.0f && isGrounded() && glm::length(horizontal) > 1e-6f;
    Outcome out = RunPasses(settled, motion.y, horizontal, climb ? step : 0.0f);
    // Starts again from the settled position without the lift, replacing the first outcome and its
    // flags. A jump from the ground while moving sideways also comes here, since it ends higher
    // without landing.
    if (out.badStep) out = RunPasses(settled, motion.y, horizontal, 0.0f);

    // Measured from before Depenetrate, so a push-out counts in both position and velocity.
    // Applied as an offset because the capsule's centre need not be the transform's position.
    const glm::vec3 moved = out.position - start;
    transform()->SetPosition(transform()->position() + moved);
    m_velocity = dt > 0.0f ? moved / dt : glm::vec3(0.0f);
    m_flags = out.flags;
    return m_flags;
}

bool CharacterController::SimpleMove(const glm::vec3& speed) {
    const float dt = Time::deltaTime();
    // Reset before gravity is added, so a grounded character still gets one frame of fall. That
    // small downward motion makes Move run its down pass and find the floor again.
    if (isGrounded()) m_fallVelocity = glm::vec3(0.0f);
    m_fallVelocity += Physics::gravity * dt;
    const glm::vec3 velocity = glm::vec3(speed.x, 0.0f, speed.z) + m_fallVelocity;
    Move(velocity * dt);
    // Reads the flags Move has just updated, whereas the test above saw those of the previous
    // move.
    return isGrounded();
}

} // namespace rw
