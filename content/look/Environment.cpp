// Daylight presets and the horizon backdrop.
#include "content/look/Environment.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "content/Props.h"
#include "engine/Layers.h"
#include "engine/Light.h"
#include "engine/Material.h"
#include "engine/Mesh.h"
#include "engine/MeshRenderer.h"
#include "engine/RenderSettings.h"
#include "engine/Transform.h"

namespace content::look {

namespace {

// The backdrop material's colour: the vertex tints are relative to it.
const glm::vec3 kBackdropColour{0.6f, 0.62f, 0.64f};

struct Preset {
    rw::RenderSettings::Sky sky;
    float fogStart, fogEnd;
    glm::vec4 ambient;
    glm::vec3 sunEuler;  // pitch (elevation), yaw
    glm::vec4 sunColor;
    float sunIntensity;
    float shadowStrength;
};

Preset PresetOf(Daylight d) {
    Preset p;
    p.sky.enabled = true;
    switch (d) {
        case Daylight::SunnyMorning:
            p.sky.zenith = {0.27f, 0.50f, 0.84f};
            p.sky.horizon = {0.76f, 0.84f, 0.91f};
            p.sky.ground = {0.40f, 0.42f, 0.38f};
            p.sky.sunColor = {1.0f, 0.93f, 0.78f};
            p.sky.cloudCover = 0.25f;
            p.fogStart = 30.0f, p.fogEnd = 240.0f;
            p.ambient = {0.36f, 0.39f, 0.45f, 1.0f};
            p.sunEuler = {38.0f, -40.0f, 0.0f};
            p.sunColor = {1.0f, 0.94f, 0.84f, 1.0f};
            p.sunIntensity = 0.9f;
            p.shadowStrength = 0.85f;
            break;
        case Daylight::BrightNoon:
            p.sky.zenith = {0.20f, 0.44f, 0.86f};
            p.sky.horizon = {0.72f, 0.83f, 0.94f};
            p.sky.ground = {0.42f, 0.44f, 0.40f};
            p.sky.sunColor = {1.0f, 0.98f, 0.92f};
            p.sky.cloudCover = 0.15f;
            p.fogStart = 40.0f, p.fogEnd = 280.0f;
            p.ambient = {0.40f, 0.42f, 0.47f, 1.0f};
            p.sunEuler = {62.0f, -25.0f, 0.0f};
            p.sunColor = {1.0f, 0.98f, 0.94f, 1.0f};
            p.sunIntensity = 0.95f;
            p.shadowStrength = 0.8f;
            break;
        case Daylight::WarmEvening:
            p.sky.zenith = {0.26f, 0.38f, 0.66f};
            p.sky.horizon = {0.94f, 0.76f, 0.58f};
            p.sky.ground = {0.36f, 0.33f, 0.30f};
            p.sky.sunColor = {1.0f, 0.72f, 0.45f};
            p.sky.sunSize = 1.6f;
            p.sky.cloudCover = 0.35f;
            p.fogStart = 25.0f, p.fogEnd = 220.0f;
            p.ambient = {0.36f, 0.33f, 0.36f, 1.0f};
            p.sunEuler = {20.0f, 60.0f, 0.0f};
            p.sunColor = {1.0f, 0.78f, 0.56f, 1.0f};
            p.sunIntensity = 0.85f;
            p.shadowStrength = 0.8f;
            break;
        case Daylight::Overcast:
            p.sky.zenith = {0.56f, 0.60f, 0.66f};
            p.sky.horizon = {0.78f, 0.80f, 0.82f};
            p.sky.ground = {0.40f, 0.41f, 0.40f};
            p.sky.sunColor = {0.92f, 0.92f, 0.9f};
            p.sky.cloudCover = 0.9f;
            p.fogStart = 15.0f, p.fogEnd = 170.0f;
            p.ambient = {0.50f, 0.52f, 0.55f, 1.0f};
            p.sunEuler = {55.0f, -30.0f, 0.0f};
            p.sunColor = {0.92f, 0.93f, 0.95f, 1.0f};
            p.sunIntensity = 0.5f;
            p.shadowStrength = 0.35f;
            break;
    }
    return p;
}

// The backdrop's own random numbers (deterministic by seed, independent of anything else).
struct Rng {
    uint32_t s;
    explicit Rng(uint32_t seed) : s(seed * 747796405u + 2891336453u) {}
    float Next() {
        s = s * 1664525u + 1013904223u;
        uint32_t x = s ^ (s >> 15);
        x *= 2246822519u;
        x ^= x >> 13;
        return static_cast<float>(x & 0xFFFFFFu) / static_cast<float>(0x1000000);
    }
    float Range(float a, float b) { return a + (b - a) * Next(); }
};

// One point of a ring's skyline: the angle round the ring, the height and the colour
// of the strip from the previous point to it.
struct SkyPoint {
    float angle;
    float height;
    glm::vec3 colour;
};

class RingMesh {
public:
    RingMesh(glm::vec3 centre, float groundDrop) : m_centre(centre), m_bottom(-groundDrop) {}

