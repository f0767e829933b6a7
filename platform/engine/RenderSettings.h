// Scene-wide lighting values: the ambient light every lit surface receives.
//
// Usage:
//   rw::RenderSettings::SetAmbientLight({0.35f, 0.38f, 0.45f, 1});
//
// Contract: process-wide and main thread only; it outlives scene loads, so a scene
// that wants its own ambient light sets it in its builder.
#pragma once

#include <glm/glm.hpp>

namespace rw::RenderSettings {

glm::vec4 ambientLight();  // default (0.3, 0.3, 0.35, 1)
void SetAmbientLight(const glm::vec4& color);

} // namespace rw::RenderSettings
