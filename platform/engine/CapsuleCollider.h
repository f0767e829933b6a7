// A capsule collider: a cylinder with round ends, `height` long end to end (ends
// included) and `radius` thick, along one of the object's local axes.
//
// Usage:
//   auto* pole = go->AddComponent<rw::CapsuleCollider>();
//   pole->SetRadius(0.1f);
//   pole->SetHeight(3.0f);
//   pole->SetDirection(rw::CapsuleCollider::kAxisY);
//
// Contract: direction is 0 (X), 1 (Y, the default) or 2 (Z); other values are refused
// (logged). A height below twice the radius makes a sphere. Hits have triangleIndex -1
// and a texture coordinate with u once round the axis and v from the bottom end to
// the top one.
#pragma once

#include "engine/Collider.h"

namespace rw {

class CapsuleCollider final : public Collider {
public:
    static constexpr int kAxisX = 0, kAxisY = 1, kAxisZ = 2;

    CapsuleCollider() : Collider(ColliderShape::Capsule) {}

    const glm::vec3& center() const { return m_center; }
    void SetCenter(const glm::vec3& center);
    float radius() const { return m_radius; }
    void SetRadius(float radius);
    float height() const { return m_height; }
    void SetHeight(float height);
    int direction() const { return m_direction; }
    void SetDirection(int axis);

    Pose WorldPose() const override;

private:
    glm::vec3 m_center{0.0f};
    float m_radius = 0.5f;
    float m_height = 2.0f;
    int m_direction = kAxisY;
};

} // namespace rw
