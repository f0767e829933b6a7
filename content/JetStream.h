// How a washer gun's water reads on screen: the jet drawn as continuous streams from
// the nozzle along the water's arc to where it lands (a soft translucent sheath round a
// brighter core, fanned out across a flat nozzle's spray), and droplets splashing back
// off the surface where it strikes. Looks only: the jet's own particles still do the
// washing, this traces the same arc and never touches what they paint.
//
// Usage (the stream on its own object, which gets the ribbon renderer):
//   GameObject* go = GameObject::Create("Stream", fxRoot->transform());
//   auto* stream = go->AddComponent<content::JetStream>();
//   stream->jet = jetSystem;  stream->splash = splashSystem;  stream->streams = 5;
//
// Contract:
// - Every frame after LateUpdate (a runtime late system, so the nozzle's final pose
//   counts) it traces `streams` arcs from the jet's transform: a flat fan spreads them
//   evenly across its angle in the transform's XZ plane, other shapes send one along
//   forward. Each arc starts at the mean start speed (the transform's scale applied, as
//   the particles' is), falls with the jet's gravity, and ends at the first collider the
//   jet collides with (its layers) or at the end of the drops' lifetime.
// - While the jet emits, the streams grow from the nozzle at the water's speed; once it
//   stops their tail leaves the nozzle at that speed and they are gone when it catches
//   the end. Nothing is drawn while no water is on.
// - On each arc that lands (and reaches its end) the splash system gets droplets at the
//   hit point each frame (splashPerSecond in all), flying off along the jet's direction
//   reflected about the surface normal (Bounce), times bounceShare.
// - The ribbon has 2 strips of at most segments + 1 points per stream: bounded.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/Behaviour.h"
#include "engine/Object.h"
#include "engine/ParticleRenderer.h"
#include "engine/ParticleSystem.h"

namespace content {

class JetStream : public rw::Behaviour {
public:
    rw::Ref<rw::ParticleSystem> jet;
    rw::Ref<rw::ParticleSystem> splash;  // optional
    int streams = 1;                     // arcs across a fan (1..16)
    int segments = 10;                   // ray segments per arc (2..32)
    float coreWidth = 0.012f;            // core width at the nozzle, metres
    float spread = 0.02f;                // extra width per metre travelled, beyond a fan's own
    glm::vec4 coreColor{0.92f, 0.97f, 1.0f, 0.75f};
    glm::vec4 sheathColor{0.7f, 0.85f, 1.0f, 0.22f};
    float splashPerSecond = 90.0f;
    float bounceShare = 0.15f;

    struct Arc {
        std::vector<glm::vec3> points;  // nozzle to end (all segments traced)
        bool landed = false;
        glm::vec3 hitPoint{0.0f};
        glm::vec3 hitNormal{0.0f};
        glm::vec3 hitVelocity{0.0f};    // the water's velocity as it lands
        float length = 0.0f;            // along the points
    };
    const std::vector<Arc>& arcs() const { return m_arcs; }
    // The visible part of the streams now (metres from the nozzle).
    float drawnFrom() const { return m_from; }
    float drawnTo() const { return m_to; }

    // `incoming` reflected about the unit `normal` (the splash's direction).
    static glm::vec3 Bounce(const glm::vec3& incoming, const glm::vec3& normal);

    // Traces, fills the ribbon and splashes for a step of `dt` seconds (the late system
    // calls it with the frame's time; tests call it directly).
    void Step(float dt);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void Trace();
    void Fill();
    void Splash(float dt);

    std::vector<Arc> m_arcs;
    rw::Ref<rw::ParticleRenderer> m_renderer;
    int m_lateSystem = 0;
    bool m_on = false;
    float m_onFor = 0.0f;   // seconds since the water came on
    float m_offFor = 0.0f;  // seconds since it went off
    float m_from = 0.0f, m_to = 0.0f;
    float m_splashCarry = 0.0f;
    float m_clock = 0.0f;
};

} // namespace content