    // A vertical quad from angle a0 to a1 at `radius`, heights h0 and h1 above the ground.
    void Quad(float radius, float a0, float h0, float a1, float h1, glm::vec3 colour) {
        if (std::abs(a1 - a0) * radius < 0.01f || (h0 <= m_bottom && h1 <= m_bottom)) return;
        const glm::vec3 p0 = At(radius, a0, m_bottom), p1 = At(radius, a0, h0), p2 = At(radius, a1, h1),
                        p3 = At(radius, a1, m_bottom);
        // Stored relative to the material's colour (the renderer multiplies them), so
        // the ring still reads as a far, bluish skyline where vertex tints are ignored.
        colour = glm::min(colour / kBackdropColour, glm::vec3(1.0f));
        // Darker at the foot (the fog lifts the top into the sky).
        const glm::vec3 foot = colour * 0.78f;
        const uint32_t first = static_cast<uint32_t>(m_vertices.size());
        for (auto [p, c] : {std::pair{p0, foot}, {p1, colour}, {p2, colour}, {p3, foot}}) {
            m_vertices.push_back(p);
            m_colours.push_back({c, 1.0f});
        }
        Triangle(first, first + 1, first + 2);
        Triangle(first, first + 2, first + 3);
    }
    void Strip(float radius, const std::vector<SkyPoint>& points) {
        for (size_t i = 1; i < points.size(); ++i)
            Quad(radius, points[i - 1].angle, points[i - 1].height, points[i].angle, points[i].height,
                 points[i].colour);
    }
    std::shared_ptr<rw::Mesh> Build(const std::string& name) {
        auto mesh = std::make_shared<rw::Mesh>(name);
        const size_t n = m_vertices.size();
        // Lit from above whatever way a card faces: the ring reads evenly all round.
        std::vector<glm::vec3> normals(n, glm::vec3(0.0f, 1.0f, 0.0f));
        std::vector<glm::vec2> uv(n, glm::vec2(0.5f));
        mesh->SetVertices(std::move(m_vertices));
        mesh->SetNormals(std::move(normals));
        mesh->SetUVs(std::move(uv));
        mesh->SetColors(std::move(m_colours));
        mesh->SetTriangles(std::move(m_triangles));
        return mesh;
    }

private:
    glm::vec3 At(float radius, float angle, float height) const {
        return m_centre + glm::vec3(std::cos(angle) * radius, height, std::sin(angle) * radius);
    }
    // Wound clockwise seen from the centre, where the camera is.
    void Triangle(uint32_t a, uint32_t b, uint32_t c) {
        const glm::vec3 n = glm::cross(m_vertices[b] - m_vertices[a], m_vertices[c] - m_vertices[a]);
        const glm::vec3 mid = (m_vertices[a] + m_vertices[b] + m_vertices[c]) / 3.0f;
        const glm::vec3 toCentre = glm::vec3(m_centre.x, mid.y, m_centre.z) - mid;
        if (glm::dot(n, toCentre) < 0.0f) std::swap(b, c);
        m_triangles.insert(m_triangles.end(), {a, b, c});
    }

