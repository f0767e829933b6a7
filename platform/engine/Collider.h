// Colliders: the shapes that ray queries and the character controller meet. The base
// class holds what every shape shares; BoxCollider, SphereCollider, CapsuleCollider,
// MeshCollider and CharacterController are the shapes.
//
// Usage:
//   auto* box = go->AddComponent<rw::BoxCollider>();
//   box->SetSize({2, 1, 2});
//   box->sharedMaterial = concrete;            // shared asset, compared by identity
//   go->SetLayer(rw::LayerMask::NameToLayer("Environment"));
//
// Contract:
// - A collider counts in queries while it is enabled and its object active in the
//   hierarchy of a loaded scene (it joins the physics world in OnEnable and leaves in
//   OnDisable, so disabled colliders, inactive objects and unloaded scenes never
//   count). Its layer is its object's layer, read at every query.
// - Shape values are set through setters so the world knows to rebuild; moving,
//   rotating or scaling the object is noticed through its transform's worldVersion().
//   Either counts from the next query (or at once after Physics::SyncTransforms()).
// - Scale follows the usual engine rules: boxes and meshes take the full (even
//   non-uniform) scale; spheres take the largest absolute axis scale for the radius;
//   capsules take the largest of the two cross axes for the radius and the direction
//   axis for the height.
// - Triggers are hit by ray casts unless Physics::SetQueriesHitTriggers(false); the
//   character controller never collides with them.
// - SetStatic(true) promises the collider will not move, scale or change layer: the
//   check before every query skips it (content marks its fixed scenery so queries do
//   not pay for it). It settles at the first query of the next frame; moved after
//   that, it counts after Physics::SyncTransforms() or from the first query of the
//   following frame, which logs a warning naming it (once).
#pragma once

#include <memory>

#include <glm/glm.hpp>

#include "engine/Behaviour.h"
#include "engine/Bounds.h"
#include "engine/PhysicsMaterial.h"

namespace rw {

class PhysicsWorld;

enum class ColliderShape { Box, Sphere, Capsule, Mesh };

class Collider : public Behaviour {
public:
    ~Collider() override;

    // The surface asset; hits report it through their collider.
    std::shared_ptr<PhysicsMaterial> sharedMaterial;

    bool isTrigger() const { return m_isTrigger; }
    void SetIsTrigger(bool trigger);
    bool isStatic() const { return m_isStatic; }
    void SetStatic(bool isStatic);

    ColliderShape shapeType() const { return m_shape; }
    int layer() const;
    // World-space bounds of the shape as it stands now.
    Bounds bounds() const;

    void OnEnable() final;
    void OnDisable() final;

    // ---- used by the physics world ----
    // The shape in world space: the matrix maps the shape's unit form (box: the cube
    // -0.5..0.5; sphere: radius 1 at the origin; capsule: radius 1 round the Y segment
    // -halfSegment..halfSegment; mesh: its own vertices) into the world.
    struct Pose {
        glm::mat4 matrix{1.0f};
        float halfSegment = 0.0f;
    };
    virtual Pose WorldPose() const = 0;

protected:
    explicit Collider(ColliderShape shape) : m_shape(shape) {}
    // Setters call this so the world rebuilds this collider at the next query.
    void ShapeChanged();

private:
    friend class PhysicsWorld;
    ColliderShape m_shape;
    bool m_isTrigger = false;
    bool m_isStatic = false;
    PhysicsWorld* m_world = nullptr;  // set while registered
    int m_proxy = -1;
    bool m_shapeQueued = false;
};

} // namespace rw
