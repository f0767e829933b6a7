// Ambient occlusion baked per vertex: short cosine-weighted hemisphere rays from each
// vertex against the mesh's own triangles (through a bounding volume hierarchy) and
// a ground plane.
//
// Usage:
//   std::vector<float> open = content::modelling::BakeOcclusion(pos, nrm, tri,
//                                                                {.radius = 0.6f, .rays = 24});
//
// Contract:
// - open[i] is the cosine-weighted share of vertex i's hemisphere (around nrm[i]) whose
//   ray of length `radius` hits nothing: 1 open, 0 fully hidden. A vertex below the
//   ground (when `ground`) is 0.
// - The ray set is fixed (a Hammersley set turned by a hash of the vertex position),
//   so the result is the same on every run and thread count; vertices at one position
//   with one normal are traced once.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

namespace content::modelling {

struct OcclusionSettings {
    float radius = 0.6f;
    int rays = 24;
    bool ground = true;
    float groundY = 0.0f;
};

std::vector<float> BakeOcclusion(const std::vector<glm::vec3>& positions, const std::vector<glm::vec3>& normals,
                                 const std::vector<uint32_t>& triangles, const OcclusionSettings& settings);

// Vertices grouped by position (within `epsilon` metres): group[i] is the smallest
// index at i's position. For welding normals and tracing a position once.
std::vector<uint32_t> PositionGroups(const std::vector<glm::vec3>& positions, float epsilon = 1e-5f);

} // namespace content::modelling
