// A box collider: an oriented box of the object, `size` across and centred at `center`
// (both in the object's local space).
//
// Usage:
//   auto* box = crate->AddComponent<rw::BoxCollider>();
//   box->SetSize({1, 2, 1});
//   box->SetCenter({0, 1, 0});
//
// Contract: sizes are taken as absolute values; a box with a zero size (or a zero
// scale) has no volume and is not hit. Hits on a box have triangleIndex -1 and a
// texture coordinate running 0..1 across the face hit, laid out as the procedural box
// mesh lays out its faces (u to the right and v up as seen from outside; on the top
// and bottom faces up is +Z).
#pragma once

#include "engine/Collider.h"

namespace rw {

class BoxCollider final : public Collider {
public:
    BoxCollider() : Collider(ColliderShape::Box) {}

    const glm::vec3& center() const { return m_center; }
    void SetCenter(const glm::vec3& center);
    const glm::vec3& size() const { return m_size; }
    void SetSize(const glm::vec3& size);

    Pose WorldPose() const override;

private:
    glm::vec3 m_center{0.0f};
    glm::vec3 m_size{1.0f};
};

} // namespace rw
