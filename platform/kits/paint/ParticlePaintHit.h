// ParticlePaintHit: sits on a particle system and paints with the sphere brushes of its
// object wherever the system reports a particle collision. It also reports how hard
// the latest particle hit, so the game can let the brush's strength follow it.
//
// Usage:
//   auto* hit = jet->AddComponent<rw::paint::ParticlePaintHit>();
//   jet->AddComponent<rw::paint::SphereBrush>()->radius = 0.1f;
//   hit->skip = 3;                                  // paint every 4th hit
//   // the particle system's collision hook, once per collision:
//   rw::paint::ParticleHit h;
//   h.point = p; h.speed = 18; h.distance = 2.5f;
//   hit->OnParticleCollision(h);                   // from the particle system's hook
//   float strength = hit->pressure();
//
// Contract:
// - Every call while the component is enabled counts as a hit; hits 0, n + 1,
//   2(n + 1), ... (n = skip, negative counts as 0) paint: each enabled SphereBrush on
//   this object paints at hit.point (SphereBrush::HandleHitPoint). Disabled, it
//   ignores hits entirely.
// - Pressure of a hit, in 0..1: speedFactor * distanceFactor, with
//     speedFactor    = clamp(speed / fullPressureSpeed, 0, 1)
//     distanceFactor = 1 up to pressureFadeStart travelled, falling linearly to 0 at
//                      pressureFadeEnd (clamped),
//   i.e. a jet hits hardest close up and at full speed, and spent water that has
//   travelled far barely cleans. pressure() is that of the latest hit, painted or
//   skipped (0 before the first).
// - Allocates nothing per hit once its brushes are known (they are looked up again
//   only when the object's components change). Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/Behaviour.h"
#include "engine/Collider.h"
#include "engine/Object.h"
#include "kits/paint/SphereBrush.h"

namespace rw::paint {

struct ParticleHit {
    glm::vec3 point{0.0f};         // world space
    glm::vec3 normal{0.0f, 1.0f, 0.0f};
    Ref<Collider> collider;        // what was hit (may be none)
    glm::vec2 textureCoord{0.0f};  // of the hit surface, when the query knows it
    float speed = 0.0f;            // particle speed at impact, units per second
    float distance = 0.0f;         // distance travelled since emission, units

    // From a particle system's collision record (point, normal, collider,
    // textureCoord, speed, distanceTravelled), so a hook is one line:
    //   system->onParticleCollision.AddListener([hit = Ref<ParticlePaintHit>(paintHit)](const auto& e) {
    //       if (hit) hit->OnParticleCollision(ParticleHit::From(e));
    //   });
    template <class Event> static ParticleHit From(const Event& e) {
        return {e.point, e.normal, e.collider, e.textureCoord, e.speed, e.distanceTravelled};
    }
};

class ParticlePaintHit : public Behaviour {
public:
    int skip = 0;
    float fullPressureSpeed = 20.0f;
    float pressureFadeStart = 0.5f;
    float pressureFadeEnd = 8.0f;

    void OnParticleCollision(const ParticleHit& hit);

    float pressure() const { return m_pressure; }
    const ParticleHit& latestHit() const { return m_latest; }
    uint64_t hitsReceived() const { return m_received; }
    uint64_t hitsPainted() const { return m_painted; }

    static float Pressure(float speed, float distance, float fullPressureSpeed, float fadeStart, float fadeEnd);

private:
    void RefreshBrushes();

    float m_pressure = 0.0f;
    ParticleHit m_latest;
    uint64_t m_received = 0;
    uint64_t m_painted = 0;
    std::vector<Ref<SphereBrush>> m_brushes;
    size_t m_componentCount = 0;
};

} // namespace rw::paint
