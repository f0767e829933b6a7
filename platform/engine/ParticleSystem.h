// Particle effects: water jets, splashes, confetti. A component that emits particles
// over time and in bursts from a cone, fan or beam, moves them under gravity, collides
// them with the world's colliders (reporting each hit to a hook the texture painting
// listens to), triggers sub-emitters, and hands the live particles to the
// ParticleRenderer on its object every frame.
//
// Usage:
//   auto* jet = go->AddComponent<rw::ParticleSystem>();
//   jet->main.startSpeed = 20.0f;
//   jet->main.startLifetime = 0.8f;
//   jet->emission.rateOverTime = 900.0f;
//   jet->shape.shapeType = rw::ParticleShapeType::Fan;
//   jet->collision.enabled = true;
//   jet->collision.lifetimeLoss = 1.0f;           // water stops where it lands
//   jet->onParticleCollision.AddListener([](const rw::ParticleCollisionEvent& e) {
//       paint(e.collider, e.textureCoord);
//   });
//   jet->Play(false);                              // without its child systems
//   jet->Stop(false, rw::ParticleSystemStopBehavior::StopEmitting);
//
// Contract:
// - Stepping: while the component is enabled and its object active, it steps once a
//   frame as a runtime late system (after every LateUpdate, before rendering) by that
//   frame's game time (Time::deltaTime(), so a time scale of 0 freezes it). Simulate(dt)
//   steps it at once by dt (tools, tests, benchmarks).
// - main.playOnAwake: once enabled, the system starts playing at its first step (so
//   settings made right after AddComponent count) unless Play or Stop came first.
//   Disabling stops it and clears its particles. Awake adds a ParticleRenderer to the
//   object if it has none.
// - States: Play starts the emission cycle from time 0 unless the system is already
//   emitting. isPlaying() holds from Play until the system is stopped and its last
//   particle has died (Stop with StopEmittingAndClear ends it at once; a non-looping
//   system stops itself once its duration has passed and its particles are gone).
//   isEmitting() holds while the cycle runs. Live particles always simulate, also
//   after Stop, until they die.
// - withChildren reaches every ParticleSystem below this object's transform (inactive
//   ones too). Clear removes particles without calling death sub-emitters.
// - Emission: rateOverTime spreads particles evenly through the frame (each starts
//   where the emitter was at its moment of birth and moves for the rest of the frame);
//   bursts fire on their cycle times; at maxParticles further particles are dropped.
//   Emit(count) and sub-emitters place particles at once; the system's next step draws
//   them where they were placed (without moving or ageing them), the one after moves them.
// - Collisions: one ray segment per particle per step through Physics (layer mask
//   collision.collidesWith; triggers count as Physics::queriesHitTriggers says). At a
//   hit the particle stops at the point (just off the surface), its velocity reflects
//   with `bounce` and loses `dampen`, it loses lifetimeLoss x its lifetime, and the
//   hook is called (subject to collision.skipCount; the counter belongs to the system
//   and runs from Play's first collision on). Hooks and sub-emitters run after the
//   step's simulation, in the order of the hits, so a listener may Emit, Stop or
//   Clear freely.
// - Random numbers come from the system's own generator, seeded from the shared
//   Random stream at Awake: a run under a fixed --seed repeats exactly.
// - Particles live in a pool sized to main.maxParticles (re-sized only when that
//   changes): a steady-state step allocates nothing.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/Behaviour.h"
#include "engine/Callback.h"
#include "engine/Object.h"
#include "engine/ParticleSystemModules.h"
#include "engine/Random.h"

namespace rw {

class ParticleRenderer;
class PhysicsWorld;

enum class ParticleSystemStopBehavior {
    StopEmitting,          // live particles finish their lives
    StopEmittingAndClear,  // live particles go at once
};

class ParticleSystem final : public Behaviour {
public:
    using StopBehavior = ParticleSystemStopBehavior;

    ParticleSystem();
    ~ParticleSystem() override;

    MainModule main;
    EmissionModule emission;
    ShapeModule shape;
    SizeOverLifetimeModule sizeOverLifetime;
    ColorOverLifetimeModule colorOverLifetime;
    CollisionModule collision;
    SubEmittersModule subEmitters{this};

    Callback<const ParticleCollisionEvent&> onParticleCollision;

    // False: Awake seeds the system's generator from randomSeed and draws nothing from
    // the shared stream (effects added later leave every other system's draws as they were).
    bool useAutoRandomSeed = true;
    uint32_t randomSeed = 0;

    void Play(bool withChildren = true);
    void Stop(bool withChildren = true, ParticleSystemStopBehavior stopBehavior = ParticleSystemStopBehavior::StopEmitting);
    void Clear(bool withChildren = true);
    // `count` particles now, from the shape, whatever the state.
    void Emit(int count);
    // `count` particles now at a world point (the shape's directions about it, as the
    // transform turns them), each with `worldVelocity` added: splashes where a jet lands.
    void EmitAt(int count, const glm::vec3& worldPosition, const glm::vec3& worldVelocity);
    // Steps the system by `seconds` now (in addition to its own per-frame step).
    void Simulate(float seconds);

