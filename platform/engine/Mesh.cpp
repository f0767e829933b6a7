// Mesh storage, normals and bounds.
#include "engine/Mesh.h"

#include <atomic>

#include "engine/Log.h"

namespace rw {

namespace {
// The code stores vertex data and indices as separate arrays, derives bounds and normals from
// them, and stamps the mesh with a fresh version on changes. Vertices go in before triangles,
// because SetTriangles checks indices against the positions already held, and RecalculateNormals
// needs both. The setters for normals, UVs and colours accept mismatched counts; Validate reports
// those later without altering anything. This counter is shared by all meshes, and being atomic it
// hands out distinct numbers even when meshes change on different threads.
std::atomic<uint64_t> g_meshVersions{0};
}

Mesh::Mesh(std::string name) : m_name(std::move(name)) { Touch(); }

void Mesh::Touch() { m_version = ++g_meshVersions; }

void Mesh::SetVertices(std::vector<glm::vec3> vertices) {
    m_vertices = std::move(vertices);
    // Bounds are derived before the new version is issued, so the version covers both the
    // positions and their box.
    RecalculateBounds();
    Touch();
}

void Mesh::SetNormals(std::vector<glm::vec3> normals) {
    m_normals = std::move(normals);
    Touch();
}

void Mesh::SetUVs(std::vector<glm::vec2> uv) {
    m_uv = std::move(uv);
    Touch();
}

void Mesh::SetUV2(std::vector<glm::vec2> uv2) {
    m_uv2 = std::move(uv2);
    Touch();
}

void Mesh::SetColors(std::vector<glm::vec4> colors) {
    m_colors = std::move(colors);
    Touch();
}

bool Mesh::SetTriangles(std::vector<uint32_t> triangles) {
    // An empty list passes both checks, since 0 % 3 is 0, and so removes all triangles. The member
    // is assigned after the last check, which is why a refused list leaves no partial change.
    if (triangles.size() % 3 != 0) {
        Log::Error("Mesh \"" + m_name + "\": SetTriangles needs three indices per triangle, got " +
                   std::to_string(triangles.size()));
        return false;
    }
    for (uint32_t i : triangles) {
        if (i >= m_vertices.size()) {
            Log::Error("Mesh \"" + m_name + "\": triangle index " + std::to_string(i) + " is past the " +
                       std::to_string(m_vertices.size()) + " vertices; set the vertices first");
            return false;
        }
    }
    m_triangles = std::move(triangles);
    Touch();
    return true;
}

void Mesh::Clear() {
    m_vertices.clear();
    m_normals.clear();
    m_uv.clear();
    m_uv2.clear();
    m_colors.clear();
    m_triangles.clear();
    m_bounds = {};
    Touch();
}

void Mesh::RecalculateNormals() {
    // Sums start at zero with one entry per vertex, so the result matches the vertex count by
    // construction.
    std::vector<glm::vec3> n(m_vertices.size(), glm::vec3(0.0f));
    for (size_t t = 0; t + 2 < m_triangles.size(); t += 3) {
        uint32_t a = m_triangles[t], b = m_triangles[t + 1], c = m_triangles[t + 2];
        // Unnormalised cross product: weights each face by its area.
        glm::vec3 fn = glm::cross(m_vertices[b] - m_vertices[a], m_vertices[c] - m_vertices[a]);
        n[a] += fn;
        n[b] += fn;
        n[c] += fn;
    }
    for (auto& v : n) {
        float len = glm::length(v);
        // A vertex used by no triangle, or whose face normals cancel out, has almost no length to
        // divide by; it gets an up-facing normal instead of NaN.
        v = len > 1e-12f ? v / len : glm::vec3(0.0f, 1.0f, 0.0f);
    }
    m_normals = std::move(n);
    Touch();
}

void Mesh::RecalculateBounds() {
    if (m_vertices.empty()) {
        m_bounds = {};
        return;
    }
    // Starting from a real vertex rather than zero keeps the origin out of the box when the mesh
    // lies away from it.
    glm::vec3 mn = m_vertices[0], mx = m_vertices[0];
    for (const auto& v : m_vertices) {
        mn = glm::min(mn, v);
        mx = glm::max(mx, v);
    }
    m_bounds = Bounds::FromMinMax(mn, mx);
}

bool Mesh::Validate() const {
    bool ok = true;
    if (!m_normals.empty() && m_normals.size() != m_vertices.size()) {
        Log::Warning("Mesh \"" + m_name + "\": " + std::to_string(m_normals.size()) + " normals for " +
                     std::to_string(m_vertices.size()) + " vertices; call RecalculateNormals");
        ok = false;
    }
    if (!m_uv.empty() && m_uv.size() != m_vertices.size()) {
        Log::Warning("Mesh \"" + m_name + "\": " + std::to_string(m_uv.size()) + " UVs for " +
                     std::to_string(m_vertices.size()) + " vertices");
        ok = false;
    }
    if (!m_uv2.empty() && m_uv2.size() != m_vertices.size()) {
        Log::Warning("Mesh \"" + m_name + "\": " + std::to_string(m_uv2.size()) + " second UVs for " +
                     std::to_string(m_vertices.size()) + " vertices");
        ok = false;
    }
    if (!m_colors.empty() && m_colors.size() != m_vertices.size()) {
        Log::Warning("Mesh \"" + m_name + "\": " + std::to_string(m_colors.size()) + " colours for " +
                     std::to_string(m_vertices.size()) + " vertices");
        ok = false;
    }
    return ok;
}

} // namespace rw