    glm::vec3 m_centre;
    float m_bottom;
    std::vector<glm::vec3> m_vertices;
    std::vector<glm::vec4> m_colours;
    std::vector<uint32_t> m_triangles;
};

// Distant colours: muted and drawn a little towards the blue of the air.
glm::vec3 Far(glm::vec3 c, float amount) { return glm::mix(c, glm::vec3(0.55f, 0.64f, 0.74f), amount); }

const glm::vec3 kTree{0.16f, 0.27f, 0.17f};
const glm::vec3 kTreeLight{0.22f, 0.33f, 0.19f};
const glm::vec3 kRoof{0.30f, 0.22f, 0.21f};
const glm::vec3 kSlate{0.24f, 0.25f, 0.29f};
const glm::vec3 kWall{0.58f, 0.52f, 0.46f};
const glm::vec3 kShore{0.30f, 0.36f, 0.30f};

// The near ring: clumps of trees, houses and (harbour) sheds along the skyline, with
// chimneys and masts standing in front of it.
void NearRing(RingMesh& mesh, const Backdrop& b, Rng& rng) {
    const float r = b.radius;
    const float twoPi = 6.2831853f;
    std::vector<SkyPoint> pts;
    const float start = rng.Range(0.0f, twoPi);
    float a = start;
    const float end = start + twoPi;
    float treeShare = b.kind == Skyline::Suburb ? 0.55f : b.kind == Skyline::Town ? 0.3f : 0.35f;
    pts.push_back({a, 1.2f, kTree});
    auto push = [&](float angle, float h, glm::vec3 c) { pts.push_back({std::min(angle, end), h, c}); };
    while (a < end - 0.001f) {
        const float pick = rng.Next();
        if (pick < treeShare) {
            // A clump: a few rounded crowns, each three points.
            const int crowns = 2 + static_cast<int>(rng.Next() * 3.0f);
            const glm::vec3 c = Far(rng.Next() < 0.5f ? kTree : kTreeLight, 0.35f);
            for (int k = 0; k < crowns && a < end; ++k) {
                const float w = rng.Range(4.0f, 7.0f) / r, h = rng.Range(6.0f, 11.0f);
                push(a + w * 0.2f, h * 0.8f, c);
                push(a + w * 0.5f, h, c);
                push(a + w * 0.8f, h * 0.85f, c);
                a += w;
            }
            push(a, 3.0f, c);
        } else if (pick < treeShare + 0.1f) {
            // A gap with a hedge.
            const glm::vec3 c = Far(kTree, 0.4f);
            a += rng.Range(3.0f, 8.0f) / r;
            push(a, rng.Range(1.2f, 2.2f), c);
        } else {
            const bool town = b.kind == Skyline::Town;
            const bool shed = b.kind == Skyline::Harbour && rng.Next() < 0.5f;
            const float w = (shed ? rng.Range(12.0f, 20.0f) : rng.Range(7.0f, 11.0f)) / r;
            const float eave = shed ? rng.Range(5.0f, 7.0f) : town ? rng.Range(6.0f, 10.0f) : rng.Range(4.5f, 5.5f);
            const float ridge = eave + (shed ? 1.5f : rng.Range(2.5f, 3.8f));
            const glm::vec3 roof = Far(shed ? kSlate : (rng.Next() < 0.6f ? kRoof : kSlate), 0.3f);
            const glm::vec3 wall = Far(kWall, 0.45f);
            push(a, eave, wall);  // the wall's edge (a zero-width step adds nothing)
            const bool flat = town && rng.Next() < 0.35f;
            if (flat) {
                push(a + w, eave, wall);
            } else {
                push(a + w * 0.5f, ridge, roof);
                push(a + w, eave, roof);
            }
            if (!shed && rng.Next() < 0.7f) {
                // A chimney on the roof, a little in front of the skyline.
                const float ca = a + w * rng.Range(0.2f, 0.35f), cw = 0.8f / r;
                const float roofAt = flat ? eave : eave + (ridge - eave) * ((ca - a) / (w * 0.5f));
                mesh.Quad(r - 0.3f, ca, roofAt + 1.3f, ca + cw, roofAt + 1.3f, Far(kRoof * 0.8f, 0.3f));
            }
            a += w;
            push(a, rng.Range(1.0f, 2.0f), Far(kTree, 0.4f));
        }
    }
    pts.back().height = pts.front().height;  // close the ring
    mesh.Strip(r, pts);

    if (b.kind == Skyline::Harbour) {
        // Masts of boats moored in front of the sheds.
        const int masts = 10 + static_cast<int>(rng.Next() * 6.0f);
        for (int i = 0; i < masts; ++i) {
            const float ma = rng.Range(0.0f, twoPi), mw = 0.25f / r, h = rng.Range(9.0f, 15.0f);
            mesh.Quad(r - 2.0f, ma, h, ma + mw, h, Far({0.82f, 0.82f, 0.80f}, 0.35f));
            // A low hull at its foot.
            const float hw = rng.Range(5.0f, 8.0f) / r;
            mesh.Quad(r - 2.1f, ma - hw * 0.5f, 1.4f, ma + hw * 0.5f, 1.4f, Far({0.85f, 0.86f, 0.88f}, 0.3f));
        }
    } else if (b.kind == Skyline::Town) {
        // A spire or two over the roofs.
        const int spires = 1 + static_cast<int>(rng.Next() * 2.0f);
        for (int i = 0; i < spires; ++i) {
            const float sa = rng.Range(0.0f, twoPi), sw = 3.0f / r, h = rng.Range(20.0f, 26.0f);
            mesh.Quad(r + 4.0f, sa, 14.0f, sa + sw * 0.5f, h, Far(kSlate, 0.45f));
            mesh.Quad(r + 4.0f, sa + sw * 0.5f, h, sa + sw, 14.0f, Far(kSlate, 0.45f));
        }
    }
}

// The far ring: low hills or a treeline, or for the harbour the far shore over water.
void FarRing(RingMesh& mesh, const Backdrop& b, Rng& rng) {
    const float r = b.radius * 1.45f;
    const int segments = 48;
    const float twoPi = 6.2831853f;
    const float low = b.kind == Skyline::Harbour ? 3.0f : 7.0f, high = b.kind == Skyline::Harbour ? 10.0f : 16.0f;
    const glm::vec3 c = Far(b.kind == Skyline::Harbour ? kShore : kTree, 0.6f);
    std::vector<SkyPoint> pts;
    // Two slow waves and a little noise: rolling, never regular.
    const float p1 = rng.Range(0.0f, twoPi), p2 = rng.Range(0.0f, twoPi);
    for (int i = 0; i <= segments; ++i) {
        const float a = twoPi * static_cast<float>(i) / segments;
        float t = 0.5f + 0.3f * std::sin(a * 3.0f + p1) + 0.2f * std::sin(a * 7.0f + p2);
        if (i < segments) t += rng.Range(-0.08f, 0.08f);
        pts.push_back({a, low + (high - low) * std::clamp(t, 0.0f, 1.0f), c});
    }
    pts.back().height = pts.front().height;
    mesh.Strip(r, pts);
}

} // namespace

rw::GameObject* ApplyEnvironment(Daylight daylight) {
    const Preset p = PresetOf(daylight);
    rw::RenderSettings::SetSky(p.sky);
    rw::RenderSettings::SetFog({.enabled = true, .color = p.sky.horizon, .start = p.fogStart, .end = p.fogEnd});
    rw::RenderSettings::SetAmbientLight(p.ambient);

    rw::Light* sun = Props::Sun();
    sun->transform()->SetEulerAngles(p.sunEuler);
    sun->color = p.sunColor;
    sun->intensity = p.sunIntensity;
    sun->shadows = rw::LightShadows::Soft;
    sun->shadowStrength = p.shadowStrength;
    return sun->gameObject();
}

rw::GameObject* HorizonBackdrop(const Backdrop& backdrop) {
    Backdrop b = backdrop;
    b.radius = std::max(b.radius, 10.0f);
    Rng rng(b.seed);
    RingMesh ring(b.centre, 2.0f);
    FarRing(ring, b, rng);
    NearRing(ring, b, rng);

    rw::GameObject* go = rw::GameObject::Create("Backdrop");
    go->SetLayer(rw::LayerMask::NameToLayer("Default"));
    auto* r = go->AddComponent<rw::MeshRenderer>();
    r->mesh = ring.Build("Backdrop");
    auto m = std::make_shared<rw::Material>("Backdrop");
    m->SetColor(glm::vec4(kBackdropColour, 1.0f));
    m->SetFloat("_Glossiness", 0.0f);
    m->SetFloat("_Specular", 0.0f);
    r->SetSharedMaterial(std::move(m));
    r->castShadows = false;
    r->receiveShadows = false;
    return go;
}

} // namespace content::look
