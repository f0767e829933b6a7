// Open water that drifts and swells.
#include "content/RipplingWater.h"

#include <cmath>

#include "engine/GameObject.h"
#include "engine/Material.h"
#include "engine/MeshRenderer.h"
#include "engine/Time.h"

namespace content {

std::shared_ptr<rw::Mesh> RipplingWater::MakeGrid(float width, float depth, int cells) {
    // At least one cell, since the count divides the coordinates below.
    cells = std::max(cells, 1);
    std::vector<glm::vec3> positions, normals;
    std::vector<glm::vec2> uv;
    std::vector<uint32_t> triangles;
    // Each side has one more vertex than cells: 24 cells give 25 * 25 = 625 vertices and 1152
    // triangles.
    const int row = cells + 1;
    for (int j = 0; j <= cells; ++j)
        for (int i = 0; i <= cells; ++i) {
            const float u = static_cast<float>(i) / static_cast<float>(cells);
            const float v = static_cast<float>(j) / static_cast<float>(cells);
            const glm::vec3 p{(u - 0.5f) * width, 0.0f, (v - 0.5f) * depth};
            positions.push_back(p);
            normals.push_back({0, 1, 0});
            // Taken from metres rather than from u and v, so the tile size doesn't change with the
            // grid: 60 m spans -3 to 3.
            uv.push_back(glm::vec2(p.x, p.z) / 10.0f);
        }
    for (int j = 0; j < cells; ++j)
        for (int i = 0; i < cells; ++i) {
            const auto a = static_cast<uint32_t>(j * row + i), b = a + 1, c = a + static_cast<uint32_t>(row), d = c + 1;
            // Clockwise seen from above: a (x-, z-), c (x-, z+), d (x+, z+).
            triangles.insert(triangles.end(), {a, c, d, a, d, b});
        }
    auto mesh = std::make_shared<rw::Mesh>("Water Grid");
    mesh->SetVertices(std::move(positions));
    mesh->SetNormals(std::move(normals));
    mesh->SetUVs(std::move(uv));
    mesh->SetTriangles(std::move(triangles));
    return mesh;
}

// Sums three sines of differing length, heading and speed, so the pattern doesn't visibly repeat
// each period. A swell of zero or less is flat water.
float RipplingWater::HeightAt(glm::vec2 p, float time) const {
    if (swell <= 0.0f) return 0.0f;
    // The lower bounds keep a zero wavelength or period from dividing by zero.
    const float k = 6.2831853f / std::max(wavelength, 0.1f), w = 6.2831853f / std::max(period, 0.1f);
    // Three waves from different quarters; their sum stays within +-swell.
    const float a = std::sin(k * (0.8f * p.x + 0.6f * p.y) - w * time);
    const float b = std::sin(k * 1.7f * (-0.3f * p.x + 0.95f * p.y) - w * 1.3f * time + 1.7f);
    const float c = std::sin(k * 2.9f * (0.55f * p.x - 0.83f * p.y) - w * 2.1f * time + 4.1f);
    // The weights add up to 1, which is what bounds the sum: a swell of 0.04 splits into 0.022,
    // 0.012 and 0.006.
    return swell * (0.55f * a + 0.3f * b + 0.15f * c);
}

// With no swell here m_mesh stays null and Update only drifts the texture; raising `swell` later
// doesn't start the waves. Lowering it to zero later flattens them.
void RipplingWater::Start() {
    auto* renderer = gameObject()->GetComponent<rw::MeshRenderer>();
    if (!renderer || !renderer->mesh || swell <= 0.0f) return;
    m_mesh = std::make_shared<rw::Mesh>(*renderer->mesh);  // its own copy: other renderers keep theirs
    renderer->mesh = m_mesh;
    // The rest shape is kept apart, since every frame measures from it.
    m_rest = m_mesh->vertices();
    m_positions = m_rest;
    m_normals.assign(m_rest.size(), {0, 1, 0});
}

void RipplingWater::Update() {
    const float t = rw::Time::time();
    if (auto* renderer = gameObject()->GetComponent<rw::MeshRenderer>(); renderer && renderer->sharedMaterial()) {
        glm::vec2 offset = current * t + sway * glm::vec2(std::sin(t * 0.37f), std::cos(t * 0.29f));
        // Whole tiles are dropped, 1.02 becoming 0.02 and -0.01 becoming 0.99, which a repeating
        // texture doesn't show.
        offset -= glm::floor(offset);
        renderer->sharedMaterial()->SetMainTextureOffset(offset);
    }
    if (!m_mesh) return;
    const float e = 0.25f;  // metres, for the slope
    for (size_t i = 0; i < m_rest.size(); ++i) {
        const glm::vec2 p{m_rest[i].x, m_rest[i].z};
        const float h = HeightAt(p, t);
        // Added to the rest height, not to last frame's, so the waves can't accumulate.
        m_positions[i].y = m_rest[i].y + h;
        // Forward differences over 25 cm give the slopes, at three HeightAt calls per vertex.
        const float dx = (HeightAt(p + glm::vec2(e, 0), t) - h) / e, dz = (HeightAt(p + glm::vec2(0, e), t) - h) / e;
        // A surface y = h(x, z) has the normal (-dh/dx, 1, -dh/dz) before normalising.
        m_normals[i] = glm::normalize(glm::vec3(-dx, 1.0f, -dz));
    }
    m_mesh->SetVertices(m_positions);
    m_mesh->SetNormals(m_normals);
}

} // namespace content
