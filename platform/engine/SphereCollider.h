// A sphere collider: `radius` round `center` (local space).
//
// Usage:
//   auto* ball = go->AddComponent<rw::SphereCollider>();
//   ball->SetRadius(0.25f);
//
// Contract: the world radius is radius times the largest absolute axis scale. Hits
// have triangleIndex -1 and a latitude-longitude texture coordinate like the
// procedural sphere mesh's (u once round from +Z, v from the bottom pole to the top).
#pragma once

#include "engine/Collider.h"

namespace rw {

class SphereCollider final : public Collider {
public:
    SphereCollider() : Collider(ColliderShape::Sphere) {}

    const glm::vec3& center() const { return m_center; }
    void SetCenter(const glm::vec3& center);
    float radius() const { return m_radius; }
    void SetRadius(float radius);

    Pose WorldPose() const override;

private:
    glm::vec3 m_center{0.0f};
    float m_radius = 0.5f;
};

} // namespace rw
