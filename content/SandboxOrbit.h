// The Sandbox camera: orbits a point. Left/right arrows or A/D turn, up/down arrows or
// W/S tilt, the wheel zooms, dragging with the right mouse button turns and tilts.
//
// Usage:
//   auto* orbit = camera->AddComponent<content::SandboxOrbit>();
//   orbit->target = {0, 1, 2}; orbit->distance = 9;
//
// Contract: pitch stays within [minPitch, maxPitch] degrees, distance within
// [minDistance, maxDistance]; the pose is applied in LateUpdate (after every update),
// and on Start so the first frame already shows the orbit pose.
#pragma once

#include <glm/glm.hpp>

#include "engine/Behaviour.h"

namespace content {

class SandboxOrbit : public rw::Behaviour {
public:
    glm::vec3 target{0.0f, 1.0f, 0.0f};
    float distance = 9.0f;
    float yaw = 0.0f;     // degrees; 0 looks along +Z
    float pitch = 18.0f;  // degrees; positive looks down
    float turnSpeed = 70.0f;
    float minPitch = 2.0f, maxPitch = 80.0f;
    float minDistance = 3.0f, maxDistance = 25.0f;

    void Start() override;
    void LateUpdate() override;

private:
    void Apply();
};

} // namespace content
