// Particle simulation: the emission cycle, the shapes, the per-particle step with its
// ray-segment collisions, sub-emitters, and filling the renderer.
#include "engine/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include <glm/gtc/quaternion.hpp>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Mathf.h"
#include "engine/ParticleRenderer.h"
#include "engine/Physics.h"
#include "engine/PhysicsWorld.h"
#include "engine/Runtime.h"
#include "engine/Time.h"
#include "engine/Transform.h"

namespace rw {

namespace {

// How far off a surface a particle is left after a hit, so its next segment starts
// in front of the surface rather than on it.
constexpr float kSurfaceOffset = 1e-3f;
// Floor for the emission cycle. With a duration of 0, a looping system would wrap again and again
// in EmitOverCycle without using up any of the step.
constexpr float kMinDuration = 1e-3f;
// Floor for the gap between burst repeats. A burst with unlimited cycles and no gap would stay at
// the same moment and never leave its loop.
constexpr float kMinBurstInterval = 1e-3f;
// The tangent grows without bound towards 90 degrees; at this limit it is about 573.
constexpr float kMaxShapeAngle = 89.9f;

// 0..1 through a particle's life (a particle without a lifetime is at its end).
float LifeFraction(float age, float lifetime) { return lifetime > 0.0f ? std::clamp(age / lifetime, 0.0f, 1.0f) : 1.0f; }

// Reduces a per-axis scale to one size factor, ignoring mirroring: (-2, 1, 1) gives 2.
float MaxAbs(const glm::vec3& v) { return std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}); }

} // namespace

// =============================================================================
// Sub-emitters module
// =============================================================================

int SubEmittersModule::AddSubEmitter(ParticleSystem* system, SubEmitterType type, float emitProbability,
                                     int emitCount, float inheritVelocity) {
    if (!system) {
        Log::Warning("ParticleSystem: AddSubEmitter was given no system; pass the ParticleSystem to emit into");
        return -1;
    }
    if (system == m_owner) {
        Log::Warning("ParticleSystem: a system cannot be its own sub-emitter; use a child ParticleSystem");
        return -1;
    }
    // Probability is limited to 0..1 and a negative count becomes 0, so FlushQueues can use the
    // stored values directly.
    m_entries.push_back(
        {system, type, std::clamp(emitProbability, 0.0f, 1.0f), std::max(emitCount, 0), inheritVelocity});
    // The child counts its parents. While that count is above zero its own rate and bursts are off
    // (see EmitOverCycle), so each added entry must be matched by one decrement on removal. Adding
    // the same child twice counts twice.
    system->AddSubEmitterParent(1);
    return static_cast<int>(m_entries.size()) - 1;
}

bool SubEmittersModule::ValidIndex(int index, const char* what) const {
    if (index >= 0 && index < subEmittersCount()) return true;
    Log::Warning(std::string("ParticleSystem: ") + what + ": sub-emitter index " + std::to_string(index) +
                 " is out of range (the system has " + std::to_string(subEmittersCount()) +
                 "); add the sub-emitter first");
    return false;
}

void SubEmittersModule::RemoveSubEmitter(int index) {
    if (!ValidIndex(index, "RemoveSubEmitter")) return;
    // The child may have been destroyed first; its reference then resolves to null and there is no
    // count to lower.
    if (ParticleSystem* s = m_entries[static_cast<size_t>(index)].system.Get()) s->AddSubEmitterParent(-1);
    // Entries behind the removed one move down, so indices returned earlier by AddSubEmitter shift
    // by one for them.
    m_entries.erase(m_entries.begin() + index);
}

float SubEmittersModule::GetSubEmitterEmitProbability(int index) const {
    if (!ValidIndex(index, "GetSubEmitterEmitProbability")) return 0.0f;
    return m_entries[static_cast<size_t>(index)].emitProbability;
}

void SubEmittersModule::SetSubEmitterEmitProbability(int index, float probability) {
    if (!ValidIndex(index, "SetSubEmitterEmitProbability")) return;
    m_entries[static_cast<size_t>(index)].emitProbability = std::clamp(probability, 0.0f, 1.0f);
}

