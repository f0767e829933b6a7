// Sphere collider: the unit sphere at the world centre, scaled to the world radius.
#include "engine/SphereCollider.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/Transform.h"

namespace rw {

void SphereCollider::SetCenter(const glm::vec3& center) {
    m_center = center;
    ShapeChanged();
}

void SphereCollider::SetRadius(float radius) {
    m_radius = radius;
    ShapeChanged();
}

Collider::Pose SphereCollider::WorldPose() const {
    const Transform* t = transform();
    const glm::vec3 s = glm::abs(t->lossyScale());
    const float r = std::fabs(m_radius) * std::max({s.x, s.y, s.z});
    glm::mat4 m = glm::translate(glm::mat4(1.0f), t->TransformPoint(m_center)) * glm::mat4_cast(t->rotation());
    return {glm::scale(m, glm::vec3(r)), 0.0f};
}

} // namespace rw
