// The career places' sculpt: charts in metres, packed at one density, with a colour
// texture painted in the same layout.
#include "content/CareerProps.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <map>
#include <numeric>

#include "content/Props.h"
#include "content/WasherGuns.h"
#include "engine/BoxCollider.h"
#include "engine/Mathf.h"
#include "engine/MeshCollider.h"
#include "engine/MeshRenderer.h"
#include "engine/ProceduralMesh.h"
#include "engine/Transform.h"
#include "kits/paint/RowWorkers.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

namespace content::CareerProps {

namespace {

constexpr float kGapTexels = 6.0f;  // between charts: more than the mask's dilation on each side

float Hash(int x, int y, uint32_t seed) {
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return static_cast<float>(h & 0xffffffu) / static_cast<float>(0xffffff);
}

// Smooth value noise over metres: one lattice cell every `cell` metres.
float Noise(float x, float y, float cell, uint32_t seed) {
    const float fx = x / cell, fy = y / cell;
    const int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
    auto smooth = [](float t) { return t * t * (3.0f - 2.0f * t); };
    const float tx = smooth(fx - static_cast<float>(x0)), ty = smooth(fy - static_cast<float>(y0));
    const float a = Hash(x0, y0, seed), b = Hash(x0 + 1, y0, seed), c = Hash(x0, y0 + 1, seed),
                d = Hash(x0 + 1, y0 + 1, seed);
    return glm::mix(glm::mix(a, b, tx), glm::mix(c, d, tx), ty);
}

glm::vec3 ToVec(rw::Color32 c) { return glm::vec3(c.r, c.g, c.b) / 255.0f; }

rw::Color32 ToColor(glm::vec3 c) {
    c = glm::clamp(c, 0.0f, 1.0f) * 255.0f + 0.5f;
    return {static_cast<uint8_t>(c.r), static_cast<uint8_t>(c.g), static_cast<uint8_t>(c.b), 255};
}

float Wrap(float v, float period) { return v - period * std::floor(v / period); }

// The colour of a look at (s, t) metres in its chart.
glm::vec3 Shade(const Look& look, float s, float t, uint32_t seed) {
    const glm::vec3 base = ToVec(look.base), alt = ToVec(look.alt);
    const float mottle = 0.95f + 0.1f * Noise(s, t, 0.35f, seed) + 0.03f * (Noise(s, t, 0.05f, seed + 7) - 0.5f);
    const float cell = std::max(look.cell, 0.02f);
    const float joint = std::max(look.joint, 0.002f);
    switch (look.pattern) {
    case Pattern::Plain:
        return base * mottle;
    case Pattern::Slabs: {
        if (Wrap(s, cell) < joint || Wrap(t, cell) < joint) return alt;
        const float tint = 0.92f + 0.14f * Hash(static_cast<int>(std::floor(s / cell)), static_cast<int>(std::floor(t / cell)), seed);
        return base * tint * mottle;
    }
    case Pattern::Bricks: {
        const float length = cell;
        const float course = length / 3.0f, mortar = length / 22.0f;
        const int row = static_cast<int>(std::floor(t / course));
        const float shifted = s + ((row & 1) ? length * 0.5f : 0.0f);
        if (Wrap(t, course) < mortar || Wrap(shifted, length) < mortar) return alt;
        const float tint = 0.85f + 0.25f * Hash(static_cast<int>(std::floor(shifted / length)), row, seed);
        return base * tint * mottle;
    }
    case Pattern::Boards:
    case Pattern::Slats: {
        const float across = look.pattern == Pattern::Boards ? t : s;
        const float along = look.pattern == Pattern::Boards ? s : t;
        if (Wrap(across, cell) < joint) return alt;
        const int board = static_cast<int>(std::floor(across / cell));
        const float tint = 0.9f + 0.15f * Hash(board, 3, seed);
        const float grain = 0.96f + 0.06f * Noise(along * 0.15f, across * 4.0f + board * 1.7f, 0.08f, seed + 3);
        return base * tint * grain;
    }
    case Pattern::Ribs:
        if (Wrap(t, cell) < joint) return alt;
        return base * mottle * (Wrap(t, cell) < joint * 2.5f ? 1.06f : 1.0f);
    case Pattern::Stripes:
        return (static_cast<int>(std::floor(s / cell)) & 1 ? alt : base) * mottle;
    }
    return base;
}

// Ear clipping of a simple polygon in 2D; indices into `p`.
std::vector<uint32_t> Triangulate(const std::vector<glm::vec2>& p) {
    std::vector<uint32_t> out;
    const size_t n = p.size();
    if (n < 3) return out;
    float area = 0.0f;
    for (size_t i = 0; i < n; ++i) {
        const glm::vec2 a = p[i], b = p[(i + 1) % n];
        area += a.x * b.y - b.x * a.y;
    }
    std::vector<uint32_t> ring(n);
    std::iota(ring.begin(), ring.end(), 0u);
    if (area < 0.0f) std::reverse(ring.begin(), ring.end());
    auto cross = [](glm::vec2 o, glm::vec2 a, glm::vec2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); };
    size_t guard = 0;
    while (ring.size() > 3 && guard++ < n * n) {
        bool clipped = false;
        for (size_t i = 0; i < ring.size(); ++i) {
            const uint32_t ia = ring[(i + ring.size() - 1) % ring.size()], ib = ring[i], ic = ring[(i + 1) % ring.size()];
            const glm::vec2 a = p[ia], b = p[ib], c = p[ic];
            if (cross(a, b, c) <= 1e-9f) continue;  // reflex or flat corner
            bool inside = false;
            for (uint32_t j : ring) {
                if (j == ia || j == ib || j == ic) continue;
                if (cross(a, b, p[j]) >= 0.0f && cross(b, c, p[j]) >= 0.0f && cross(c, a, p[j]) >= 0.0f) {
                    inside = true;
                    break;
                }
            }
            if (inside) continue;
            out.insert(out.end(), {ia, ib, ic});
            ring.erase(ring.begin() + static_cast<long>(i));
            clipped = true;
            break;
        }
        if (!clipped) break;  // not simple: what is left stays open
    }
    if (ring.size() == 3) out.insert(out.end(), {ring[0], ring[1], ring[2]});
    return out;
}

} // namespace

