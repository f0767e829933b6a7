// Where a scene sits: its sky, sun, ambient light and fog, and the horizon backdrop
// (trees and roofs far off) so no scene ends in a void.
//
// Usage:
//   content::look::ApplyEnvironment(content::look::Daylight::SunnyMorning);  // sky, fog, ambient, returns the sun
//   content::look::HorizonBackdrop({.centre = {0, 0, 0}, .radius = 90, .kind = Skyline::Suburb});
//
// Contract: ApplyEnvironment sets RenderSettings (sky on, fog towards the horizon
// colour, ambient) and creates the scene's "Sun" directional light (with shadows where
// the quality level has them); call it from a scene builder. HorizonBackdrop adds one
// static, unlit-looking object "Backdrop" (no collider, never washable) on a ring of
// `radius` metres: a few hundred triangles, one material, drawn behind the fog.
#pragma once

#include <glm/glm.hpp>

#include "engine/GameObject.h"

namespace content::look {

enum class Daylight { SunnyMorning, BrightNoon, WarmEvening, Overcast };

rw::GameObject* ApplyEnvironment(Daylight daylight);

enum class Skyline { Suburb, Town, Harbour };

struct Backdrop {
    glm::vec3 centre{0.0f};
    float radius = 90.0f;
    Skyline kind = Skyline::Suburb;
    unsigned seed = 1;
};
rw::GameObject* HorizonBackdrop(const Backdrop& backdrop);

} // namespace content::look
