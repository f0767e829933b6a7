// Shared helpers for the painting kit's tests: test meshes, painted objects built the
// way content builds them (fields set before the components wake), and a brute-force
// sphere test over every texel.
#pragma once

#include <memory>
#include <random>
#include <vector>

#include <glm/glm.hpp>

#include "engine/GameObject.h"
#include "engine/Material.h"
#include "engine/Mesh.h"
#include "engine/MeshRenderer.h"
#include "engine/ProceduralMesh.h"
#include "engine/Runtime.h"
#include "kits/paint/Paintable.h"
#include "kits/paint/PaintableTexture.h"
#include "kits/paint/SurfaceMap.h"

namespace painttest {

// A unit cube with one atlas cell per face: six UV islands, twelve seams.
inline std::shared_ptr<rw::Mesh> AtlasCube() { return rw::ProceduralMesh::Box({1, 1, 1}, rw::ProceduralMesh::UvLayout::Atlas); }

// A 2 x 2 quad in y = 0 whose UVs fill the whole square.
inline std::shared_ptr<rw::Mesh> Quad() { return rw::ProceduralMesh::Plane(2.0f, 2.0f, 1); }

struct Painted {
    rw::GameObject* go = nullptr;
    rw::MeshRenderer* renderer = nullptr;
    rw::paint::Paintable* paintable = nullptr;
    rw::paint::PaintableTexture* texture = nullptr;
    std::shared_ptr<rw::Material> shared;
};

// An object with a renderer, a paintable and a paintable texture of size w x h whose
// starting mask is `fill` everywhere (no grime), woken as a scene build wakes it.
inline Painted MakePainted(rw::Runtime& rt, std::shared_ptr<rw::Mesh> mesh, int w, int h,
                           rw::Color32 fill = {255, 255, 255, 255},
                           rw::paint::Paintable::ActivationMode mode = rw::paint::Paintable::ActivationMode::OnStart) {
    Painted p;
    rt.BeginWakeBatch();
    p.go = rw::GameObject::Create("Washable");
    p.renderer = p.go->AddComponent<rw::MeshRenderer>();
    p.renderer->mesh = std::move(mesh);
    p.shared = std::make_shared<rw::Material>("Paint");
    p.renderer->SetSharedMaterial(p.shared);
    p.paintable = p.go->AddComponent<rw::paint::Paintable>();
    p.paintable->activation = mode;
    p.texture = p.go->AddComponent<rw::paint::PaintableTexture>();
    p.texture->width = w;
    p.texture->height = h;
    p.texture->startingMask = std::make_shared<rw::Texture2D>("start", w, h, fill);
    rt.EndWakeBatch();
    return p;
}

// Every texel whose decoded surface point, through `localToWorld`, is strictly inside
// the sphere; texels within `band` (relative to the radius) of the rim are reported in
// `doubtful` instead, since float rounding may decide them either way.
struct Scan {
    std::vector<uint8_t> inside;    // per texel
    std::vector<uint8_t> doubtful;
    size_t insideCount = 0;
};
inline Scan BruteForce(const rw::paint::SurfaceMap& map, const glm::mat4& localToWorld, glm::vec3 center, float radius,
                       float band = 1e-4f) {
    Scan s;
    const size_t n = static_cast<size_t>(map.width()) * map.height();
    s.inside.assign(n, 0);
    s.doubtful.assign(n, 0);
    for (int y = 0; y < map.height(); ++y) {
        for (int x = 0; x < map.width(); ++x) {
            if (!map.Covered(x, y)) continue;
            const glm::vec3 wp = glm::vec3(localToWorld * glm::vec4(map.Position(x, y), 1.0f));
            const float d = glm::length(wp - center);
            const size_t i = static_cast<size_t>(y) * map.width() + x;
            if (std::abs(d - radius) <= band * radius) {
                s.doubtful[i] = 1;
            } else if (d < radius) {
                s.inside[i] = 1;
                ++s.insideCount;
            }
        }
    }
    return s;
}

} // namespace painttest
