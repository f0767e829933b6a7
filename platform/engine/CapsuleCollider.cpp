// Capsule collider: the world radius and height from the object's scale, posed along
// the chosen local axis.
#include "engine/CapsuleCollider.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/Log.h"
#include "engine/Mathf.h"
#include "engine/Transform.h"

namespace rw {

// Stores the capsule's local dimensions and turns them into a world pose on request. Each accepted
// change ends in ShapeChanged(), called after the new value is stored. Signs are kept as given and
// dropped only in WorldPose().
void CapsuleCollider::SetCenter(const glm::vec3& center) {
    m_center = center;
    ShapeChanged();
}

void CapsuleCollider::SetRadius(float radius) {
    m_radius = radius;
    ShapeChanged();
}

void CapsuleCollider::SetHeight(float height) {
    m_height = height;
    ShapeChanged();
}

void CapsuleCollider::SetDirection(int axis) {
    if (axis < kAxisX || axis > kAxisZ) {
        Log::Warning("CapsuleCollider.SetDirection: axis " + std::to_string(axis) +
                     " is not 0 (X), 1 (Y) or 2 (Z); the direction stays " + std::to_string(m_direction));
        return;
    }
    m_direction = axis;
    ShapeChanged();
}

Collider::Pose CapsuleCollider::WorldPose() const {
    const Transform* t = transform();
    const glm::vec3 s = glm::abs(t->lossyScale());
    const int a = m_direction;
    // The two axes across the capsule; for Y (1) these are Z (2) and X (0).
    const float crossScale = std::max(s[(a + 1) % 3], s[(a + 2) % 3]);
    const float r = std::fabs(m_radius) * crossScale;
    const float h = std::fabs(m_height) * s[a];
    // Measured in radii because the matrix scales by r: radius 0.5 and height 2 give (1 - 0.5) /
    // 0.5 = 1.
    const float halfSegment = r > 0.0f ? std::max(0.0f, h * 0.5f - r) / r : 0.0f;
    // The unit capsule lies along Y; turn it onto the chosen axis.
    glm::quat axisTurn = glm::identity<glm::quat>();
    if (a == kAxisX) axisTurn = glm::angleAxis(-0.5f * Mathf::PI, glm::vec3(0, 0, 1));
    if (a == kAxisZ) axisTurn = glm::angleAxis(0.5f * Mathf::PI, glm::vec3(1, 0, 0));
    // Only the rotation is taken from the transform here, as r and h already include its scale.
    glm::mat4 m = glm::translate(glm::mat4(1.0f), t->TransformPoint(m_center)) *
                  glm::mat4_cast(t->rotation() * axisTurn);
    return {glm::scale(m, glm::vec3(r)), halfSegment};
}

} // namespace rw
