// The settings of a particle system, grouped the way effects are tuned: main (start
// values, duration, space), emission, shape, size and colour over lifetime, collision
// and sub-emitters; plus the record a collision hook receives. ParticleSystem.h holds
// the component that runs them.
//
// Usage:
//   ps->main.startSpeed = {18.0f, 22.0f};          // random between two constants
//   ps->main.startLifetime = 1.2f;                 // a constant
//   ps->emission.rateOverTime = 600.0f;
//   ps->emission.bursts.push_back({.time = 0.0f, .count = 40});
//   ps->shape.shapeType = rw::ParticleShapeType::Fan;
//   ps->shape.angle = 25.0f;
//   ps->collision.enabled = true;
//   ps->collision.collidesWith = ~rw::LayerMask::GetMask({"Player"});
//   ps->subEmitters.AddSubEmitter(splash, rw::SubEmitterType::Collision, 0.1f, 3);
//
// Contract:
// - ParticleRange is a constant (min == max, no random draw) or uniform between its
//   two ends (inclusive). ParticleColorRange picks one point between two colours.
// - Angles are degrees: the cone's and the fan's are half-angles from the emitter's
//   forward (+Z), clamped to [0, 89.9].
// - An empty lifetime curve counts as 1 (size) or as a straight blend (colour).
#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/AnimationCurve.h"
#include "engine/Object.h"
#include "engine/Random.h"

namespace rw {

class Collider;
class ParticleSystem;

// A value that is a constant or uniform between two constants.
struct ParticleRange {
    float min = 0.0f;
    float max = 0.0f;

    ParticleRange() = default;
    ParticleRange(float constant) : min(constant), max(constant) {}
    ParticleRange(float a, float b) : min(a), max(b) {}

    bool isConstant() const { return min == max; }
    float Sample(RandomGenerator& random) const { return min == max ? min : random.Range(min, max); }
};

// A colour that is a constant or one point (the same for every channel) between two.
struct ParticleColorRange {
    glm::vec4 min{1.0f};
    glm::vec4 max{1.0f};

    ParticleColorRange() = default;
    ParticleColorRange(const glm::vec4& constant) : min(constant), max(constant) {}
    ParticleColorRange(const glm::vec4& a, const glm::vec4& b) : min(a), max(b) {}

    glm::vec4 Sample(RandomGenerator& random) const {
        return min == max ? min : glm::mix(min, max, random.value());
    }
};

// Two colours and how life blends between them (empty blend: straight line).
struct ParticleGradient {
    glm::vec4 start{1.0f};
    glm::vec4 end{1.0f};
    AnimationCurve blend;