// Unlike the other accessors, this returns null without a warning for a bad index. The pointer
// goes into the entry vector, so adding or removing sub-emitters can invalidate it.
const SubEmitter* SubEmittersModule::GetSubEmitter(int index) const {
    if (index < 0 || index >= subEmittersCount()) return nullptr;
    return &m_entries[static_cast<size_t>(index)];
}

// Gives surviving children their own emission back once no other parent counts them.
void SubEmittersModule::ReleaseAll() {
    for (SubEmitter& e : m_entries)
        if (ParticleSystem* s = e.system.Get()) s->AddSubEmitterParent(-1);
    m_entries.clear();
}

// =============================================================================
// Lifecycle and states
// =============================================================================

ParticleSystem::ParticleSystem() = default;

ParticleSystem::~ParticleSystem() {
    // OnDisable normally removed it; never leave the runtime calling a dead system.
    if (m_lateSystem != 0)
        if (Runtime* rt = Runtime::TryCurrent()) rt->RemoveLateSystem(m_lateSystem);
}

void ParticleSystem::Awake() {
    // With automatic seeding the seed is drawn from the shared generator; otherwise randomSeed
    // makes the sequence repeatable.
    m_random.InitState(static_cast<int>(useAutoRandomSeed ? Random::Generator().NextUInt() : randomSeed));
    ParticleRenderer* pr = GetComponent<ParticleRenderer>();
    // A renderer is added when the object has none, so FillRenderer has somewhere to write.
    // m_renderer is a weak reference, and its users check it before writing.
    if (!pr) pr = gameObject()->AddComponent<ParticleRenderer>();
    m_renderer = pr;
    EnsurePool();
}

void ParticleSystem::OnEnable() {
    // The callback captures this, so it has to be removed before the system dies; OnDisable does
    // so and the destructor covers the remaining case.
    m_lateSystem = Runtime::Current().AddLateSystem([this] { Step(Time::deltaTime()); });
    // Playing is put off until the first Step, which reads main.playOnAwake then, so settings made
    // in between still count. A Play or Stop before that step cancels the request.
    m_autoPlayPending = true;
}

void ParticleSystem::OnDisable() {
    if (m_lateSystem != 0) Runtime::Current().RemoveLateSystem(m_lateSystem);
    m_lateSystem = 0;
    // Emission must be off before ClearSelf, whose call to UpdateStoppedState then finds no
    // emission and no particles and ends the playing state.
    m_emitting = false;
    ClearSelf();
}

void ParticleSystem::OnDestroy() { subEmitters.ReleaseAll(); }

void ParticleSystem::SetRandomSeed(uint32_t seed) { m_random.InitState(static_cast<int>(seed)); }

void ParticleSystem::Play(bool withChildren) {
    if (!withChildren) return PlaySelf();
    // The search is expected to include this system as well; PlaySelf, not Play, is called on the
    // results so the recursion does not repeat down the tree.
    for (ParticleSystem* s : GetComponentsInChildren<ParticleSystem>(true)) s->PlaySelf();
}

void ParticleSystem::Stop(bool withChildren, ParticleSystemStopBehavior stopBehavior) {
    if (!withChildren) return StopSelf(stopBehavior);
    for (ParticleSystem* s : GetComponentsInChildren<ParticleSystem>(true)) s->StopSelf(stopBehavior);
}

void ParticleSystem::Clear(bool withChildren) {
    if (!withChildren) return ClearSelf();
    for (ParticleSystem* s : GetComponentsInChildren<ParticleSystem>(true)) s->ClearSelf();
}

void ParticleSystem::PlaySelf() {
    m_autoPlayPending = false;
    // Play on a system that is still emitting does not restart its cycle. One that has stopped
    // emitting but still has live particles does start over, and keeps those particles.
    if (m_playing && m_emitting) return;
    m_playing = true;
    m_emitting = true;
    m_time = 0.0f;
    m_rateCarry = 0.0f;
    std::fill(m_burstsFired.begin(), m_burstsFired.end(), 0);
    // Forgetting the last position keeps the first step from spreading births along the path from
    // where the emitter was when it last played.
    m_hasLastPosition = false;
    m_collisionCounter = 0;
}

