// Meshes of the props that more than one scene uses: the van.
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

} // namespace content::Props
