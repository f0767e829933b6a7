// What more than one scene uses: the van's meshes and the first-person player.
//
// Usage:
//   renderer->mesh = content::Props::VanBody();   // UVs packed: a dirt mask is unique on it
//
// Contract: each call builds a new mesh, centred on the origin in X and Z with its
// base on y = 0; the van faces +X. Bodies that carry dirt pack their UVs (atlas).
#pragma once

#include <memory>

#include <glm/glm.hpp>

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Mesh.h"
#include "kits/fps/FirstPersonController.h"

namespace content::Props {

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

} // namespace content::Props
