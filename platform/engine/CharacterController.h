// The player's character controller: an upright capsule that moves by collide and
// slide against the colliders of the world, climbs small steps, knows when it stands
// on the ground, and falls with gravity under SimpleMove.
//
// Usage:
//   auto* cc = player->AddComponent<rw::CharacterController>();
//   cc->SetHeight(1.8f);
//   cc->SetCenter({0, 0.9f, 0});
//   // every frame:
//   cc->SimpleMove(transform()->forward() * walkSpeed);    // m/s, gravity applied
//   if (cc->isGrounded()) footsteps.Tick();
//
// Contract:
// - The capsule stands upright in world space whatever the object's rotation, centred
//   at TransformPoint(center); the radius scales with the larger of the X and Z
//   scales, the height with Y. It is itself a capsule collider for ray casts.
// - Move(motion) moves by motion (metres) in three passes: up by the step offset
//   (when grounded and moving sideways) plus any upward motion, sideways with
//   sliding, then down by what it lifted plus any downward motion. It keeps
//   skinWidth from every surface (the capsule collides as radius + skinWidth), slides
//   along walls keeping the motion along them, stops at corners, treats every surface
//   it meets sideways as a wall (steeper slopes are never climbed sideways) and a step
//   is taken only if it lands on ground no steeper than slopeLimit. A motion shorter
//   than minMoveDistance does nothing. Triggers and the controller itself are never
//   obstacles; any other enabled collider is, whatever its layer.
// - collisionFlags() of the last Move: Sides (a wall), Above (a ceiling), Below (the
//   ground). isGrounded() is Below. velocity() is the last Move's actual displacement
//   over Time::deltaTime() (zero when no time passed).
// - SimpleMove(speed) ignores speed.y, adds Physics::gravity to a fall speed that
//   resets while grounded, moves by (speed + fall) * deltaTime and returns isGrounded.
// - A capsule found overlapping something at the start of a Move is pushed out first.
// - Move on a disabled controller or an inactive object logs and does nothing; a
//   motion with NaN or infinity is refused (logged).
#pragma once

#include <cstdint>

#include <glm/glm.hpp>

#include "engine/Collider.h"
#include "engine/CollisionMath.h"
#include "engine/PhysicsWorld.h"

namespace rw {

enum class CollisionFlags : uint32_t { None = 0, Sides = 1, Above = 2, Below = 4 };
constexpr CollisionFlags operator|(CollisionFlags a, CollisionFlags b) {
    return static_cast<CollisionFlags>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}
constexpr CollisionFlags operator&(CollisionFlags a, CollisionFlags b) {
    return static_cast<CollisionFlags>(static_cast<uint32_t>(a) & static_cast<uint32_t>(b));
}
constexpr CollisionFlags& operator|=(CollisionFlags& a, CollisionFlags b) { return a = a | b; }
// True when any flag of `which` is set in `flags`.
constexpr bool HasFlag(CollisionFlags flags, CollisionFlags which) { return (flags & which) != CollisionFlags::None; }

class CharacterController final : public Collider {
public:
    CharacterController() : Collider(ColliderShape::Capsule) {}

    float radius() const { return m_radius; }
    void SetRadius(float radius);
    float height() const { return m_height; }
    void SetHeight(float height);
    const glm::vec3& center() const { return m_center; }
    void SetCenter(const glm::vec3& center);

    float stepOffset = 0.3f;        // metres
    float slopeLimit = 45.0f;       // degrees
    float skinWidth = 0.08f;        // metres
    float minMoveDistance = 0.001f; // metres

    CollisionFlags Move(const glm::vec3& motion);
    bool SimpleMove(const glm::vec3& speed);

    bool isGrounded() const { return HasFlag(m_flags, CollisionFlags::Below); }
    CollisionFlags collisionFlags() const { return m_flags; }
    const glm::vec3& velocity() const { return m_velocity; }

    Pose WorldPose() const override;

private:
    enum class Pass { Up, Side, Down };
    struct Shape {
        glm::vec3 center;
        float halfSegment;  // half the distance between the end spheres' centres
        float radius;
    };
    struct Outcome {
        glm::vec3 position;
        CollisionFlags flags = CollisionFlags::None;
        bool badStep = false;
    };

    Shape WorldShape() const;
    // The first contact along dir; `surface` is the obstacle's own face normal there
    // (the step's top, not the direction to the edge the capsule rests on).
    bool Sweep(const glm::vec3& center, const glm::vec3& dir, float distance, collision::SweepHit& hit,
               glm::vec3& surface) const;
    // Moves center by motion, sliding along what it meets; onGround (down pass) tells
    // whether it ended standing on ground. footY is the bottom of the inflated capsule
    // when the move began. True when anything was touched.
    bool Slide(glm::vec3& center, glm::vec3 motion, Pass pass, CollisionFlags& flags, bool* onGround, float probe,
               float footY) const;
    void Depenetrate(glm::vec3& center) const;
    Outcome RunPasses(const glm::vec3& from, float vertical, const glm::vec3& horizontal, float lift) const;

    float m_radius = 0.5f;
    float m_height = 2.0f;
    glm::vec3 m_center{0.0f};

    CollisionFlags m_flags = CollisionFlags::None;
    glm::vec3 m_velocity{0.0f};
    glm::vec3 m_fallVelocity{0.0f};

    // Per Move (storage kept between moves, so walking allocates nothing).
    ObstacleSet m_obstacles;
    float m_sweepRadius = 0.0f;
    float m_halfSegment = 0.0f;
    float m_tolerance = 0.0f;
};

} // namespace rw