void ParticleSystem::StopSelf(ParticleSystemStopBehavior behavior) {
    m_autoPlayPending = false;
    m_emitting = false;
    if (behavior == ParticleSystemStopBehavior::StopEmittingAndClear) ClearSelf();
    UpdateStoppedState();
}

// The arrays keep their size; setting the count to zero is enough, since entries at or past
// m_count are never read. The renderer's list is emptied too, so nothing lingers on screen until
// the next step.
void ParticleSystem::ClearSelf() {
    m_count = 0;
    m_heldCount = 0;
    if (ParticleRenderer* pr = m_renderer.Get()) pr->particles.clear();
    UpdateStoppedState();
}

void ParticleSystem::UpdateStoppedState() {
    // A stopped system still counts as playing until its last particle is gone.
    if (m_playing && !m_emitting && m_count == 0) m_playing = false;
}

// A null origin means the emitter's own position.
void ParticleSystem::Emit(int count) { EmitHeld(count, nullptr, glm::vec3(0.0f)); }

void ParticleSystem::EmitAt(int count, const glm::vec3& worldPosition, const glm::vec3& worldVelocity) {
    EmitHeld(count, &worldPosition, worldVelocity);
}

void ParticleSystem::Simulate(float seconds) {
    if (m_stepping) {
        Log::Warning("ParticleSystem: Simulate was called while the system was stepping; call it outside its hooks");
        return;
    }
    // The whole time is taken as one step, so a long simulation has coarse motion: gravity is
    // applied once and a particle meets at most one surface per call.
    Step(seconds);
}

// =============================================================================
// The pool
// =============================================================================

void ParticleSystem::EnsurePool() {
    const int cap = std::max(main.maxParticles, 0);
    // The seven arrays are parallel and indexed by particle, so they are resized together.
    // Lowering maxParticles cuts particles from the end of the pool; a negative value counts as 0.
    if (cap != m_capacity) {
        const auto n = static_cast<size_t>(cap);
        m_position.resize(n);
        m_velocity.resize(n);
        m_color.resize(n);
        m_size.resize(n);
        m_age.resize(n);
        m_lifetime.resize(n);
        m_travelled.resize(n);
        m_capacity = cap;
        m_count = std::min(m_count, cap);
        m_heldCount = std::min(m_heldCount, m_count);
        if (ParticleRenderer* pr = m_renderer.Get()) pr->particles.reserve(n);
    }
    // Existing bursts keep their fired counts when the list changes length, and added ones start
    // at 0.
    if (m_burstsFired.size() != emission.bursts.size()) m_burstsFired.resize(emission.bursts.size(), 0);
}

// Copies one particle across the parallel arrays. A new per-particle array has to be added here as
// well as in EnsurePool and Spawn, or compaction would mix data of different particles.
void ParticleSystem::Move(int from, int to) {
    const auto f = static_cast<size_t>(from), t = static_cast<size_t>(to);
    m_position[t] = m_position[f];
    m_velocity[t] = m_velocity[f];
    m_color[t] = m_color[f];
    m_size[t] = m_size[f];
    m_age[t] = m_age[f];
    m_lifetime[t] = m_lifetime[f];
    m_travelled[t] = m_travelled[f];
}

