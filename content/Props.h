// What more than one scene uses: plain and grimy materials, solid props, the van's
// meshes and the first-person player.
//
// Usage:
//   renderer->mesh = content::Props::VanBody();   // UVs packed: a dirt mask is unique on it
//
// Contract: each call builds a new mesh, centred on the origin in X and Z with its
// base on y = 0; the van faces +X. Bodies that carry dirt pack their UVs (atlas).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Light.h"
#include "engine/Material.h"
#include "engine/Mesh.h"
#include "kits/fps/FirstPersonController.h"

namespace content::Props {

// A lit material of one colour and gloss (0..1).
std::shared_ptr<rw::Material> Coloured(const std::string& name, glm::vec4 color, float gloss = 0.2f);
// Coloured with a grime layer ("DECAL") whose mask a PaintableTexture on the object
// provides: the grime texture tiles `grimeScale` times with the given seed.
std::shared_ptr<rw::Material> Grimy(const std::string& name, glm::vec4 color, glm::vec4 dirtColor, float gloss,
                                    uint32_t grimeSeed, float grimeScale);
// A mesh renderer object at a world position and yaw (degrees), under `parent`.
rw::GameObject* Solid(const char* name, std::shared_ptr<rw::Mesh> mesh, std::shared_ptr<rw::Material> material,
                      glm::vec3 position, float yaw = 0.0f, rw::Transform* parent = nullptr);

std::shared_ptr<rw::Mesh> VanBody();    // 3 m body and a cabin, about 2.3 m tall
std::shared_ptr<rw::Mesh> VanWheels();  // four wheels under VanBody

// "Player" on the "Player" layer at `feet`, with a FirstPersonController and its
// camera "Main Camera" (tagged "MainCamera") at eye height, looking down by `pitch`.
struct Player {
    rw::GameObject* body = nullptr;
    rw::Camera* camera = nullptr;
    rw::fps::FirstPersonController* controller = nullptr;
};
Player FirstPersonPlayer(glm::vec3 feet, float pitch, glm::vec4 sky, float farClip);

// "Sun": the warm directional light of the outdoor scenes, high in the south-west.
rw::Light* Sun();

} // namespace content::Props