    bool isPlaying() const { return m_playing; }
    bool isEmitting() const { return m_emitting; }
    bool isStopped() const { return !m_playing; }
    // Has particles or will make more.
    bool IsAlive() const { return m_count > 0 || m_emitting; }
    int particleCount() const { return m_count; }
    // Seconds into the current emission cycle.
    float time() const { return m_time; }
    // Restarts this system's random stream (tools and tests; Awake seeds it otherwise).
    void SetRandomSeed(uint32_t seed);

    // A live particle as drawn now (world space, size and colour over life applied).
    struct Particle {
        glm::vec3 position{0.0f};
        glm::vec3 velocity{0.0f};
        float size = 0.0f;
        glm::vec4 color{1.0f};
        float age = 0.0f;
        float lifetime = 0.0f;
        float distanceTravelled = 0.0f;
    };
    // Fills `out` with the live particles (clears it first).
    void GetParticles(std::vector<Particle>& out) const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class SubEmittersModule;

    // The emitter's pose for one step, in the forms the step needs.
    struct Frame {
        glm::mat3 linear{1.0f};         // world linear part (rotation x scale)
        glm::mat3 rotation{1.0f};       // world rotation only
        glm::vec3 position{0.0f};       // world position now
        glm::vec3 previousPosition{0.0f};
        glm::mat3 inverseLinear{1.0f};  // local simulation: world -> local
        glm::vec3 gravity{0.0f};        // in simulation space
        float sizeScale = 1.0f;
        float tanAngle = 0.0f;          // tangent of the shape's angle
        bool local = false;
        PhysicsWorld* world = nullptr;  // set for a colliding step
    };
    // A sub-emitter trigger or a death, queued during a step.
    struct Trigger {
        SubEmitterType type;
        glm::vec3 position;  // world
        glm::vec3 velocity;  // world
    };

    void Step(float dt);
    void PlaySelf();
    void StopSelf(ParticleSystemStopBehavior behavior);
    void ClearSelf();
    void EnsurePool();
    Frame MakeFrame() const;
    glm::vec3 ToWorldPoint(const Frame& f, const glm::vec3& p) const;
    glm::vec3 ToWorldVector(const Frame& f, const glm::vec3& v) const;
    // A new particle at the end of the pool, or -1 when full. `worldOrigin` replaces the
    // emitter's position when set; `emitterLerp` (0..1) places it between the emitter's
    // previous and current positions.
    int Spawn(const Frame& f, const glm::vec3* worldOrigin, const glm::vec3& addWorldVelocity, float emitterLerp);
    // Emits `count` from outside a step (Emit, sub-emitters): held through the next step.
    void EmitHeld(int count, const glm::vec3* worldOrigin, const glm::vec3& addWorldVelocity);
    // Moves particle i through `h` seconds; false when it died.
    bool Advance(int i, float h, const Frame& f);
    void EmitOverCycle(float dt, const Frame& f);
    void SpawnAndAdvance(const Frame& f, float remaining, float dt);
    void Move(int from, int to);
    void FlushQueues();
    void FillRenderer();
    // Size and colour as drawn now (over-lifetime modules and local scale applied).
    float DrawnSize(size_t k, float drawScale) const;
    glm::vec4 DrawnColor(size_t k) const;
    void UpdateStoppedState();
    void AddSubEmitterParent(int delta) { m_subEmitterParents += delta; }

    // ---- the pool (structure of arrays, capacity = main.maxParticles) ----
    int m_capacity = 0;
    int m_count = 0;
    std::vector<glm::vec3> m_position;  // simulation space
    std::vector<glm::vec3> m_velocity;
    std::vector<glm::vec4> m_color;     // start colour
    std::vector<float> m_size;          // start size
    std::vector<float> m_age;
    std::vector<float> m_lifetime;
    std::vector<float> m_travelled;

    // ---- state ----
    bool m_playing = false;
    bool m_emitting = false;
    bool m_stepping = false;
    bool m_flushing = false;
    bool m_autoPlayPending = false;
    bool m_hasLastPosition = false;
    float m_time = 0.0f;
    float m_rateCarry = 0.0f;
    std::vector<int> m_burstsFired;  // per burst, this cycle
    glm::vec3 m_lastPosition{0.0f};
    int m_heldCount = 0;               // placed from outside since the last step, at the pool's end
    int m_collisionCounter = 0;
    int m_subEmitterParents = 0;       // systems that use this one as a sub-emitter
    int m_lateSystem = 0;
    RandomGenerator m_random;
    Ref<ParticleRenderer> m_renderer;

    std::vector<ParticleCollisionEvent> m_events;  // reported hits of this step
    std::vector<Trigger> m_triggers;               // sub-emitter triggers of this step
};

} // namespace rw
