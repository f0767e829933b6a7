// The development scene "Sandbox": everything the platform can show, hear and click
// in one place. It is registered by name (not one of the game's scenes).
//
// What it holds (object names are stable; tests find them):
//   "Main Camera"  orbiting camera (SandboxOrbit: arrows / WASD, wheel, right drag)
//   "Sun"          directional light; "Lamp" warm point light (per pixel);
//                  "Blue Lamp" point light computed per vertex
//   "Ground"       lit plane with a checker texture
//   "Crate ..."    boxes, "Pillar" (cylinder), "Ball" (sphere)
//   "Dirty Van"    a composed mesh with a dirt layer and emission: keys 1 (dirt),
//                  2 (glow), 3 (glowing dirt) through SandboxToggles
//   "Fountain"     a basin and a particle fountain (SandboxFountain)
#pragma once

#include "engine/SceneManager.h"

namespace content {

void BuildSandbox(rw::Scene scene);

} // namespace content
