// Procedural box, plane, cylinder and sphere meshes, and their combination.
#include "engine/ProceduralMesh.h"

#include <algorithm>
#include <cmath>

#include "engine/Mathf.h"

namespace rw::ProceduralMesh {

namespace {

constexpr float kCellMargin = 1.0f / 64.0f;  // keeps bilinear taps inside a cell

struct Builder {
    std::vector<glm::vec3> pos, nrm;
    std::vector<glm::vec2> uv;
    std::vector<glm::vec2> uv2;     // left empty unless a combined part has them
    std::vector<glm::vec4> colors;  // likewise
    std::vector<uint32_t> idx;

    uint32_t Add(glm::vec3 p, glm::vec3 n, glm::vec2 t) {
        pos.push_back(p);
        nrm.push_back(n);
        uv.push_back(t);
        return static_cast<uint32_t>(pos.size() - 1);
    }
    // Corners given as bottom-left, top-left, top-right, bottom-right seen from the front.
    void Quad(uint32_t bl, uint32_t tl, uint32_t tr, uint32_t br) {
        idx.insert(idx.end(), {bl, tl, tr, bl, tr, br});
    }
    std::shared_ptr<Mesh> Make(std::string name) {
        auto m = std::make_shared<Mesh>(std::move(name));
        m->SetVertices(std::move(pos));
        m->SetNormals(std::move(nrm));
        m->SetUVs(std::move(uv));
        if (!uv2.empty()) m->SetUV2(std::move(uv2));
        if (!colors.empty()) m->SetColors(std::move(colors));
        m->SetTriangles(std::move(idx));
        return m;
    }
};

glm::vec2 IntoRect(glm::vec2 t, glm::vec2 mn, glm::vec2 mx) { return mn + t * (mx - mn); }

// Cell (col, row) of a cols x rows grid, inset by the margin.
std::pair<glm::vec2, glm::vec2> GridCell(int col, int row, int cols, int rows) {
    glm::vec2 size{1.0f / cols, 1.0f / rows};
    glm::vec2 mn = glm::vec2(col, row) * size + kCellMargin;
    glm::vec2 mx = glm::vec2(col + 1, row + 1) * size - kCellMargin;
    return {mn, mx};
}

} // namespace

std::pair<glm::vec2, glm::vec2> PackedCell(int index, int count) {
    count = std::max(count, 1);
    int grid = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
    return GridCell(index % grid, index / grid, grid, grid);
}

std::shared_ptr<Mesh> Box(glm::vec3 size, UvLayout layout) {
    struct Face {
        glm::vec3 n, right, up;
    };
    // right = cross(up, -n): what a viewer facing the face sees as its right.
    static const Face faces[6] = {
        {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},  {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},  {{0, -1, 0}, {-1, 0, 0}, {0, 0, 1}},
        {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},
    };
    const glm::vec3 half = size * 0.5f;
    Builder b;
    for (int f = 0; f < 6; ++f) {
        const Face& fc = faces[f];
        glm::vec3 c = fc.n * glm::dot(glm::abs(fc.n), half);
        glm::vec3 r = fc.right * glm::dot(glm::abs(fc.right), half);
        glm::vec3 u = fc.up * glm::dot(glm::abs(fc.up), half);
        glm::vec2 mn{0.0f}, mx{1.0f};
        if (layout == UvLayout::Atlas) std::tie(mn, mx) = GridCell(f % 3, f / 3, 3, 2);
        uint32_t bl = b.Add(c - r - u, fc.n, IntoRect({0, 0}, mn, mx));
        uint32_t tl = b.Add(c - r + u, fc.n, IntoRect({0, 1}, mn, mx));
        uint32_t tr = b.Add(c + r + u, fc.n, IntoRect({1, 1}, mn, mx));
        uint32_t br = b.Add(c + r - u, fc.n, IntoRect({1, 0}, mn, mx));
        b.Quad(bl, tl, tr, br);
    }
    return b.Make("Box");
}

std::shared_ptr<Mesh> Plane(float width, float depth, int subdivisions) {
    const int n = std::max(subdivisions, 1);
    Builder b;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            float s = static_cast<float>(i) / n, t = static_cast<float>(j) / n;
            b.Add({(s - 0.5f) * width, 0.0f, (t - 0.5f) * depth}, {0, 1, 0}, {s, t});
        }
    auto at = [n](int i, int j) { return static_cast<uint32_t>(j * (n + 1) + i); };
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) b.Quad(at(i, j), at(i, j + 1), at(i + 1, j + 1), at(i + 1, j));
    return b.Make("Plane");
}