Sculpt::Sculpt(std::string name) : m_name(std::move(name)) {}

void Sculpt::AddChart(Chart chart) {
    // Every triangle front-facing along its vertices' normals; slivers dropped.
    std::vector<uint32_t> kept;
    for (size_t i = 0; i + 2 < chart.tri.size(); i += 3) {
        uint32_t a = chart.tri[i], b = chart.tri[i + 1], c = chart.tri[i + 2];
        const glm::vec3 n = glm::cross(chart.pos[b] - chart.pos[a], chart.pos[c] - chart.pos[a]);
        if (glm::length(n) < 1e-8f) continue;
        if (glm::dot(n, chart.nrm[a] + chart.nrm[b] + chart.nrm[c]) < 0.0f) std::swap(b, c);
        kept.insert(kept.end(), {a, b, c});
    }
    if (kept.empty()) return;
    chart.tri = std::move(kept);
    glm::vec2 mn(1e9f), mx(-1e9f);
    for (const glm::vec2& st : chart.st) {
        mn = glm::min(mn, st);
        mx = glm::max(mx, st);
    }
    for (glm::vec2& st : chart.st) st -= mn;
    chart.size = glm::max(mx - mn, glm::vec2(0.01f));
    m_charts.push_back(std::move(chart));
}

void Sculpt::Polygon(const std::vector<glm::vec3>& points, glm::vec3 facing, const Look& look) {
    if (points.size() < 3) return;
    Chart c;
    c.look = look;
    const glm::mat3 rot(transform);
    for (const glm::vec3& p : points) c.pos.push_back(glm::vec3(transform * glm::vec4(p, 1.0f)));
    // Newell's normal, turned towards `facing`.
    glm::vec3 n(0.0f);
    for (size_t i = 0; i < c.pos.size(); ++i) {
        const glm::vec3 a = c.pos[i], b = c.pos[(i + 1) % c.pos.size()];
        n += glm::vec3((a.y - b.y) * (a.z + b.z), (a.z - b.z) * (a.x + b.x), (a.x - b.x) * (a.y + b.y));
    }
    if (glm::length(n) < 1e-9f) return;
    n = glm::normalize(n);
    if (glm::dot(n, rot * facing) < 0.0f) n = -n;
    // s to the right and t up as seen from the front (+Z up on level faces).
    const glm::vec3 sAxis = std::abs(n.y) < 0.9f ? glm::normalize(glm::cross(n, glm::vec3(0, 1, 0)))
                                                 : glm::normalize(glm::vec3(1, 0, 0) - n * n.x);
    const glm::vec3 tAxis = glm::normalize(glm::cross(sAxis, n)) * (std::abs(n.y) < 0.9f ? 1.0f : (n.y > 0 ? 1.0f : -1.0f));
    std::vector<glm::vec2> flat;
    for (const glm::vec3& p : c.pos) {
        flat.push_back({glm::dot(p - c.pos[0], sAxis), glm::dot(p - c.pos[0], tAxis)});
        c.nrm.push_back(n);
    }
    c.st = flat;
    c.tri = Triangulate(flat);
    AddChart(std::move(c));
}