// Gathers the transform and the settings derived from it once, so the particles of a step share
// the same values and no matrix is inverted per particle.
ParticleSystem::Frame ParticleSystem::MakeFrame() const {
    Frame f;
    const Transform* t = transform();
    const glm::mat4& m = t->localToWorldMatrix();
    f.linear = glm::mat3(m);
    f.position = glm::vec3(m[3]);
    f.rotation = glm::mat3_cast(t->rotation());
    // Without a recorded position both ends are equal, and births are not spread.
    f.previousPosition = m_hasLastPosition ? m_lastPosition : f.position;
    f.local = main.simulationSpace == ParticleSimulationSpace::Local;
    f.tanAngle = std::tan(std::clamp(shape.angle, 0.0f, kMaxShapeAngle) * Mathf::Deg2Rad);
    const float scale = MaxAbs(t->lossyScale());
    const glm::vec3 gravity = Physics::gravity * main.gravityModifier;
    if (f.local) {
        // A collapsed (zero-scale) emitter has no inverse: keep its particles as they are.
        const float det = glm::determinant(f.linear);
        f.inverseLinear = std::fabs(det) > 1e-12f ? glm::inverse(f.linear) : glm::mat3(1.0f);
        // Gravity is given in world space but added to local velocities, so it is turned back and
        // unscaled; under a uniform scale of 2 it is halved here and doubled again when drawn.
        f.gravity = f.inverseLinear * gravity;
        f.sizeScale = scale;  // applied when drawn: local particles follow the transform
    } else {
        f.gravity = gravity;
        // World-space particles take this factor once at birth, so later scaling of the emitter
        // leaves them alone.
        f.sizeScale = main.scalingMode == ParticleScalingMode::Hierarchy ? scale : 1.0f;
    }
    return f;
}

// Stored positions are local or world depending on the simulation space; rays, triggers and
// readers need world ones.
glm::vec3 ParticleSystem::ToWorldPoint(const Frame& f, const glm::vec3& p) const {
    return f.local ? f.position + f.linear * p : p;
}

// Directions and velocities take rotation and scale but no translation.
glm::vec3 ParticleSystem::ToWorldVector(const Frame& f, const glm::vec3& v) const {
    return f.local ? f.linear * v : v;
}

// =============================================================================
// Emission
// =============================================================================

int ParticleSystem::Spawn(const Frame& f, const glm::vec3* worldOrigin, const glm::vec3& addWorldVelocity,
                          float emitterLerp) {
    // A full pool refuses the newcomer rather than replacing an older particle.
    if (m_count >= m_capacity) return -1;

    // Where on the shape, and which way (emitter space, forward +Z).
    glm::vec3 lp(0.0f), ld(0.0f, 0.0f, 1.0f);
    if (shape.enabled) {
        const float r = std::max(shape.radius, 0.0f);
        const float tanA = f.tanAngle;
        switch (shape.shapeType) {
            case ParticleShapeType::Cone: {
                // One random point decides both place and direction, so particles near the rim
                // lean outwards most. With a 45 degree angle, u = (1, 0) gives the direction (1,
                // 0, 1) / sqrt(2), and u = (0, 0) goes straight ahead.
                const glm::vec2 u = m_random.insideUnitCircle();
                lp = glm::vec3(u * r, 0.0f);
                ld = glm::normalize(glm::vec3(u * tanA, 1.0f));
                break;
            }
            case ParticleShapeType::Fan: {
                // The cone's idea limited to the X axis: s = -1 and s = 1 are the two edges of a
                // flat spray in the XZ plane.
                const float s = m_random.Range(-1.0f, 1.0f);
                lp = glm::vec3(s * r, 0.0f, 0.0f);
                ld = glm::normalize(glm::vec3(s * tanA, 0.0f, 1.0f));
                break;
            }
            case ParticleShapeType::Direction:
                // Particles start anywhere on the disc but all keep the +Z direction.
                if (r > 0.0f) lp = glm::vec3(m_random.insideUnitCircle() * r, 0.0f);
                break;
        }
    }
    // These draws share one random stream with the shape above, so changing their order changes
    // what a given seed produces.
    const float lifetime = main.startLifetime.Sample(m_random);
    const float speed = main.startSpeed.Sample(m_random);
    float size = main.startSize.Sample(m_random);
    const glm::vec4 color = main.startColor.Sample(m_random);

    glm::vec3 pos, vel;
    if (f.local) {
        // A world origin is brought into emitter space before the shape offset is added, since the
        // stored position is local here.
        pos = worldOrigin ? f.inverseLinear * (*worldOrigin - f.position) + lp : lp;
        vel = ld * speed + f.inverseLinear * addWorldVelocity;
    } else {
        // A moving emitter spreads its births along the path of the step: a factor of 0 is the
        // previous position, 1 the current one. This avoids clumps at fast motion.
        const glm::vec3 base = worldOrigin ? *worldOrigin : glm::mix(f.previousPosition, f.position, emitterLerp);
        pos = base + f.linear * lp;
        // In Hierarchy mode the direction keeps the transform's scale, so a scaled-up emitter also
        // throws faster; in the other modes it is merely rotated.
        const glm::vec3 dir = main.scalingMode == ParticleScalingMode::Hierarchy ? f.linear * ld : f.rotation * ld;
        vel = dir * speed + addWorldVelocity;
        size *= f.sizeScale;
    }

    // New particles are appended at the end of the pool. Step and SpawnAndAdvance both rely on
    // that.
    const int i = m_count++;
    const auto k = static_cast<size_t>(i);
    m_position[k] = pos;
    m_velocity[k] = vel;
    m_color[k] = color;
    m_size[k] = size;
    m_age[k] = 0.0f;
    m_lifetime[k] = lifetime;
    m_travelled[k] = 0.0f;
    if (subEmitters.enabled && !subEmitters.m_entries.empty())
        m_triggers.push_back({SubEmitterType::Birth, ToWorldPoint(f, pos), ToWorldVector(f, vel)});
    return i;
}