    glm::vec4 Evaluate(float t) const {
        const float k = blend.length() > 0 ? blend.Evaluate(t) : t;
        return glm::mix(start, end, k);
    }
};

enum class ParticleSimulationSpace {
    World,  // particles keep their world path when the emitter moves (a jet)
    Local,  // particles move with the emitter's transform
};

enum class ParticleScalingMode {
    Hierarchy,  // the transform's world scale scales shape, start speed and start size
    Shape,      // it scales only where particles start on the shape
};

struct MainModule {
    float duration = 5.0f;  // seconds of one emission cycle (at least 0.001)
    bool looping = true;
    ParticleRange startLifetime{5.0f};
    ParticleRange startSpeed{5.0f};
    ParticleRange startSize{1.0f};
    ParticleColorRange startColor{glm::vec4(1.0f)};
    float gravityModifier = 0.0f;  // multiplies Physics::gravity
    ParticleSimulationSpace simulationSpace = ParticleSimulationSpace::World;
    ParticleScalingMode scalingMode = ParticleScalingMode::Hierarchy;
    int maxParticles = 1000;  // emission beyond it is dropped
    bool playOnAwake = true;  // plays whenever the component is enabled
};

// `count` particles at `time` into the cycle, repeated `cycles` times (0 = as long as
// the cycle lasts) every `interval` seconds (at least 0.001 when repeating).
struct ParticleBurst {
    float time = 0.0f;
    int count = 30;
    int cycles = 1;
    float interval = 0.01f;
};

struct EmissionModule {
    bool enabled = true;
    float rateOverTime = 10.0f;  // particles per second
    std::vector<ParticleBurst> bursts;
};

enum class ParticleShapeType {
    Cone,       // from a disc of `radius`, directions within `angle` of forward, tilting outwards
    Fan,        // from a line of half-length `radius` along local X, directions within
                // `angle` of forward in the local XZ plane (a flat spray)
    Direction,  // straight along forward from a disc of `radius` (a beam)
};

// Directions are spread evenly over a plane across the forward axis (so a spray lays
// an even patch on a wall it faces), positions evenly over the disc or line.
struct ShapeModule {
    bool enabled = true;  // off: every particle starts at the emitter going forward
    ParticleShapeType shapeType = ParticleShapeType::Cone;
    float angle = 25.0f;
    float radius = 0.0f;
};

struct SizeOverLifetimeModule {
    bool enabled = false;
    AnimationCurve size = AnimationCurve::Linear(0.0f, 1.0f, 1.0f, 1.0f);  // multiplies start size over 0..1 of life
};

struct ColorOverLifetimeModule {
    bool enabled = false;
    ParticleGradient color;  // multiplies start colour over 0..1 of life
};

// Collisions with the colliders of the world: each particle's step is cast as a ray
// segment; the first hit stops it there.
struct CollisionModule {
    bool enabled = false;
    uint32_t collidesWith = ~0u;  // layer mask (all layers)
    float bounce = 0.0f;          // share of the speed into the surface sent back out
    float dampen = 0.0f;          // share of the whole speed lost on a hit, 0..1
    float lifetimeLoss = 0.0f;    // share of the start lifetime lost on a hit; 1 kills
    // Only every (skipCount + 1)-th collision of this system calls onParticleCollision
    // (the first one does); the others still bounce, lose life and trigger sub-emitters.
    int skipCount = 0;
};

// What onParticleCollision receives (world space).
struct ParticleCollisionEvent {
    glm::vec3 point{0.0f};            // where the particle met the surface
    glm::vec3 normal{0.0f};           // the surface's unit normal there
    glm::vec3 velocity{0.0f};         // the particle's velocity as it hit
    float speed = 0.0f;               // |velocity|
    float distanceTravelled = 0.0f;   // path length since emission, up to the hit
    Ref<Collider> collider;
    glm::vec2 textureCoord{0.0f};     // from the mesh's UVs (see Physics.h)
    int triangleIndex = -1;           // mesh hits; -1 on other shapes
    Ref<ParticleSystem> system;       // the system the particle belongs to
};

enum class SubEmitterType {
    Birth,      // once, when a particle is born
    Collision,  // at every collision
    Death,      // when a particle dies (of age or of lifetime loss; Clear kills none)
};

struct SubEmitter {
    Ref<ParticleSystem> system;
    SubEmitterType type = SubEmitterType::Collision;
    float emitProbability = 1.0f;  // 0..1, drawn per trigger
    int emitCount = 1;
    float inheritVelocity = 0.0f;  // share of the parent particle's velocity added
};

// Sub-emitters: other systems that emit at a particle's position when it is born,
// collides or dies. A system used as a sub-emitter emits only when triggered (its own
// rate and bursts are ignored), but simulates, collides and draws as usual.
class SubEmittersModule {
public:
    bool enabled = true;

    int subEmittersCount() const { return static_cast<int>(m_entries.size()); }
    // Adds an entry and returns its index; refuses (logs, -1) none or the system itself.
    int AddSubEmitter(ParticleSystem* system, SubEmitterType type, float emitProbability = 1.0f,
                      int emitCount = 1, float inheritVelocity = 0.0f);
    void RemoveSubEmitter(int index);
    // Index out of range: logs and returns 0 / does nothing. Probability is clamped to 0..1.
    float GetSubEmitterEmitProbability(int index) const;
    void SetSubEmitterEmitProbability(int index, float probability);
    // Null for an index out of range.
    const SubEmitter* GetSubEmitter(int index) const;

private:
    friend class ParticleSystem;
    explicit SubEmittersModule(ParticleSystem* owner) : m_owner(owner) {}
    SubEmittersModule(const SubEmittersModule&) = delete;
    SubEmittersModule& operator=(const SubEmittersModule&) = delete;
    bool ValidIndex(int index, const char* what) const;
    void ReleaseAll();

    ParticleSystem* m_owner;
    std::vector<SubEmitter> m_entries;
};

} // namespace rw
