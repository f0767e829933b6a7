// Scene-wide lighting and environment values.
#include "engine/RenderSettings.h"

namespace rw::RenderSettings {

namespace {
constexpr glm::vec4 kDefaultAmbient{0.3f, 0.3f, 0.35f, 1.0f};
glm::vec4 g_ambient = kDefaultAmbient;
Sky g_sky;
Fog g_fog;
} // namespace

glm::vec4 ambientLight() { return g_ambient; }
void SetAmbientLight(const glm::vec4& color) { g_ambient = color; }

// Returned by value: editing the result changes nothing until it is passed to SetSky.
Sky sky() { return g_sky; }
void SetSky(const Sky& s) { g_sky = s; }

Fog fog() { return g_fog; }
void SetFog(const Fog& f) { g_fog = f; }

void ResetEnvironment() {
    g_ambient = kDefaultAmbient;
    // Assigning {} brings back the member initialisers from the header, which leaves the sky
    // disabled.
    g_sky = {};
    g_fog = {};
}

} // namespace rw::RenderSettings