void ParticleSystem::EmitHeld(int count, const glm::vec3* worldOrigin, const glm::vec3& addWorldVelocity) {
    if (count <= 0) return;
    EnsurePool();
    const Frame f = MakeFrame();
    for (int c = 0; c < count; ++c) {
        // Once the pool is full the remaining spawns would fail too.
        if (Spawn(f, worldOrigin, addWorldVelocity, 1.0f) < 0) break;
        // Held particles sit at the tail of the pool; the next Step leaves them in place once, so
        // they are drawn where they were placed before they start to move.
        ++m_heldCount;
    }
    // Passes birth triggers on at once instead of waiting for the next Step. During a running
    // flush the call returns, and the outer loop picks the triggers up.
    FlushQueues();
}

void ParticleSystem::SpawnAndAdvance(const Frame& f, float remaining, float dt) {
    remaining = std::clamp(remaining, 0.0f, dt);
    // Turns the time left into a place on the emitter's path: with dt 0.1 and 0.025 left, the
    // birth is at 0.75 of the way.
    const float lerp = dt > 0.0f ? 1.0f - remaining / dt : 1.0f;
    const int i = Spawn(f, nullptr, glm::vec3(0.0f), lerp);
    if (i < 0) return;
    // It is the pool's last particle: dying in its first moments just drops it again.
    if (remaining > 0.0f && !Advance(i, remaining, f)) --m_count;
}

// The emission cycle over one step: rate and bursts, each particle born at its own
// moment of the step and moved for the rest of it. Wraps (looping) or ends the cycle.
void ParticleSystem::EmitOverCycle(float dt, const Frame& f) {
    const float duration = std::max(main.duration, kMinDuration);
    // A system used as a sub-emitter spawns nothing by itself, yet its clock still runs and its
    // cycle still ends.
    const bool spawnOn = emission.enabled && m_subEmitterParents == 0;
    const float rate = std::max(emission.rateOverTime, 0.0f);
    float remaining = dt;
    while (remaining > 0.0f && m_emitting) {
        // The step is cut at the cycle's end. With duration 1, m_time 0.9 and dt 0.25, the first
        // segment is 0.1 long with 0.15 after it; a looping system then runs a second segment of
        // 0.15 from time 0.
        const float left = std::max(duration - m_time, 0.0f);
        const bool ends = left <= remaining;
        const float seg = ends ? left : remaining;
        const float segEnd = ends ? duration : m_time + seg;
        const float after = remaining - seg;  // from the segment's end to the step's end
        if (spawnOn) {
            if (rate > 0.0f) {
                // Fractions of a particle carry over between steps and loops, so low rates still
                // emit at short frame times.
                m_rateCarry += rate * seg;
                while (m_rateCarry >= 1.0f) {
                    m_rateCarry -= 1.0f;
                    // The carry left after taking one particle, divided by the rate, is how long
                    // ago it was due. At rate 10 over 0.25 s from zero, the carry is 2.5: the
                    // first particle gets 0.15 s of motion, the second 0.05 s.
                    SpawnAndAdvance(f, m_rateCarry / rate + after, dt);
                }
            }
            for (size_t b = 0; b < emission.bursts.size(); ++b) {
                const ParticleBurst& burst = emission.bursts[b];
                const float interval = burst.cycles == 1 ? 0.0f : std::max(burst.interval, kMinBurstInterval);
                int& fired = m_burstsFired[b];
                // A cycles value of 0 or less repeats until the duration is reached.
                while (burst.cycles <= 0 || fired < burst.cycles) {
                    const float t = burst.time + static_cast<float>(fired) * interval;
                    // A burst due exactly at the segment's end is left for the next segment. One
                    // at or past the duration does not fire in this cycle.
                    if (t >= duration || t >= segEnd) break;
                    // A burst whose time has already passed fires as if due at the segment's
                    // start. For segEnd 0.5, m_time 0.4, t 0.45 and nothing after, its particles
                    // move for 0.05 s.
                    const float rem = (segEnd - std::max(t, m_time)) + after;
                    for (int c = 0; c < burst.count; ++c) SpawnAndAdvance(f, rem, dt);
                    ++fired;
                }
            }
        }
        m_time = segEnd;
        remaining = after;
        if (ends) {
            if (main.looping) {
                // The fired counts are reset with the clock so the bursts repeat in the next
                // cycle.
                m_time = 0.0f;
                std::fill(m_burstsFired.begin(), m_burstsFired.end(), 0);
            } else {
                // Ends this loop and all further births, while existing particles live on.
                m_emitting = false;
            }
        }
    }
}

