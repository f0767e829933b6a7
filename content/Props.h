// Meshes of the props that more than one scene uses: the van and a garden wall.
//
// Usage:
//   renderer->mesh = content::Props::VanBody();   // UVs packed: a dirt mask is unique on it
//
// Contract: each call builds a new mesh, centred on the origin in X and Z with its
// base on y = 0; the van faces +X. Bodies that carry dirt pack their UVs (atlas).
#pragma once

#include <memory>

#include "engine/Mesh.h"

namespace content::Props {

std::shared_ptr<rw::Mesh> VanBody();    // 3 m body and a cabin, about 2.3 m tall
std::shared_ptr<rw::Mesh> VanWheels();  // four wheels under VanBody
// A wall of `length` x `height` x `thickness` with a coping strip along its top.
std::shared_ptr<rw::Mesh> GardenWall(float length, float height, float thickness);

} // namespace content::Props
