// An axis-aligned rectangle for the user interface: canvas units or pixels, origin
// bottom-left, y up (the same convention as the 2D draw lists).
//
// Usage:
//   rw::UIRect r{10, 20, 200, 40};          // x, y (bottom-left corner), width, height
//   if (r.Contains(rw::Input::mousePosition())) ...
//   rw::UIRect px = r.Scaled(canvas->scaleFactor());
//
// Contract: width and height are never negative for rects the UI computes; Contains
// includes the lower and left edges and excludes the upper and right ones, so two
// rects that share an edge never both contain a point on it.
#pragma once

#include <glm/glm.hpp>

namespace rw {

struct UIRect {
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;

    static UIRect MinMax(glm::vec2 mn, glm::vec2 mx) {
        glm::vec2 lo = glm::min(mn, mx), hi = glm::max(mn, mx);
        return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
    }
    glm::vec2 min() const { return {x, y}; }
    glm::vec2 max() const { return {x + width, y + height}; }
    glm::vec2 size() const { return {width, height}; }
    glm::vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    bool Contains(glm::vec2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
    UIRect Scaled(float s) const { return {x * s, y * s, width * s, height * s}; }
    bool operator==(const UIRect&) const = default;
};

} // namespace rw