void Sculpt::Box(glm::vec3 center, glm::vec3 size, const Look& look, const std::string& faces) {
    const glm::vec3 h = size * 0.5f;
    auto corner = [&](float x, float y, float z) { return center + glm::vec3(x * h.x, y * h.y, z * h.z); };
    auto has = [&](const char* f) { return faces.find(f) != std::string::npos; };
    if (has("+x")) Polygon({corner(1, -1, -1), corner(1, 1, -1), corner(1, 1, 1), corner(1, -1, 1)}, {1, 0, 0}, look);
    if (has("-x")) Polygon({corner(-1, -1, 1), corner(-1, 1, 1), corner(-1, 1, -1), corner(-1, -1, -1)}, {-1, 0, 0}, look);
    if (has("+y")) Polygon({corner(-1, 1, -1), corner(-1, 1, 1), corner(1, 1, 1), corner(1, 1, -1)}, {0, 1, 0}, look);
    if (has("-y")) Polygon({corner(-1, -1, 1), corner(-1, -1, -1), corner(1, -1, -1), corner(1, -1, 1)}, {0, -1, 0}, look);
    if (has("+z")) Polygon({corner(1, -1, 1), corner(1, 1, 1), corner(-1, 1, 1), corner(-1, -1, 1)}, {0, 0, 1}, look);
    if (has("-z")) Polygon({corner(-1, -1, -1), corner(-1, 1, -1), corner(1, 1, -1), corner(1, -1, -1)}, {0, 0, -1}, look);
}

void Sculpt::Extrude(const std::vector<glm::vec2>& profile, float z0, float z1, const Look& side, const Look& cap,
                     bool caps, const std::vector<Look>& sideLooks) {
    const size_t n = profile.size();
    if (n < 3) return;
    float area = 0.0f;
    for (size_t i = 0; i < n; ++i) {
        const glm::vec2 a = profile[i], b = profile[(i + 1) % n];
        area += a.x * b.y - b.x * a.y;
    }
    const float turn = area >= 0.0f ? 1.0f : -1.0f;  // outward of edge (dx, dy) is turn * (dy, -dx)
    for (size_t i = 0; i < n; ++i) {
        const glm::vec2 a = profile[i], b = profile[(i + 1) % n];
        const glm::vec2 d = b - a;
        if (glm::length(d) < 1e-5f) continue;
        const glm::vec3 out = turn * glm::vec3(d.y, -d.x, 0.0f);
        const Look& look = i < sideLooks.size() ? sideLooks[i] : side;
        if (!look.skip) Polygon({{a, z0}, {b, z0}, {b, z1}, {a, z1}}, out, look);
    }
    if (!caps) return;
    std::vector<glm::vec3> front, back;
    for (const glm::vec2& p : profile) {
        front.push_back({p, z0});
        back.push_back({p, z1});
    }
    Polygon(front, {0, 0, z0 < z1 ? -1.0f : 1.0f}, cap);
    Polygon(back, {0, 0, z0 < z1 ? 1.0f : -1.0f}, cap);
}

void Sculpt::Lathe(const std::vector<glm::vec2>& profile, int segments, glm::vec3 base, const Look& look) {
    const int n = std::max(segments, 3);
    const glm::mat3 rot(transform);
    for (size_t j = 0; j + 1 < profile.size(); ++j) {
        const glm::vec2 p0 = profile[j], p1 = profile[j + 1];
        const glm::vec2 d = p1 - p0;
        const float slant = glm::length(d);
        if (slant < 1e-5f) continue;
        const glm::vec2 nrm2 = glm::normalize(glm::vec2(d.y, -d.x));  // (radial, up)
        const float width = 2.0f * rw::Mathf::PI * std::max(p0.x, p1.x);
        Chart c;
        c.look = look;
        for (int k = 0; k <= n; ++k) {
            const float a = 2.0f * rw::Mathf::PI * static_cast<float>(k) / static_cast<float>(n);
            const glm::vec3 dir{-std::sin(a), 0.0f, std::cos(a)};
            const float s = width * static_cast<float>(k) / static_cast<float>(n);
            for (int e = 0; e < 2; ++e) {
                const glm::vec2 p = e == 0 ? p0 : p1;
                c.pos.push_back(glm::vec3(transform * glm::vec4(base + dir * p.x + glm::vec3(0, p.y, 0), 1.0f)));
                c.nrm.push_back(glm::normalize(rot * (dir * nrm2.x + glm::vec3(0, nrm2.y, 0))));
                c.st.push_back({s, e == 0 ? 0.0f : slant});
            }
        }
        for (int k = 0; k < n; ++k) {
            const uint32_t bl = static_cast<uint32_t>(2 * k), tl = bl + 1, br = bl + 2, tr = bl + 3;
            c.tri.insert(c.tri.end(), {bl, tl, tr, bl, tr, br});
        }
        AddChart(std::move(c));
    }
}