// =============================================================================
// The step
// =============================================================================

bool ParticleSystem::Advance(int i, float h, const Frame& f) {
    const auto k = static_cast<size_t>(i);
    float& age = m_age[k];
    const float lifetime = m_lifetime[k];
    // With lifetime 1, age 0.95 and h 0.1, the particle moves for 0.05 s, so its death is placed
    // where its life ran out and not at the end of the step.
    const float move = std::min(h, std::max(lifetime - age, 0.0f));  // it lives this long of the step
    age += h;
    glm::vec3& p = m_position[k];
    glm::vec3& v = m_velocity[k];
    if (move > 0.0f) {
        // Velocity is updated before position, so the displacement already includes this step's
        // gravity.
        v += f.gravity * move;
        const glm::vec3 step = v * move;
        const glm::vec3 stepWorld = ToWorldVector(f, step);
        bool hitSomething = false;
        // The world pointer is set by Step when collisions are enabled; without it particles pass
        // through everything.
        if (f.world) {
            RaycastHit hit;
            // The ray covers exactly this step's path, in world units even for local particles. A
            // particle that does not move has no direction to cast along and is skipped.
            const float len = glm::length(stepWorld);
            if (len > 0.0f &&
                f.world->Raycast(ToWorldPoint(f, p), stepWorld, len, collision.collidesWith, &hit)) {
                hitSomething = true;
                const glm::vec3 vw = ToWorldVector(f, v);
                const glm::vec3 n = hit.normal;
                const glm::vec3 vn = glm::dot(vw, n) * n;
                // The velocity is split along the normal: the part along the surface is kept, the
                // part into it is reversed and scaled by bounce, then dampen slows the sum. With
                // vw (1, -4, 0), normal (0, 1, 0), bounce 0.5 and dampen 0.1 the result is (0.9,
                // 1.8, 0).
                const glm::vec3 out = (vw - vn - collision.bounce * vn) * (1.0f - collision.dampen);
                const glm::vec3 pw = hit.point + n * kSurfaceOffset;
                // The particle waits at the surface for the rest of the step; its new velocity
                // takes effect in the next one.
                p = f.local ? f.inverseLinear * (pw - f.position) : pw;
                v = f.local ? f.inverseLinear * out : out;
                m_travelled[k] += hit.distance;
                // The loss is a share of the full lifetime: 0.5 on a lifetime of 4 ages the
                // particle by 2 seconds, and 1 ends it at this hit.
                age += collision.lifetimeLoss * lifetime;

                // A skipCount of 2 reports the first hit, then the fourth, the seventh and so on.
                // The counter belongs to the system, not the particle, and advances even when
                // nobody listens.
                const int every = std::max(collision.skipCount, 0) + 1;
                const bool report = m_collisionCounter == 0;
                m_collisionCounter = (m_collisionCounter + 1) % every;
                if (report && onParticleCollision.HasListeners()) {
                    // Events are queued, not sent, because a listener could emit into this system
                    // and change the arrays this method holds references into.
                    ParticleCollisionEvent& e = m_events.emplace_back();
                    e.point = hit.point;
                    e.normal = n;
                    e.velocity = vw;
                    e.speed = glm::length(vw);
                    e.distanceTravelled = m_travelled[k];
                    e.collider = hit.collider;
                    e.textureCoord = hit.textureCoord;
                    e.triangleIndex = hit.triangleIndex;
                    e.system = this;
                }
                if (subEmitters.enabled && !subEmitters.m_entries.empty())
                    m_triggers.push_back({SubEmitterType::Collision, pw, out});
            }
        }
        if (!hitSomething) {
            p += step;
            m_travelled[k] += glm::length(stepWorld);
        }
    }
    // False asks the caller to drop the particle; this method does not remove it, so the caller's
    // loop stays in charge of the pool.
    if (age < lifetime) return true;
    if (subEmitters.enabled && !subEmitters.m_entries.empty())
        m_triggers.push_back({SubEmitterType::Death, ToWorldPoint(f, p), ToWorldVector(f, v)});
    return false;
}

