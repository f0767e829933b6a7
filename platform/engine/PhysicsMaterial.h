// A physics material: a named surface asset that colliders share, so a ray cast can
// tell what it hit ("is this the dirt surface?") by comparing the material itself.
//
// Usage:
//   auto mud = std::make_shared<rw::PhysicsMaterial>("Mud");
//   collider->sharedMaterial = mud;
//   if (hit.collider->sharedMaterial == mud) ...
//
// Contract: materials are compared by identity (the shared pointer), never by name or
// values; two materials with the same name are different surfaces. The friction and
// bounce values are carried for content and tools; the ray queries do not use them.
#pragma once

#include <string>

namespace rw {

class PhysicsMaterial {
public:
    explicit PhysicsMaterial(std::string name = "PhysicsMaterial") : m_name(std::move(name)) {}

    const std::string& name() const { return m_name; }
    void SetName(std::string name) { m_name = std::move(name); }

    float dynamicFriction = 0.6f;
    float staticFriction = 0.6f;
    float bounciness = 0.0f;

private:
    std::string m_name;
};

} // namespace rw
