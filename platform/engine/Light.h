// Lights: directional (sun-like, along the transform's forward) and point (at the
// transform's position, reaching `range`).
//
// Usage:
//   auto* sun = go->AddComponent<rw::Light>();
//   sun->type = rw::LightType::Directional;
//   go->transform()->SetEulerAngles({50, 30, 0});       // shines down and along +Z
//   auto* lamp = other->AddComponent<rw::Light>();
//   lamp->type = rw::LightType::Point; lamp->range = 6; lamp->intensity = 2;
//   lamp->renderMode = rw::LightRenderMode::ForceVertex;  // cheap, per vertex
//
// Contract:
// - A light lights while enabled and active; its contribution is color x intensity,
//   Lambert diffuse (plus a highlight when lit per pixel). A point light fades
//   smoothly to nothing at `range`.
// - renderMode: ForcePixel lights per pixel; ForceVertex computes the light at the
//   vertices and interpolates (coarse on large triangles, by design); Auto lights per
//   pixel, except at quality level 0 where it falls back to per vertex.
// - Each object receives every enabled directional light (up to 2, brightest first) and
//   the 4 point lights that reach its bounds most strongly.
// - cullingMask selects the layers it lights.
// - shadows: at the quality levels that draw shadows (see QualitySettings.h) the
//   brightest enabled directional light with shadows other than None casts them from
//   every MeshRenderer with castShadows onto those with receiveShadows, within
//   QualitySettings::shadowDistance() of the camera, where it is lit per pixel. Soft
//   filters the edge more widely at the top level. shadowStrength 0..1 is how much of
//   the light a shadow takes away. Point lights cast none.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/Behaviour.h"

namespace rw {

enum class LightType { Directional, Point };
enum class LightRenderMode { Auto, ForcePixel, ForceVertex };
enum class LightShadows { None, Hard, Soft };

class Light final : public Behaviour {
public:
    LightType type = LightType::Directional;
    glm::vec4 color{1.0f, 1.0f, 1.0f, 1.0f};
    float intensity = 1.0f;
    float range = 10.0f;
    LightRenderMode renderMode = LightRenderMode::Auto;
    uint32_t cullingMask = 0xFFFFFFFFu;
    LightShadows shadows = LightShadows::Soft;
    float shadowStrength = 1.0f;

    // True when this light is computed per pixel at the given quality level.
    bool PerPixelAt(int qualityLevel) const;

    void OnEnable() override;
    void OnDisable() override;

    // Enabled lights in the order they were enabled.
    static const std::vector<Light*>& Enabled();
};

} // namespace rw