void ParticleSystem::Step(float dt) {
    if (!(dt >= 0.0f)) dt = 0.0f;  // NaN or negative: stand still
    if (m_autoPlayPending) {
        m_autoPlayPending = false;
        if (main.playOnAwake) PlaySelf();
    }
    EnsurePool();
    Frame f = MakeFrame();
    if (collision.enabled) f.world = &PhysicsWorld::Current();
    // The held particles are the last ones in the pool, so everything before them is due to move.
    const int held = std::min(m_heldCount, m_count);
    // The hold lasts for one step.
    m_heldCount = 0;

    if (dt > 0.0f) {
        m_stepping = true;
        {
            // One transform sync for every segment of the step.
            std::optional<Physics::QueryBatch> batch;
            if (collision.enabled && (m_count > held || m_emitting)) batch.emplace();

            // Move the particles that were here before this step; compact in order.
            const int settled = m_count - held;
            // The write index w trails the read index r and survivors slide down over the dead. If
            // particle 1 of 0..3 dies, 2 moves to 1 and 3 to 2, so the order is kept.
            int w = 0;
            for (int r = 0; r < settled; ++r) {
                if (!Advance(r, dt, f)) continue;
                if (w != r) Move(r, w);
                ++w;
            }
            // Particles placed from outside since the last step stay where they were placed.
            for (int r = settled; r < m_count; ++r, ++w)
                if (w != r) Move(r, w);
            // The pool must be compacted before emission, since Spawn appends at m_count and needs
            // the freed room.
            m_count = w;

            if (m_emitting) EmitOverCycle(dt, f);
        }
        m_stepping = false;
    }
    // Recorded after emission, which still needed the position from the previous step.
    m_lastPosition = f.position;
    m_hasLastPosition = true;

    // Hooks run once the pool loops are done and before the renderer is filled, so particles that
    // a listener emits here are already drawn this frame.
    FlushQueues();
    UpdateStoppedState();
    FillRenderer();
}

