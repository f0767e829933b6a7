// Lights and the list of enabled ones.
#include "engine/Light.h"

#include <algorithm>

namespace rw {

namespace {
// Keeps one shared list of the enabled lights, in enabling order: OnEnable appends a light and
// OnDisable erases it.
std::vector<Light*>& List() {
    static std::vector<Light*> list;
    return list;
}
} // namespace

const std::vector<Light*>& Light::Enabled() { return List(); }

void Light::OnEnable() {
    // The search keeps a repeated enable from listing the light twice.
    if (std::find(List().begin(), List().end(), this) == List().end()) List().push_back(this);
}

void Light::OnDisable() { std::erase(List(), this); }

bool Light::PerPixelAt(int qualityLevel) const {
    switch (renderMode) {
    case LightRenderMode::ForcePixel: return true;
    case LightRenderMode::ForceVertex: return false;
    case LightRenderMode::Auto: break;
    }
    return qualityLevel > 0;
}

} // namespace rw