int Sculpt::triangleCount() const {
    size_t t = 0;
    for (const Chart& c : m_charts) t += c.tri.size() / 3;
    return static_cast<int>(t);
}

namespace {

// Byte-wise FNV-1a over everything a build depends on: the same sculpt built again
// (the next task of a place reloads its scene) gets the same mesh and texture back.
struct BuildKey {
    uint64_t h = 1469598103934665603ull;
    template <class T>
    void Add(const T& v) {
        const auto* p = reinterpret_cast<const unsigned char*>(&v);
        for (size_t i = 0; i < sizeof(T); ++i) h = (h ^ p[i]) * 1099511628211ull;
    }
    template <class T>
    void AddAll(const std::vector<T>& v) {
        Add(v.size());
        for (const T& x : v) Add(x);
    }
};

// Built sculpts by key, bounded by their textures' bytes; the oldest go first.
struct BuildCache {
    static constexpr size_t kMaxBytes = size_t{96} << 20;
    std::map<uint64_t, Sculpted> byKey;
    std::deque<uint64_t> order;
    size_t bytes = 0;
    static size_t SizeOf(const Sculpted& s) { return static_cast<size_t>(s.maskWidth) * s.maskHeight * 4; }
    void Put(uint64_t key, const Sculpted& s) {
        byKey[key] = s;
        order.push_back(key);
        bytes += SizeOf(s);
        while (bytes > kMaxBytes && !order.empty()) {
            auto it = byKey.find(order.front());
            order.pop_front();
            if (it == byKey.end()) continue;
            bytes -= SizeOf(it->second);
            byKey.erase(it);
        }
    }
};

BuildCache& Cache() {
    static BuildCache cache;
    return cache;
}

} // namespace

Sculpted Sculpt::Build(float texelsPerMetre, int maxSize) const {
    BuildKey key;
    for (char c : m_name) key.Add(c);
    key.Add(texelsPerMetre);
    key.Add(maxSize);
    key.Add(m_charts.size());
    for (const Chart& c : m_charts) {
        key.AddAll(c.pos);
        key.AddAll(c.nrm);
        key.AddAll(c.st);
        key.AddAll(c.tri);
        key.Add(c.size);
        key.Add(c.look.base);
        key.Add(c.look.alt);
        key.Add(c.look.pattern);
        key.Add(c.look.cell);
        key.Add(c.look.joint);
        key.Add(c.look.skip);
    }
    if (auto it = Cache().byKey.find(key.h); it != Cache().byKey.end()) return it->second;
    Sculpted out = BuildUncached(texelsPerMetre, maxSize);
    Cache().Put(key.h, out);
    return out;
}

