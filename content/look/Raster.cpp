// Raster: the shapes' distances, the "over" blend and the texture upload.
#include "content/look/Raster.h"

#include <cmath>

namespace content::look {

// Each shape is written as a signed distance, negative inside and positive outside, and handed to
// Shape, which turns it into coverage and calls Blend for the pixels it touches. The pixels stay
// floats in one row-by-row array, so layers add up without byte rounding; Texture makes the
// conversion to bytes. It copies, so painting after it does not reach a texture already made.
Raster::Raster(int w, int h, glm::vec4 fill) : m_w(w), m_h(h), m_px(static_cast<size_t>(w * h), fill) {}

void Raster::Circle(glm::vec2 centre, float r, glm::vec4 c) {
    Shape(c, [=](float x, float y) { return glm::length(glm::vec2(x, y) - centre) - r; });
}

void Raster::RingShape(glm::vec2 centre, float r, float width, glm::vec4 c) {
    Shape(c, [=](float x, float y) { return std::abs(glm::length(glm::vec2(x, y) - centre) - r) - width * 0.5f; });
}

void Raster::ArcShape(glm::vec2 centre, float r, float width, float a0, float a1, glm::vec4 c) {
    const float t0 = glm::radians(a0), t1 = glm::radians(a1);
    const glm::vec2 p0 = centre + r * glm::vec2(std::cos(t0), std::sin(t0));
    const glm::vec2 p1 = centre + r * glm::vec2(std::cos(t1), std::sin(t1));
    Shape(c, [=](float x, float y) {
        const glm::vec2 d = glm::vec2(x, y) - centre;
        // atan2 gives -180 to 180 degrees, and whole turns are added until the angle is at least
        // a0; nothing lowers it, so a0 must not be below -180. For an arc from 100 to 376, a pixel
        // at 10 degrees becomes 370 and counts as on the arc.
        float a = std::atan2(d.y, d.x);
        while (a < t0) a += 6.2831853f;
        if (a <= t1) return std::abs(glm::length(d) - r) - width * 0.5f;
        // Round ends past the arc.
        return std::min(glm::length(glm::vec2(x, y) - p0), glm::length(glm::vec2(x, y) - p1)) - width * 0.5f;
    });
}

float Raster::BoxDistance(glm::vec2 p, glm::vec2 mn, glm::vec2 mx, float radius) {
    const glm::vec2 centre = (mn + mx) * 0.5f, half = (mx - mn) * 0.5f;
    radius = std::min({radius, half.x, half.y});
    const glm::vec2 q = glm::abs(p - centre) - half + glm::vec2(radius);
    // Outside, the first term is the distance to the shrunken box; deep inside it is zero and the
    // second term gives the depth. For a box from 2 to 126 with radius 26, the centre has q = -36,
    // so the result is -36 - 26 = -62.
    return glm::length(glm::max(q, glm::vec2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) - radius;
}

float Raster::SegmentDistance(glm::vec2 p, glm::vec2 a, glm::vec2 b) {
    const glm::vec2 ab = b - a;
    const float t = std::clamp(glm::dot(p - a, ab) / std::max(glm::dot(ab, ab), 1e-6f), 0.0f, 1.0f);
    return glm::length(p - (a + ab * t));
}

void Raster::Box(glm::vec2 mn, glm::vec2 mx, float radius, glm::vec4 c) {
    Shape(c, [=](float x, float y) { return BoxDistance({x, y}, mn, mx, radius); });
}

void Raster::Segment(glm::vec2 a, glm::vec2 b, float width, glm::vec4 c) {
    Shape(c, [=](float x, float y) { return SegmentDistance({x, y}, a, b) - width * 0.5f; });
}

void Raster::Polygon(const std::vector<glm::vec2>& pts, glm::vec4 c) {
    Shape(c, [&](float x, float y) {
        float d = -1e9f;
        for (size_t i = 0; i < pts.size(); ++i) {
            const glm::vec2 a = pts[i], b = pts[(i + 1) % pts.size()];
            const glm::vec2 n = glm::normalize(glm::vec2(b.y - a.y, a.x - b.x));  // outward
            d = std::max(d, glm::dot(glm::vec2(x, y) - a, n));
        }
        return d;
    });
}

void Raster::VerticalGradient(glm::vec4 bottom, glm::vec4 top, int y0, int y1) {
    if (y1 < 0) y1 = m_h;
    for (int y = y0; y < y1; ++y) {
        // Reaches 1 on the last row: four rows give 0, 1/3, 2/3 and 1. A single row would divide
        // by zero without the max, and takes the bottom colour.
        const float t = static_cast<float>(y - y0) / static_cast<float>(std::max(1, y1 - y0 - 1));
        for (int x = 0; x < m_w; ++x) At(x, y) = glm::mix(bottom, top, t);
    }
}

void Raster::Blend(int x, int y, glm::vec4 c, float cover) {
    glm::vec4& d = At(x, y);
    const float a = c.a * cover;
    const float outA = a + d.a * (1.0f - a);
    // Nothing is visible on either side here, and the division by outA would fail.
    if (outA <= 0.0f) return;
    const glm::vec3 rgb = (glm::vec3(c) * a + glm::vec3(d) * d.a * (1.0f - a)) / outA;
    d = glm::vec4(rgb, outA);
}

std::shared_ptr<rw::Texture2D> Raster::Texture(const std::string& name) const {
    auto tex = std::make_shared<rw::Texture2D>(name, m_w, m_h);
    auto& px = tex->MutablePixels();
    auto c8 = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    for (size_t i = 0; i < m_px.size(); ++i) {
        const glm::vec4 c = m_px[i];
        const glm::vec3 rgb = c.a > 0.0f ? glm::vec3(c) : glm::vec3(1.0f);
        px[i] = {c8(rgb.r), c8(rgb.g), c8(rgb.b), c8(c.a)};
    }
    tex->MarkDirty({0, 0, m_w, m_h});
    tex->Apply();
    return tex;
}

} // namespace content::look
