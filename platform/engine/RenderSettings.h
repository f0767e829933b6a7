// Scene-wide lighting and environment values: the ambient light every lit surface
// receives, the sky behind everything and the distance fog in front of it.
//
// Usage:
//   rw::RenderSettings::SetAmbientLight({0.35f, 0.38f, 0.45f, 1});
//   rw::RenderSettings::Sky sky;             // a clear summer day
//   sky.enabled = true;
//   sky.cloudCover = 0.35f;
//   rw::RenderSettings::SetSky(sky);
//   rw::RenderSettings::SetFog({.enabled = true, .color = {0.72f, 0.8f, 0.88f}, .start = 40, .end = 220});
//
// Contract: process-wide and main thread only; it outlives scene loads, so a scene
// that wants its own environment sets it in its builder (ResetEnvironment() puts the
// defaults back: no sky, no fog, the default ambient light).
// - Sky: when enabled, cameras that clear to a colour draw the sky instead: a vertical
//   gradient (ground below the horizon, horizon, zenith), the sun's disc and glow in
//   the direction the brightest directional light comes from, and clouds covering
//   about `cloudCover` of it. Reflective materials ("_Reflectivity") reflect the same
//   sky. Colours are 0..1 display values.
// - Fog: linear from `start` to `end` metres from the camera, towards `color` (when
//   the sky is on, use its horizon colour so distant things melt into it).
#pragma once

#include <cstdint>

#include <glm/glm.hpp>

namespace rw::RenderSettings {

glm::vec4 ambientLight();  // default (0.3, 0.3, 0.35, 1)
void SetAmbientLight(const glm::vec4& color);

struct Sky {
    bool enabled = false;
    glm::vec3 zenith{0.24f, 0.47f, 0.82f};
    glm::vec3 horizon{0.70f, 0.82f, 0.93f};
    glm::vec3 ground{0.42f, 0.44f, 0.40f};
    glm::vec3 sunColor{1.0f, 0.95f, 0.82f};
    float sunSize = 1.2f;      // angular radius of the disc, degrees
    float cloudCover = 0.3f;   // 0 clear .. 1 overcast
    uint32_t cloudSeed = 1;
};
Sky sky();
void SetSky(const Sky& sky);

struct Fog {
    bool enabled = false;
    glm::vec3 color{0.70f, 0.82f, 0.93f};
    float start = 40.0f;   // metres from the camera where fog begins
    float end = 250.0f;    // metres where only fog is left
};
Fog fog();
void SetFog(const Fog& fog);

void ResetEnvironment();

} // namespace rw::RenderSettings
