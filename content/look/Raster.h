// Raster: a small RGBA float picture painted with anti-aliased shapes (coverage from
// signed distances), turned into a texture once. The interface's icons and pictures
// are drawn with it in code.
//
// Usage:
//   content::look::Raster img(64, 64);
//   img.Circle({32, 32}, 30, {1, 1, 1, 1});
//   img.Segment({10, 10}, {54, 54}, 4, {0, 0, 0, 1});
//   rw::Sprite s{img.Texture("UI Dot")};
//
// Contract: pixel centres at (x + 0.5, y + 0.5), y up (row 0 is the texture's
// bottom row). Shapes paint over what is there (straight-alpha "over"); Erase cuts
// alpha out. Texture() keeps white under fully transparent texels so edges filter clean.
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/Texture2D.h"

namespace content::look {

class Raster {
public:
    Raster(int w, int h, glm::vec4 fill = glm::vec4(0.0f));
    int w() const { return m_w; }
    int h() const { return m_h; }
    // Shapes are given in units of `texels` texels (1 by default): a drawing made for
    // 128 x 128 paints a 256-texel picture at 2.
    void SetUnit(float texels) { m_unit = texels > 0.0f ? texels : 1.0f; }

    // Coverage function over pixel centres (x right, y up), painted over with `c`.
    template <class Sdf> void Shape(glm::vec4 c, Sdf sdf) {
        for (int y = 0; y < m_h; ++y)
            for (int x = 0; x < m_w; ++x) {
                const float d =
                    sdf((static_cast<float>(x) + 0.5f) / m_unit, (static_cast<float>(y) + 0.5f) / m_unit) * m_unit;
                const float cover = std::clamp(0.5f - d, 0.0f, 1.0f);
                if (cover > 0.0f) Blend(x, y, c, cover);
            }
    }
    // Removes alpha where the shape covers (holes: a ring's centre, a lock's keyhole).
    template <class Sdf> void Erase(Sdf sdf) {
        for (int y = 0; y < m_h; ++y)
            for (int x = 0; x < m_w; ++x) {
                const float d =
                    sdf((static_cast<float>(x) + 0.5f) / m_unit, (static_cast<float>(y) + 0.5f) / m_unit) * m_unit;
                const float cover = std::clamp(0.5f - d, 0.0f, 1.0f);
                At(x, y).a *= 1.0f - cover;
            }
    }

    void Circle(glm::vec2 centre, float r, glm::vec4 c);
    void RingShape(glm::vec2 centre, float r, float width, glm::vec4 c);
    // The ring's part from angle a0 to a1 (degrees counter-clockwise from +x, a0 < a1).
    void ArcShape(glm::vec2 centre, float r, float width, float a0, float a1, glm::vec4 c);
    void Box(glm::vec2 min, glm::vec2 max, float radius, glm::vec4 c);
    // A capsule from a to b, `width` across.
    void Segment(glm::vec2 a, glm::vec2 b, float width, glm::vec4 c);
    // A convex polygon (points counter-clockwise, y up; clockwise ones draw nothing).
    void Polygon(const std::vector<glm::vec2>& pts, glm::vec4 c);
    void VerticalGradient(glm::vec4 bottom, glm::vec4 top, int y0 = 0, int y1 = -1);

    static float BoxDistance(glm::vec2 p, glm::vec2 min, glm::vec2 max, float radius);
    static float SegmentDistance(glm::vec2 p, glm::vec2 a, glm::vec2 b);

    std::shared_ptr<rw::Texture2D> Texture(const std::string& name) const;

private:
    glm::vec4& At(int x, int y) { return m_px[static_cast<size_t>(y * m_w + x)]; }
    void Blend(int x, int y, glm::vec4 c, float cover);

    int m_w, m_h;
    float m_unit = 1.0f;
    std::vector<glm::vec4> m_px;
};

} // namespace content::look
