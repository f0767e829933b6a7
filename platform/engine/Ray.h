// A ray: an origin and a unit direction (camera picking, physics queries).
//
// Usage:
//   rw::Ray r = camera->ScreenPointToRay(rw::Input::mousePosition());
//   glm::vec3 p = r.GetPoint(5.0f);
//
// Contract: the constructor normalises the direction; a zero direction becomes +Z
// (forward) so a ray is never degenerate.
#pragma once

#include <glm/glm.hpp>

namespace rw {

struct Ray {
    Ray() = default;
    Ray(const glm::vec3& o, const glm::vec3& d) : origin(o) {
        float len = glm::length(d);
        direction = len > 1e-12f ? d / len : glm::vec3(0.0f, 0.0f, 1.0f);
    }
    glm::vec3 GetPoint(float distance) const { return origin + direction * distance; }

    glm::vec3 origin{0.0f};
    glm::vec3 direction{0.0f, 0.0f, 1.0f};
};

} // namespace rw
