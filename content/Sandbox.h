// The development scene "Sandbox": everything the platform can show, hear and touch
// in one place. It is registered by name (not one of the game's scenes).
//
// What it holds (object names are stable; tests find them):
//   "Player"       first-person controller (W A S D / stick, look while the pointer is
//                  captured: click the view, Esc lets go); "Main Camera" is its child
//   "Water Jet"    below the camera: a colliding particle jet while the spray button is
//                  held (left mouse while looking, Space, right trigger); it washes
//                  the grime off "Crate Red", "Crate Green" and "Wash Wall"
//   "Sun"          directional light; "Lamp" warm point light (per pixel);
//                  "Blue Lamp" point light computed per vertex
//   "Ground"       lit plane with a checker texture, fenced by invisible walls
//   "Crate ..."    boxes, "Pillar" (cylinder), "Ball" (sphere); all of them collide
//   "Dirty Van"    a composed mesh with a dirt layer and emission: keys 1 (dirt),
//                  2 (glow), 3 (glowing dirt) through SandboxToggles, or "DirtBtn"
//   "Fountain"     a basin humming, and its particle fountain ("Fountain Spray") whose
//                  drops land in it and splash ("Fountain Splash")
//   "Sandbox UI"   the canvas: "TouchField", "JoyStick", "RunBtn", "SprayBtn", the
//                  "Info" label, "DirtBtn", "PanelBtn", the "Pump Bar", and "Panel"
//                  (slides in on Tab: hum volume slider, "GlowBtn", "CloseBtn");
//                  SandboxHud drives it and shows the frame time; a click sounds at
//                  every toggle
#pragma once

#include "engine/SceneManager.h"

namespace content {

void BuildSandbox(rw::Scene scene);

} // namespace content