Sculpted Sculpt::BuildUncached(float texelsPerMetre, int maxSize) const {
    Sculpted out;
    maxSize = std::max(64, maxSize / 64 * 64);
    float density = std::max(texelsPerMetre, 1.0f);
    std::vector<Chart> charts = m_charts;
    // Shelf packing, tallest first, into a strip: of the widths tried, the one whose
    // layout is the smallest square (a long surface in pieces packs round, not long).
    auto packInto = [&](float gap, float stripWidth, glm::vec2& extent) {
        std::vector<size_t> order(charts.size());
        std::iota(order.begin(), order.end(), size_t{0});
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return charts[a].size.y > charts[b].size.y; });
        float x = gap, y = gap, shelf = 0.0f, right = 0.0f;
        for (size_t i : order) {
            Chart& c = charts[i];
            if (x + c.size.x + gap > stripWidth && x > gap) {
                x = gap;
                y += shelf + gap;
                shelf = 0.0f;
            }
            c.at = {x, y};
            x += c.size.x + gap;
            right = std::max(right, x);
            shelf = std::max(shelf, c.size.y);
        }
        extent = {right, y + shelf + gap};
    };
    auto pack = [&](float gap, glm::vec2& extent) {
        float area = 0.0f, widest = 0.0f;
        for (const Chart& c : charts) {
            area += (c.size.x + gap) * (c.size.y + gap);
            widest = std::max(widest, c.size.x + 2.0f * gap);
        }
        float best = widest, bestSide = 1e30f;
        const float from = std::max(widest, std::sqrt(area) * 0.9f);
        for (int k = 0; k < 24; ++k) {
            const float w = from * (1.0f + 0.05f * static_cast<float>(k));
            glm::vec2 e;
            packInto(gap, w, e);
            const float side = std::max(e.x, e.y) + 1e-3f * (e.x + e.y);
            if (side < bestSide) {
                bestSide = side;
                best = w;
            }
        }
        packInto(gap, best, extent);
    };
    glm::vec2 extent(1.0f);
    pack(kGapTexels / density, extent);
    if (std::max(extent.x, extent.y) * density > static_cast<float>(maxSize)) {
        density = static_cast<float>(maxSize) / std::max(extent.x, extent.y);
        pack(kGapTexels / density, extent);  // the gap keeps its texels at the lower density
        density = std::min(density, static_cast<float>(maxSize) / std::max(extent.x, extent.y));
    }
    auto up64 = [&](float v) { return std::clamp(static_cast<int>(std::ceil(v / 64.0f)) * 64, 64, maxSize); };
    out.maskWidth = up64(extent.x * density);
    out.maskHeight = up64(extent.y * density);
    out.sizeMetres = {static_cast<float>(out.maskWidth) / density, static_cast<float>(out.maskHeight) / density};
    out.decalScale = glm::max(glm::round(out.sizeMetres / 1.2f), glm::vec2(1.0f));

    std::vector<glm::vec3> pos, nrm;
    std::vector<glm::vec2> uv;
    std::vector<uint32_t> idx;
    for (const Chart& c : charts) {
        const uint32_t first = static_cast<uint32_t>(pos.size());
        pos.insert(pos.end(), c.pos.begin(), c.pos.end());
        nrm.insert(nrm.end(), c.nrm.begin(), c.nrm.end());
        for (const glm::vec2& st : c.st) uv.push_back((c.at + st) / out.sizeMetres);
        for (uint32_t i : c.tri) idx.push_back(first + i);
    }
    out.mesh = std::make_shared<rw::Mesh>(m_name);
    out.mesh->SetVertices(std::move(pos));
    out.mesh->SetNormals(std::move(nrm));
    out.mesh->SetUVs(std::move(uv));
    out.mesh->SetTriangles(std::move(idx));

    // The colour texture: each chart painted over its rectangle and half its gap.
    out.albedo = std::make_shared<rw::Texture2D>(m_name + " Colour", out.maskWidth, out.maskHeight,
                                                 charts.empty() ? rw::Color32{200, 200, 200, 255} : charts[0].look.base);
    std::vector<rw::Color32>& px = out.albedo->MutablePixels();
    const float bleed = 0.5f * kGapTexels / density;
    for (size_t ci = 0; ci < charts.size(); ++ci) {
        const Chart& c = charts[ci];
        const int x0 = std::max(0, static_cast<int>(std::floor((c.at.x - bleed) * density)));
        const int y0 = std::max(0, static_cast<int>(std::floor((c.at.y - bleed) * density)));
        const int x1 = std::min(out.maskWidth, static_cast<int>(std::ceil((c.at.x + c.size.x + bleed) * density)));
        const int y1 = std::min(out.maskHeight, static_cast<int>(std::ceil((c.at.y + c.size.y + bleed) * density)));
        const uint32_t seed = static_cast<uint32_t>(ci * 31 + 5);
        if (y1 <= y0 || x1 <= x0) continue;
        // Rows of one chart on the load-time workers; charts stay in order, so where
        // two bleeds meet the later chart still wins, as in a serial pass.
        rw::paint::RowWorkers::Run(y1 - y0, [&](int rowBegin, int rowEnd, int) {
            for (int y = y0 + rowBegin; y < y0 + rowEnd; ++y)
                for (int x = x0; x < x1; ++x) {
                    const float s = std::clamp((static_cast<float>(x) + 0.5f) / density - c.at.x, 0.0f, c.size.x);
                    const float t = std::clamp((static_cast<float>(y) + 0.5f) / density - c.at.y, 0.0f, c.size.y);
                    px[static_cast<size_t>(y) * out.maskWidth + x] = ToColor(Shade(c.look, s, t, seed));
                }
        });
    }
    out.albedo->MarkDirty({0, 0, out.maskWidth, out.maskHeight});
    out.albedo->Apply();
    return out;
}