std::shared_ptr<Mesh> Cylinder(float radius, float height, int segments, UvLayout layout) {
    const int n = std::max(segments, 3);
    const float h = height * 0.5f;
    glm::vec2 sideMin{0, 0}, sideMax{1, 1}, topMin{0, 0}, topMax{1, 1}, botMin{0, 0}, botMax{1, 1};
    if (layout == UvLayout::Atlas) {
        sideMin = {kCellMargin, 0.5f + kCellMargin};
        sideMax = {1.0f - kCellMargin, 1.0f - kCellMargin};
        std::tie(topMin, topMax) = GridCell(0, 0, 2, 2);
        std::tie(botMin, botMax) = GridCell(1, 0, 2, 2);
    }
    Builder b;
    // Side: angle grows to the right seen from outside, so x = -sin.
    for (int k = 0; k <= n; ++k) {
        float a = 2.0f * Mathf::PI * k / n;
        glm::vec3 dir{-std::sin(a), 0.0f, std::cos(a)};
        float u = static_cast<float>(k) / n;
        b.Add(dir * radius + glm::vec3(0, -h, 0), dir, IntoRect({u, 0}, sideMin, sideMax));
        b.Add(dir * radius + glm::vec3(0, h, 0), dir, IntoRect({u, 1}, sideMin, sideMax));
    }
    for (int k = 0; k < n; ++k) {
        uint32_t bl = static_cast<uint32_t>(2 * k), tl = bl + 1, br = bl + 2, tr = bl + 3;
        b.Quad(bl, tl, tr, br);
    }
    // Caps: fans around a centre; seen from above +X is right and +Z up, from below -X is right.
    for (int cap = 0; cap < 2; ++cap) {
        bool top = cap == 0;
        glm::vec3 n3{0, top ? 1.0f : -1.0f, 0};
        glm::vec2 mn = top ? topMin : botMin, mx = top ? topMax : botMax;
        uint32_t centre = b.Add({0, top ? h : -h, 0}, n3, IntoRect({0.5f, 0.5f}, mn, mx));
        uint32_t first = static_cast<uint32_t>(b.pos.size());
        for (int k = 0; k < n; ++k) {
            float a = 2.0f * Mathf::PI * k / n;
            float x = std::cos(a), z = std::sin(a);
            glm::vec2 t{(top ? x : -x) * 0.5f + 0.5f, z * 0.5f + 0.5f};
            b.Add({x * radius, top ? h : -h, z * radius}, n3, IntoRect(t, mn, mx));
        }
        for (int k = 0; k < n; ++k) {
            uint32_t a = first + static_cast<uint32_t>(k), c = first + static_cast<uint32_t>((k + 1) % n);
            if (top)
                b.idx.insert(b.idx.end(), {centre, c, a});
            else
                b.idx.insert(b.idx.end(), {centre, a, c});
        }
    }
    return b.Make("Cylinder");
}

