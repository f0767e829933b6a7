// Scene-wide lighting values.
#include "engine/RenderSettings.h"

namespace rw::RenderSettings {

namespace {
glm::vec4 g_ambient{0.3f, 0.3f, 0.35f, 1.0f};
}

glm::vec4 ambientLight() { return g_ambient; }
void SetAmbientLight(const glm::vec4& color) { g_ambient = color; }

} // namespace rw::RenderSettings