rw::GameObject* ScenerySolid(const char* name, const Sculpted& s, float gloss, glm::vec3 position, float yaw,
                             const char* surface, rw::Transform* parent) {
    auto material = Props::Coloured(std::string(name), {1, 1, 1, 1}, gloss);
    material->SetMainTexture(s.albedo);
    rw::GameObject* go = Props::Solid(name, s.mesh, material, position, yaw, parent);
    if (parent) {
        go->transform()->SetLocalPosition(position);
        go->transform()->SetLocalEulerAngles({0.0f, yaw, 0.0f});
    }
    if (surface) {
        auto* collider = go->AddComponent<rw::MeshCollider>();
        collider->SetSharedMesh(s.mesh);
        collider->SetStatic(true);
        collider->sharedMaterial = WasherSurface(surface);
    }
    return go;
}

rw::GameObject* WashableSolid(const char* name, const Sculpted& s, glm::vec4 dirt, float gloss, uint32_t seed,
                              glm::vec3 position, float yaw) {
    auto material = Props::Grimy(std::string(name) + " Paint", {1, 1, 1, 1}, dirt, gloss, seed, 1.0f);
    material->SetMainTexture(s.albedo);
    material->SetTextureScale("_DecalTex", s.decalScale);
    material->SetColor("_EmissionColor", {0.0f, 0.0f, 0.0f, 1.0f});  // the shine glows up from black
    return Props::Solid(name, s.mesh, material, position, yaw);
}

rw::GameObject* GroundPlane(const char* name, glm::vec2 size, const Look& look, glm::vec3 position, const char* surface) {
    // One tile of the pattern (a whole number of its cells, about 4 m) repeated over
    // the plane: the ground stays sharp underfoot at a small texture's cost.
    const float cell = std::max(look.cell, 0.05f);
    const float tile = cell * std::max(1.0f, std::round(4.0f / cell));
    constexpr int kTexels = 256;
    auto texture = std::make_shared<rw::Texture2D>(std::string(name) + " Tile", kTexels, kTexels);
    std::vector<rw::Color32>& px = texture->MutablePixels();
    for (int y = 0; y < kTexels; ++y)
        for (int x = 0; x < kTexels; ++x)
            px[static_cast<size_t>(y) * kTexels + x] =
                ToColor(Shade(look, (x + 0.5f) * tile / kTexels, (y + 0.5f) * tile / kTexels, 17));
    texture->MarkDirty({0, 0, kTexels, kTexels});
    texture->Apply();
    auto material = Props::Coloured(std::string(name), {1, 1, 1, 1}, 0.08f);
    material->SetMainTexture(texture);
    material->SetMainTextureScale(size / tile);
    rw::GameObject* go = Props::Solid(name, rw::ProceduralMesh::Plane(size.x, size.y, 4), material, position);
    BoxCollide(go, {0.0f, -0.1f, 0.0f}, {size.x, 0.2f, size.y}, surface);
    return go;
}

void BoxCollide(rw::GameObject* go, glm::vec3 center, glm::vec3 size, const char* surface) {
    auto* box = go->AddComponent<rw::BoxCollider>();
    box->SetSize(size);
    box->SetCenter(center);
    box->SetStatic(true);
    box->sharedMaterial = WasherSurface(surface);
}

// ---- the panel van -----------------------------------------------------------------

namespace {

// Side profile of the van (x along its length, y up), round it anticlockwise.
const std::vector<glm::vec2>& VanProfile() {
    static const std::vector<glm::vec2> p = {{-2.3f, 0.3f}, {2.22f, 0.3f}, {2.3f, 0.5f},  {2.3f, 1.0f},
                                             {1.85f, 1.16f}, {1.28f, 1.96f}, {1.1f, 2.08f}, {-2.3f, 2.08f}};
    return p;
}
constexpr float kVanHalfWidth = 0.95f;
constexpr float kWheelX = 1.45f, kWheelRadius = 0.34f;

} // namespace

