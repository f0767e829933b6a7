// Axis-aligned bounding boxes: mesh bounds, a renderer's world bounds, culling.
//
// Usage:
//   rw::Bounds b = rw::Bounds::FromMinMax({-1, 0, -1}, {1, 2, 1});
//   b.Encapsulate(p);
//   rw::Bounds world = b.Transformed(transform->localToWorldMatrix());
//
// Contract: a default Bounds is the empty box at the origin (zero extents); extents
// are half sizes and never negative. Transformed gives the smallest axis-aligned box
// around the transformed box (so it may grow under rotation).
#pragma once

#include <cmath>

#include <glm/glm.hpp>

namespace rw {

struct Bounds {
    glm::vec3 center{0.0f};
    glm::vec3 extents{0.0f};

    static Bounds FromMinMax(const glm::vec3& mn, const glm::vec3& mx) {
        return {(mn + mx) * 0.5f, glm::max((mx - mn) * 0.5f, glm::vec3(0.0f))};
    }
    glm::vec3 min() const { return center - extents; }
    glm::vec3 max() const { return center + extents; }
    glm::vec3 size() const { return extents * 2.0f; }

    bool Contains(const glm::vec3& p) const {
        glm::vec3 d = glm::abs(p - center);
        return d.x <= extents.x && d.y <= extents.y && d.z <= extents.z;
    }
    void Encapsulate(const glm::vec3& p) { *this = FromMinMax(glm::min(min(), p), glm::max(max(), p)); }
    void Encapsulate(const Bounds& b) { *this = FromMinMax(glm::min(min(), b.min()), glm::max(max(), b.max())); }

    Bounds Transformed(const glm::mat4& m) const {
        glm::vec3 c = glm::vec3(m * glm::vec4(center, 1.0f));
        glm::mat3 a(m);
        glm::vec3 e{0.0f};
        for (int col = 0; col < 3; ++col) e += glm::abs(a[col]) * extents[col];
        return {c, e};
    }
};

} // namespace rw