std::shared_ptr<Mesh> Sphere(float radius, int segments, int rings) {
    const int n = std::max(segments, 3), r = std::max(rings, 2);
    Builder b;
    for (int j = 0; j <= r; ++j) {
        float lat = -0.5f * Mathf::PI + Mathf::PI * j / r;
        for (int k = 0; k <= n; ++k) {
            float lon = 2.0f * Mathf::PI * k / n;
            glm::vec3 dir{-std::cos(lat) * std::sin(lon), std::sin(lat), std::cos(lat) * std::cos(lon)};
            if (j == 0 || j == r) dir = {0.0f, j == 0 ? -1.0f : 1.0f, 0.0f};
            b.Add(dir * radius, dir, {static_cast<float>(k) / n, static_cast<float>(j) / r});
        }
    }
    auto at = [n](int k, int j) { return static_cast<uint32_t>(j * (n + 1) + k); };
    for (int j = 0; j < r; ++j)
        for (int k = 0; k < n; ++k) {
            uint32_t bl = at(k, j), tl = at(k, j + 1), tr = at(k + 1, j + 1), br = at(k + 1, j);
            if (j != r - 1) b.idx.insert(b.idx.end(), {bl, tl, tr});  // the top row's tl == tr (pole)
            if (j != 0) b.idx.insert(b.idx.end(), {bl, tr, br});      // the bottom row's bl == br
        }
    return b.Make("Sphere");
}

std::shared_ptr<Mesh> Combine(const std::vector<Part>& parts, bool packUvs, std::string name) {
    Builder b;
    const int count = static_cast<int>(parts.size());
    // Metre UVs and vertex colours come through when any part has them; a part without
    // them gets what the renderer would use for it (its own UVs, white and open).
    bool anyUv2 = false, anyColors = false;
    for (const Part& part : parts) {
        if (!part.mesh) continue;
        const size_t n = part.mesh->vertices().size();
        anyUv2 = anyUv2 || (n > 0 && part.mesh->uv2().size() == n);
        anyColors = anyColors || (n > 0 && part.mesh->colors().size() == n);
    }
    for (int p = 0; p < count; ++p) {
        const Part& part = parts[static_cast<size_t>(p)];
        if (!part.mesh) continue;
        const Mesh& m = *part.mesh;
        const glm::mat3 normalMat = glm::transpose(glm::inverse(glm::mat3(part.transform)));
        const bool mirrored = glm::determinant(glm::mat3(part.transform)) < 0.0f;
        auto [cellMin, cellMax] = PackedCell(p, count);
        const uint32_t base = static_cast<uint32_t>(b.pos.size());
        const bool hasN = m.normals().size() == m.vertices().size();
        const bool hasUv = m.uv().size() == m.vertices().size();
        for (size_t i = 0; i < m.vertices().size(); ++i) {
            glm::vec3 pos = glm::vec3(part.transform * glm::vec4(m.vertices()[i], 1.0f));
            glm::vec3 nrm = hasN ? normalMat * m.normals()[i] : glm::vec3(0, 1, 0);
            float len = glm::length(nrm);
            nrm = len > 1e-12f ? nrm / len : glm::vec3(0, 1, 0);
            glm::vec2 t = hasUv ? m.uv()[i] : glm::vec2(0.0f);
            if (anyUv2) b.uv2.push_back(m.uv2().size() == m.vertices().size() ? m.uv2()[i] : t);
            if (anyColors) b.colors.push_back(m.colors().size() == m.vertices().size() ? m.colors()[i] : glm::vec4(1.0f));
            if (packUvs) t = IntoRect(t, cellMin, cellMax);
            b.Add(pos, nrm, t);
        }
        const auto& tri = m.triangles();
        for (size_t i = 0; i + 2 < tri.size(); i += 3) {
            if (mirrored)
                b.idx.insert(b.idx.end(), {base + tri[i], base + tri[i + 2], base + tri[i + 1]});
            else
                b.idx.insert(b.idx.end(), {base + tri[i], base + tri[i + 1], base + tri[i + 2]});
        }
    }
    return b.Make(std::move(name));
}

} // namespace rw::ProceduralMesh
