// Bobbing: a moored boat riding the swell. Its object rises and falls by `heave`
// metres and rolls and pitches by a few tenths of a degree about where it was at
// Start, slowly, so its colliders (made non-static here: they move) stay where the
// water can hit them and anything washed on it stays put on its surface.
//
// Usage:
//   boat->AddComponent<content::Bobbing>()->heave = 0.03f;
//
// Contract: the pose is a pure function of time (deterministic in headless runs);
// offsets stay within +-heave and +-roll/+-pitch degrees of the start pose.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/Behaviour.h"

namespace content {

class Bobbing : public rw::Behaviour {
public:
    float heave = 0.03f;   // metres
    float roll = 0.6f;     // degrees about the boat's length (its local X)
    float pitch = 0.25f;   // degrees about its beam (local Z)
    float period = 4.5f;   // seconds

    void Start() override;
    void Update() override;

private:
    glm::vec3 m_position{0.0f};
    glm::quat m_rotation{1.0f, 0.0f, 0.0f, 0.0f};
    bool m_started = false;
};

} // namespace content
