// RipplingWater: open water that moves. Its material's "_MainTex" drifts (two slow
// sways over a steady current) and, when `swell` > 0, the vertices of its mesh (a flat
// grid made by MakeGrid) rise and fall in a few long, low waves.
//
// Usage:
//   rw::GameObject* sea = Props::Solid("Water", RipplingWater::MakeGrid(60, 60, 24), waterMat, {20, 0, 0});
//   auto* w = sea->AddComponent<content::RipplingWater>();
//   w->swell = 0.04f;
//
// Contract: the renderer's mesh is the component's own copy once it moves vertices
// (the grid shares nothing); heights stay within +-swell of the rest height, normals
// follow the slopes. The material's offset wraps so it never grows without bound.
// Cheap: a few hundred vertices a frame.
#pragma once

#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/Behaviour.h"
#include "engine/Mesh.h"

namespace content {

class RipplingWater : public rw::Behaviour {
public:
    glm::vec2 current{0.010f, 0.004f};  // texture drift, UV per second
    float sway = 0.006f;                // extra drift to and fro, UV
    float swell = 0.0f;                 // wave height, metres
    float wavelength = 7.0f;            // metres
    float period = 4.5f;                // seconds

    // A flat grid `width` x `depth` metres centred on the origin, `cells` along each
    // side, facing up, its uv one unit per 10 m (a texture tile every 10 m).
    static std::shared_ptr<rw::Mesh> MakeGrid(float width, float depth, int cells);
    // The wave height at a local point and time (what the vertices follow).
    float HeightAt(glm::vec2 p, float time) const;

    void Start() override;
    void Update() override;

private:
    std::vector<glm::vec3> m_rest, m_positions, m_normals;
    std::shared_ptr<rw::Mesh> m_mesh;
};

} // namespace content
