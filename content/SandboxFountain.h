// The Sandbox's particle fountain: shoots water drops up from its object and lets
// them fall under gravity, filling the ParticleRenderer on the same object. A
// stand-in to show particle drawing until the engine's particle system exists.
//
// Usage:
//   go->AddComponent<rw::ParticleRenderer>();
//   auto* f = go->AddComponent<content::SandboxFountain>();
//   f->rate = 240; f->speed = 5;
//
// Contract: deterministic for a given `seed` and frame times. A drop is spawned at
// nozzleHeight above the object, lives until it falls below floorHeight (or for
// maxLifetime seconds), and fades out over the last quarter of its life.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/Behaviour.h"

namespace content {

class SandboxFountain : public rw::Behaviour {
public:
    float rate = 260.0f;          // drops per second
    float speed = 6.2f;           // upward launch speed, m/s
    float spread = 0.55f;         // sideways launch speed, m/s
    float gravity = 9.81f;
    float nozzleHeight = 0.35f;
    float floorHeight = 0.3f;
    float maxLifetime = 2.5f;
    float size = 0.07f;
    glm::vec4 color{0.55f, 0.78f, 1.0f, 0.85f};
    uint32_t seed = 12345;

    void Awake() override;
    void Update() override;

private:
    float Next();  // 0..1

    uint32_t m_state = 1;
    float m_carry = 0.0f;
    std::vector<float> m_ages;
};

} // namespace content