Sculpted VanShell(rw::Color32 paint, rw::Color32 stripe) {
    const Look body{.base = paint};
    const Look glass{.base = {38, 52, 66, 255}};
    const Look dark{.base = {45, 45, 48, 255}};
    const Look stripeLook{.base = stripe};
    std::vector<Look> sides(VanProfile().size(), body);
    sides[0].skip = true;   // underside
    sides[4] = glass;       // windscreen
    sides[6].skip = true;   // the roof is scenery: nobody reaches it
    Sculpt s("Van Shell");
    s.Extrude(VanProfile(), -kVanHalfWidth, kVanHalfWidth, body, body, true, sides);
    // Overlays a few millimetres proud of the body: cab windows, a stripe, lights,
    // the grille, the rear doors' windows and the wheel arches.
    for (float side : {-1.0f, 1.0f}) {
        const float z = side * (kVanHalfWidth + 0.004f);
        const glm::vec3 f{0, 0, side};
        s.Polygon({{1.12f, 1.22f, z}, {1.12f, 1.9f, z}, {1.24f, 1.9f, z}, {1.76f, 1.22f, z}}, f, glass);
        s.Polygon({{0.15f, 1.22f, z}, {0.15f, 1.9f, z}, {1.0f, 1.9f, z}, {1.0f, 1.22f, z}}, f, glass);
        s.Polygon({{-2.25f, 0.95f, z}, {-2.25f, 1.15f, z}, {1.9f, 1.15f, z}, {1.9f, 0.95f, z}}, f, stripeLook);
        for (float wx : {-kWheelX, kWheelX}) {
            std::vector<glm::vec3> arch;
            for (int k = 0; k <= 10; ++k) {
                const float a = rw::Mathf::PI * static_cast<float>(k) / 10.0f;
                arch.push_back({wx + 0.43f * std::cos(a), 0.3f + 0.43f * std::sin(a), z});
            }
            s.Polygon(arch, f, dark);
        }
    }
    const float xf = 2.304f, xb = -2.304f;
    s.Polygon({{xf, 0.62f, -0.55f}, {xf, 0.88f, -0.55f}, {xf, 0.88f, 0.55f}, {xf, 0.62f, 0.55f}}, {1, 0, 0}, dark);
    for (float z : {-0.8f, 0.62f}) {
        const Look lamp{.base = {235, 232, 210, 255}};
        s.Polygon({{xf, 0.7f, z}, {xf, 0.88f, z}, {xf, 0.88f, z + 0.18f}, {xf, 0.7f, z + 0.18f}}, {1, 0, 0}, lamp);
        const Look rear{.base = {170, 30, 28, 255}};
        s.Polygon({{xb, 0.6f, z}, {xb, 1.0f, z}, {xb, 1.0f, z + 0.18f}, {xb, 0.6f, z + 0.18f}}, {-1, 0, 0}, rear);
    }
    s.Polygon({{xb, 1.35f, -0.8f}, {xb, 1.85f, -0.8f}, {xb, 1.85f, -0.06f}, {xb, 1.35f, -0.06f}}, {-1, 0, 0}, glass);
    s.Polygon({{xb, 1.35f, 0.06f}, {xb, 1.85f, 0.06f}, {xb, 1.85f, 0.8f}, {xb, 1.35f, 0.8f}}, {-1, 0, 0}, glass);
    s.Polygon({{xb, 0.4f, -0.01f}, {xb, 2.0f, -0.01f}, {xb, 2.0f, 0.01f}, {xb, 0.4f, 0.01f}}, {-1, 0, 0}, dark);
    return s.Build(kWashDensity);
}

void VanFittings(rw::GameObject* van, rw::Color32 paint) {
    rw::Transform* parent = van->transform();
    Sculpt roof("Van Roof");
    const Look top{.base = paint};
    roof.Box({-0.6f, 2.095f, 0.0f}, {3.4f, 0.03f, 2.0f * kVanHalfWidth - 0.01f}, top, "+y+x-x+z-z");
    ScenerySolid("Van Roof", roof.Build(kSceneryDensity), 0.5f, {}, 0.0f, nullptr, parent);
    Sculpt fit("Van Wheels");
    const Look tyre{.base = {28, 28, 30, 255}};
    const Look hub{.base = {175, 178, 182, 255}};
    const Look bumper{.base = {52, 52, 56, 255}};
    for (float wx : {-kWheelX, kWheelX})
        for (float side : {-1.0f, 1.0f}) {
            fit.transform = glm::translate(glm::mat4(1.0f), {wx, kWheelRadius, side * 0.83f}) *
                            glm::mat4_cast(rw::Quat::Euler(90.0f, 0.0f, 0.0f));
            fit.Lathe({{0.0f, -0.12f}, {kWheelRadius, -0.12f}, {kWheelRadius, 0.12f}, {0.0f, 0.12f}}, 20, {}, tyre);
            const float out = side > 0 ? 0.125f : -0.135f;
            fit.Lathe({{0.0f, out}, {0.2f, out}, {0.2f, out + 0.01f}, {0.0f, out + 0.01f}}, 16, {}, hub);
        }
    fit.transform = glm::mat4(1.0f);
    fit.Box({2.33f, 0.42f, 0.0f}, {0.12f, 0.2f, 2.0f * kVanHalfWidth}, bumper);
    fit.Box({-2.33f, 0.42f, 0.0f}, {0.12f, 0.2f, 2.0f * kVanHalfWidth}, bumper);
    fit.Box({1.55f, 1.5f, kVanHalfWidth + 0.12f}, {0.12f, 0.1f, 0.16f}, bumper);   // mirrors
    fit.Box({1.55f, 1.5f, -kVanHalfWidth - 0.12f}, {0.12f, 0.1f, 0.16f}, bumper);
    ScenerySolid("Van Wheels", fit.Build(kSceneryDensity), 0.15f, {}, 0.0f, nullptr, parent);
}

} // namespace content::CareerProps

