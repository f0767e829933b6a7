// Draws a set of particles that a particle system (or any component) fills each frame.
//
// Usage:
//   auto* pr = go->AddComponent<rw::ParticleRenderer>();
//   pr->mode = rw::ParticleRenderMode::Stretched;  pr->lengthScale = 0.05f;
//   pr->blend = rw::ParticleBlend::Additive;
//   pr->particles.push_back({position, velocity, 0.1f, {0.7f, 0.8f, 1, 0.6f}});
//
// Contract:
// - Positions and velocities are in world space (the renderer's transform is not
//   applied); size is the particle's width in world units; colour is straight alpha.
// - Billboard: a square facing the camera. Stretched: a streak along the velocity as
//   seen on screen, size wide and size + |velocity| x lengthScale long, its head at the
//   particle's position; a particle that does not move draws as a billboard.
// - Ribbon: consecutive particles with the same `strip` are the points of one strip
//   facing the camera (water streams): size wide at each point, colour blended between
//   points, velocity unused; u runs across the strip (the texture's middle row, so the
//   default dot gives a soft edge and a bright core). A strip of one point draws nothing.
//   Drawn in the order given.
// - Additive blending adds colour x alpha; Alpha blends over, drawn far to near. Both
//   test depth against the opaque scene and do not write it.
// - texture multiplies the colour; without one a soft round dot is used.
// - Drawn while enabled and active, by cameras whose cullingMask holds its layer.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/Behaviour.h"
#include "engine/Texture2D.h"

namespace rw {

enum class ParticleRenderMode { Billboard, Stretched, Ribbon };
enum class ParticleBlend { Additive, Alpha };

struct ParticleInstance {
    glm::vec3 position{0.0f};
    glm::vec3 velocity{0.0f};
    float size = 0.1f;
    glm::vec4 color{1.0f};
    uint32_t strip = 0;  // Ribbon: which strip the point belongs to
};

class ParticleRenderer final : public Behaviour {
public:
    std::vector<ParticleInstance> particles;
    ParticleRenderMode mode = ParticleRenderMode::Billboard;
    float lengthScale = 0.05f;
    ParticleBlend blend = ParticleBlend::Additive;
    std::shared_ptr<Texture2D> texture;

    int layer() const;

    void OnEnable() override;
    void OnDisable() override;
    static const std::vector<ParticleRenderer*>& Enabled();

    // The soft round dot drawn when no texture is set (64 x 64, white, alpha falloff).
    static std::shared_ptr<Texture2D> DefaultTexture();
};

} // namespace rw
