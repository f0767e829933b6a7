// Box collider: the unit cube posed by the object, the centre and the size.
#include "engine/BoxCollider.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/Transform.h"

namespace rw {

void BoxCollider::SetCenter(const glm::vec3& center) {
    m_center = center;
    ShapeChanged();
}

void BoxCollider::SetSize(const glm::vec3& size) {
    m_size = size;
    ShapeChanged();
}

Collider::Pose BoxCollider::WorldPose() const {
    const glm::mat4 local = glm::scale(glm::translate(glm::mat4(1.0f), m_center), glm::abs(m_size));
    return {transform()->localToWorldMatrix() * local, 0.0f};
}

} // namespace rw