namespace content::CareerProps {

rw::GameObject* Block(const char* name, glm::vec3 center, glm::vec3 size, const Look& look, const char* surface) {
    Sculpt s(name);
    s.Box({}, size, look, "+x-x+y+z-z");
    const float density = std::min(kSceneryDensity, 1000.0f / std::max({size.x, size.y, size.z, 1.0f}) / 2.5f);
    rw::GameObject* go = ScenerySolid(name, s.Build(density), 0.1f, center, 0.0f, nullptr);
    BoxCollide(go, {}, size, surface);
    return go;
}

rw::GameObject* HouseFront(const char* name, glm::vec3 front, float yaw, glm::vec3 size, rw::Color32 brick,
                           HouseFloor floor) {
    Sculpt s(name);
    const float width = size.x, depth = size.z, height = size.y;
    const Look wall{.base = brick, .alt = kMortarColour, .pattern = Pattern::Bricks, .cell = 0.45f};
    const Look glass{.base = {52, 66, 80, 255}};
    const Look frame{.base = {236, 236, 232, 255}};
    const Look roof{.base = {86, 72, 70, 255}, .alt = {70, 58, 56, 255}, .pattern = Pattern::Ribs, .cell = 0.22f, .joint = 0.03f};
    s.Box({0, height * 0.5f, depth * 0.5f}, {width, height, depth}, wall, "+x-x-z+z");
    // A pitched roof over it, ridge along X.
    const float rise = 2.2f;
    s.transform = glm::translate(glm::mat4(1.0f), {0, 0, depth * 0.5f}) * glm::mat4_cast(rw::Quat::Euler(0, 90, 0));
    s.Extrude({{-depth * 0.5f - 0.3f, height}, {depth * 0.5f + 0.3f, height}, {0.0f, height + rise}}, -width * 0.5f - 0.2f,
              width * 0.5f + 0.2f, roof, Look{.base = brick, .alt = kMortarColour, .pattern = Pattern::Bricks, .cell = 0.45f});
    s.transform = glm::mat4(1.0f);
    auto window = [&](float cx, float cy, float w, float h) {
        s.Box({cx, cy, -0.03f}, {w + 0.12f, h + 0.12f, 0.06f}, frame, "-z+y-y+x-x");
        s.Polygon({{cx - w * 0.5f, cy - h * 0.5f, -0.065f}, {cx - w * 0.5f, cy + h * 0.5f, -0.065f},
                   {cx + w * 0.5f, cy + h * 0.5f, -0.065f}, {cx + w * 0.5f, cy - h * 0.5f, -0.065f}},
                  {0, 0, -1}, glass);
    };
    const float upper = height - 1.3f;
    for (float wx = -width * 0.5f + 1.6f; wx < width * 0.5f - 1.0f; wx += 2.8f) window(wx, upper, 1.2f, 1.1f);
    if (floor == HouseFloor::Garage) {
        window(1.2f, 1.5f, 1.6f, 1.2f);
        s.Box({3.6f, 1.05f, -0.04f}, {1.0f, 2.1f, 0.08f}, Look{.base = {40, 70, 110, 255}}, "-z+x-x+y");  // front door
    } else if (floor == HouseFloor::Windows) {
        window(-1.4f, 1.5f, 1.6f, 1.2f);
        window(1.4f, 1.5f, 1.6f, 1.2f);
        s.Box({0.0f, 1.05f, -0.04f}, {1.0f, 2.1f, 0.08f}, Look{.base = {120, 40, 40, 255}}, "-z+x-x+y");
    }
    rw::GameObject* go = ScenerySolid(name, s.Build(kSceneryDensity), 0.1f, front, yaw, nullptr);
    BoxCollide(go, {0, height * 0.5f, depth * 0.5f}, {width, height, depth}, "Concrete");
    return go;
}

} // namespace content::CareerProps