// Hooks, then sub-emitters, for what the step queued. Indexed loops: a listener may
// make more (an Emit into a system that feeds back here appends to these queues).
void ParticleSystem::FlushQueues() {
    // A nested call leaves its work to the flush already running, which keeps feedback between
    // systems from recursing through this one.
    if (m_flushing) return;
    m_flushing = true;
    for (size_t k = 0; k < m_events.size(); ++k) {
        // Copied because a listener may append to the queue, and the vector's growth would
        // invalidate a reference.
        const ParticleCollisionEvent e = m_events[k];
        onParticleCollision.Invoke(e);
    }
    m_events.clear();
    for (size_t k = 0; k < m_triggers.size(); ++k) {
        const Trigger t = m_triggers[k];
        if (!subEmitters.enabled) continue;
        for (size_t s = 0; s < subEmitters.m_entries.size(); ++s) {
            const SubEmitter& entry = subEmitters.m_entries[s];
            // Of the three trigger kinds, an entry answers just the one it was added for.
            if (entry.type != t.type || entry.emitCount <= 0 || entry.emitProbability <= 0.0f) continue;
            ParticleSystem* child = entry.system.Get();
            if (!child || !child->isActiveAndEnabled()) continue;
            // A random number is drawn for uncertain entries alone, so those with probability 1
            // leave the random sequence untouched.
            if (entry.emitProbability < 1.0f && !(m_random.value() < entry.emitProbability)) continue;
            const glm::vec3 inherited = t.velocity * entry.inheritVelocity;
            // The child receives the trigger's world position and the inherited share of its
            // velocity: a velocity of 4 with inheritVelocity 0.25 adds 1.
            child->EmitHeld(entry.emitCount, &t.position, inherited);
        }
    }
    m_triggers.clear();
    m_flushing = false;
}

// =============================================================================
// Drawing and reading
// =============================================================================

float ParticleSystem::DrawnSize(size_t k, float drawScale) const {
    float size = m_size[k] * drawScale;
    // The curve scales the start size and is read at the particle's share of life, so age 1 of
    // lifetime 4 reads it at 0.25.
    if (sizeOverLifetime.enabled) size *= sizeOverLifetime.size.Evaluate(LifeFraction(m_age[k], m_lifetime[k]));
    return size;
}

glm::vec4 ParticleSystem::DrawnColor(size_t k) const {
    if (!colorOverLifetime.enabled) return m_color[k];
    return m_color[k] * colorOverLifetime.color.Evaluate(LifeFraction(m_age[k], m_lifetime[k]));
}

void ParticleSystem::FillRenderer() {
    ParticleRenderer* pr = m_renderer.Get();
    if (!pr) return;
    // Built anew because the hooks may have moved the transform since the step began.
    const Frame f = MakeFrame();
    // Local particles are scaled when drawn; world ones had the factor applied at birth and would
    // otherwise be scaled twice.
    const float drawScale = f.local ? f.sizeScale : 1.0f;
    auto& out = pr->particles;
    const auto n = static_cast<size_t>(m_count);
    out.resize(n);
    ParticleInstance* o = out.data();
    if (f.local) {
        for (size_t k = 0; k < n; ++k) {
            o[k].position = f.position + f.linear * m_position[k];
            o[k].velocity = f.linear * m_velocity[k];
        }
    } else {
        for (size_t k = 0; k < n; ++k) {
            o[k].position = m_position[k];
            o[k].velocity = m_velocity[k];
        }
    }
    // The common case, no over-lifetime curves, without a branch per particle.
    if (!sizeOverLifetime.enabled && !colorOverLifetime.enabled) {
        for (size_t k = 0; k < n; ++k) {
            o[k].size = m_size[k] * drawScale;
            o[k].color = m_color[k];
        }
        return;
    }
    // Slower path that evaluates the curves; DrawnSize and DrawnColor are shared with
    // GetParticles, so what is read matches what is drawn.
    for (size_t k = 0; k < n; ++k) {
        o[k].size = DrawnSize(k, drawScale);
        o[k].color = DrawnColor(k);
    }
}

// Replaces the contents of out with world-space copies, so editing them does not affect the
// system. Local particles are placed by the transform as it is at the call.
void ParticleSystem::GetParticles(std::vector<Particle>& out) const {
    out.clear();
    const Frame f = MakeFrame();
    const float drawScale = f.local ? f.sizeScale : 1.0f;
    for (size_t k = 0, n = static_cast<size_t>(m_count); k < n; ++k) {
        Particle& p = out.emplace_back();
        p.position = ToWorldPoint(f, m_position[k]);
        p.velocity = ToWorldVector(f, m_velocity[k]);
        p.size = DrawnSize(k, drawScale);
        p.color = DrawnColor(k);
        p.age = m_age[k];
        p.lifetime = m_lifetime[k];
        p.distanceTravelled = m_travelled[k];
    }
}

} // namespace rw
