// Particle systems: emission counts, lifetimes, play/stop states and children, shape
// directions, collisions with the world (hit records, layer mask, skip count, bounce),
// sub-emitters, simulation space, what the renderer receives, and seeded repeats.
#include <algorithm>
#include <cmath>
#include <string>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "engine/BoxCollider.h"
#include "engine/GameObject.h"
#include "engine/Layers.h"
#include "engine/Mathf.h"
#include "engine/Mesh.h"
#include "engine/MeshCollider.h"
#include "engine/ParticleRenderer.h"
#include "engine/ParticleSystem.h"
#include "engine/Physics.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "support/Headless.h"

namespace {

using rw::ParticleSystem;
using Stop = rw::ParticleSystemStopBehavior;

// Looser by default than a single float operation needs, because positions here add up over many
// steps. A tolerance of 0 asks for identical values, as the freeze test does.
void ExpectVec(glm::vec3 a, glm::vec3 b, float tol = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// Both vectors must be non-zero. The clamp is needed because the dot product of two normalised
// vectors can round to slightly above 1, where acos returns NaN.
float AngleDeg(glm::vec3 a, glm::vec3 b) {
    const float c = glm::dot(glm::normalize(a), glm::normalize(b));
    return std::acos(std::clamp(c, -1.0f, 1.0f)) * rw::Mathf::Rad2Deg;
}

// The tests count Step(n) as n frames of 1/60 s. The helpers build systems and walls whose
// behaviour can be worked out by hand.
class ParticleSystemTest : public rwtest::HeadlessTest {
protected:
    // A system that does not start by itself, emits nothing over time and lives long,
    // so each test turns on only what it measures.
    ParticleSystem* MakeSystem(const char* name = "Fx", glm::vec3 pos = {0, 0, 0}, glm::vec3 euler = {0, 0, 0},
                               rw::Transform* parent = nullptr) {
        rw::GameObject* go = rw::GameObject::Create(name, parent);
        go->transform()->SetPosition(pos);
        go->transform()->SetEulerAngles(euler);
        auto* ps = go->AddComponent<ParticleSystem>();
        // These fields are written after AddComponent, which is early enough because an automatic
        // start waits for the first step.
        ps->main.playOnAwake = false;
        // Far longer than the few seconds a test runs, so the live count equals the number emitted
        // unless a test shortens the lifetime or ends particles by collision.
        ps->main.startLifetime = 100.0f;
        ps->main.startSpeed = 0.0f;
        ps->emission.rateOverTime = 0.0f;
        return ps;
    }

    // A jet along +Z from `pos`: a straight beam that dies where it lands.
    ParticleSystem* MakeJet(glm::vec3 pos = {0, 0, 0}, float speed = 10.0f) {
        ParticleSystem* ps = MakeSystem("Jet", pos);
        ps->shape.shapeType = rw::ParticleShapeType::Direction;
        ps->main.startSpeed = speed;
        ps->collision.enabled = true;
        ps->collision.lifetimeLoss = 1.0f;
        return ps;
    }

    // A 2 x 2 quad in the plane z = `z`, facing -Z (towards the origin), with u running
    // along +X and v along +Y from (0, 0) at (-1, -1).
    rw::MeshCollider* MakeWall(float z = 5.0f, int layer = 0) {
        auto mesh = std::make_shared<rw::Mesh>("Wall");
        // The object stays at the origin, so the z written into the vertices is also the world z
        // of the wall.
        mesh->SetVertices({{-1, -1, z}, {1, -1, z}, {1, 1, z}, {-1, 1, z}});
        mesh->SetUVs({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
        // Winding decides the facing: for 0, 2, 1 the edges (2, 2, 0) and (2, 0, 0) have the cross
        // product (0, 0, -4), which points at the jets. The first triangle covers the half below
        // the diagonal, the second the half above.
        mesh->SetTriangles({0, 2, 1, 0, 3, 2});
        rw::GameObject* go = rw::GameObject::Create("Wall");
        go->SetLayer(layer);
        auto* mc = go->AddComponent<rw::MeshCollider>();
        mc->SetSharedMesh(mesh);
        return mc;
    }

    // Returns a snapshot by value, so a list taken before a step can be compared with one taken
    // after it.
    std::vector<ParticleSystem::Particle> Particles(const ParticleSystem* ps) {
        std::vector<ParticleSystem::Particle> out;
        ps->GetParticles(out);
        return out;
    }
};

// =============================================================================
// Emission
// =============================================================================

TEST_F(ParticleSystemTest, RateAndBurstsEmitTheirCountsOverTheCycle) {
    // One row describes a system and how long it runs. As nothing dies in that time, expected is
    // both the number emitted and the number alive.
    struct Case {
        const char* name;
        float rate;
        std::vector<rw::ParticleBurst> bursts;
        float duration;
        bool looping;
        float seconds;
        int expected;
    };
    // Some rows by hand: 30 per second over four 0.25 s cycles is 7.5 a cycle, so fractions must
    // carry over to reach 30. The repeating burst fires at 0.5, 0.6 and 0.7 s for 3 * 20. With
    // cycles = 0 a burst fires every 0.25 s until the 1 s duration ends, at 0, 0.25, 0.5 and 0.75
    // s, for 4 * 5.
    const std::vector<Case> cases = {
        {"rate", 120.0f, {}, 5.0f, true, 0.5f, 60},
        {"rate through a loop", 30.0f, {}, 0.25f, true, 1.0f, 30},
        {"rate ends with the cycle", 40.0f, {}, 0.5f, false, 2.0f, 20},
        {"burst at start", 0.0f, {{.time = 0.0f, .count = 30}}, 5.0f, true, 0.05f, 30},
        {"burst not reached yet", 0.0f, {{.time = 0.5f, .count = 30}}, 5.0f, true, 0.4f, 0},
        {"repeating burst", 0.0f, {{.time = 0.5f, .count = 20, .cycles = 3, .interval = 0.1f}}, 5.0f, true, 1.0f, 60},
        {"burst every loop", 0.0f, {{.time = 0.0f, .count = 10}}, 1.0f, true, 2.5f, 30},
        {"endless cycles", 0.0f, {{.time = 0.0f, .count = 5, .cycles = 0, .interval = 0.25f}}, 1.0f, false, 2.0f, 20},
        {"burst past the duration", 0.0f, {{.time = 2.0f, .count = 10}}, 1.0f, true, 3.0f, 0},
        {"rate plus burst", 60.0f, {{.time = 0.25f, .count = 7}}, 5.0f, true, 0.5f, 37},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParticleSystem* ps = MakeSystem();
        ps->emission.rateOverTime = c.rate;
        ps->emission.bursts = c.bursts;
        ps->main.duration = c.duration;
        ps->main.looping = c.looping;
        ps->Play();
        // Rounded and not truncated, because a product such as 23.999998 would otherwise lose a
        // whole step.
        Step(static_cast<int>(std::lround(c.seconds * 60.0f)));
        // A rate can land one particle either side of the exact figure by rounding.
        EXPECT_NEAR(ps->particleCount(), c.expected, c.rate > 0 ? 1 : 0);
        rw::Object::Destroy(ps->gameObject());
        Step();
    }
}

TEST_F(ParticleSystemTest, MaxParticlesCapsTheLiveCount) {
    ParticleSystem* ps = MakeSystem();
    ps->main.maxParticles = 25;
    ps->emission.rateOverTime = 600.0f;
    ps->Play();
    // 600 per second for 0.5 s asks for 300 particles, twelve times the cap.
    Step(30);
    EXPECT_EQ(ps->particleCount(), 25);
    ps->Emit(10);
    EXPECT_EQ(ps->particleCount(), 25);
}

// Splashes: drops placed at a world point with a velocity of their own on top of the
// shape's; a system with its own seed repeats and leaves the shared stream alone.
TEST_F(ParticleSystemTest, EmitAtPlacesDropsAtAPointWithAnAddedVelocity) {
    ParticleSystem* ps = MakeSystem("Splash", {5, 5, 5});
    ps->shape.shapeType = rw::ParticleShapeType::Direction;  // along the system's +Z
    ps->main.startSpeed = 1.0f;
    // The point is in world space and replaces the system's own position, which is why the system
    // sits elsewhere, at (5, 5, 5).
    ps->EmitAt(4, {1, 2, 3}, {2, 0, 0});
    // No step has run yet, so the positions are still the emission point. The velocity is the
    // added (2, 0, 0) plus the shape's (0, 0, 1).
    for (const auto& p : Particles(ps)) {
        ExpectVec(p.position, {1, 2, 3});
        ExpectVec(p.velocity, {2, 0, 1});
    }
    EXPECT_EQ(ps->particleCount(), 4);

    auto seededDraws = [&](uint32_t seed) {
        runtime->BeginWakeBatch();
        rw::GameObject* go = rw::GameObject::Create("Seeded");
        auto* s = go->AddComponent<ParticleSystem>();
        s->useAutoRandomSeed = false;
        s->randomSeed = seed;
        s->main.playOnAwake = false;
        s->main.startSpeed = {0.0f, 10.0f};
        runtime->EndWakeBatch();
        const uint32_t next = rw::Random::Generator().NextUInt();
        s->Emit(3);
        std::vector<float> speeds;
        for (const auto& p : Particles(s)) speeds.push_back(glm::length(p.velocity));
        return std::make_pair(speeds, next);
    };
    rw::RandomGenerator copy;
    // A second generator set to the same state shows which number comes next in the shared stream
    // without drawing from it.
    copy.setState(rw::Random::state());
    const auto a = seededDraws(77);
    EXPECT_EQ(a.second, copy.NextUInt()) << "the shared stream was not drawn from";
    // The shared stream has moved on since the first call, so equal speeds must come from the
    // seed.
    EXPECT_EQ(seededDraws(77).first, a.first) << "the same seed, the same drops";
}

TEST_F(ParticleSystemTest, ParticlesDieAtTheEndOfTheirLifetime) {
    ParticleSystem* ps = MakeSystem();
    ps->main.startLifetime = {0.5f, 1.0f};
    ps->Emit(200);
    Step(27);  // 0.45 s
    EXPECT_EQ(ps->particleCount(), 200);
    Step(18);  // 0.75 s
    // 0.75 s is the middle of the 0.5 to 1 s range, so about 100 of 200 remain. The random spread
    // is around 7, which leaves the limits of 50 and 150 far out of its usual reach.
    const int midway = ps->particleCount();
    EXPECT_GT(midway, 50);
    EXPECT_LT(midway, 150);
    for (const auto& p : Particles(ps)) EXPECT_LT(p.age, p.lifetime);
    Step(18);  // 1.05 s
    EXPECT_EQ(ps->particleCount(), 0);
}

// =============================================================================
// Play, stop, clear, children
// =============================================================================

TEST_F(ParticleSystemTest, StopEmittingLetsParticlesFinishWhileStopAndClearEndsAtOnce) {
    for (Stop behaviour : {Stop::StopEmitting, Stop::StopEmittingAndClear}) {
        const bool clear = behaviour == Stop::StopEmittingAndClear;
        SCOPED_TRACE(clear ? "stop and clear" : "stop emitting");
        ParticleSystem* ps = MakeSystem();
        auto* renderer = ps->GetComponent<rw::ParticleRenderer>();
        ps->main.startLifetime = 0.5f;
        ps->emission.rateOverTime = 100.0f;
        ps->Play();
        Step(30);
        ASSERT_TRUE(ps->isPlaying());
        ASSERT_TRUE(ps->isEmitting());
        const int live = ps->particleCount();
        ASSERT_GT(live, 40);

        ps->Stop(true, behaviour);
        EXPECT_FALSE(ps->isEmitting());
        // Playing outlasts emitting: with StopEmitting the system stays playing while particles
        // are alive, with the clearing stop it ends in the call itself.
        EXPECT_EQ(ps->isPlaying(), !clear);
        EXPECT_EQ(ps->particleCount(), clear ? 0 : live);
        // The draw list must be emptied by the call too, without waiting for a step, or the
        // cleared particles could be drawn once more.
        if (clear) {
            EXPECT_TRUE(renderer->particles.empty());
        }

        Step(6);  // no new particles; the old ones age on
        EXPECT_LE(ps->particleCount(), clear ? 0 : live - 5);
        EXPECT_EQ(ps->isPlaying(), !clear);
        Step(30);
        EXPECT_EQ(ps->particleCount(), 0);
        EXPECT_FALSE(ps->isPlaying());  // the last particle took the playing state with it
        EXPECT_TRUE(renderer->particles.empty());

        ps->Play();  // starts a fresh cycle
        Step(6);
        EXPECT_TRUE(ps->isEmitting());
        EXPECT_NEAR(ps->particleCount(), 10, 1);
        rw::Object::Destroy(ps->gameObject());
        Step();
    }
}

TEST_F(ParticleSystemTest, ANonLoopingSystemStopsItselfAfterItsLastParticle) {
    ParticleSystem* ps = MakeSystem();
    ps->main.looping = false;
    ps->main.duration = 0.25f;
    ps->main.startLifetime = 0.25f;
    ps->emission.rateOverTime = 60.0f;
    ps->Play();
    // Emission ended at 0.25 s, but particles born after 0.05 s are still alive at 0.3 s.
    Step(18);  // 0.3 s
    EXPECT_FALSE(ps->isEmitting());
    EXPECT_TRUE(ps->isPlaying());
    EXPECT_GT(ps->particleCount(), 0);
    // At 0.6 s even the last particle, born by 0.25 s and living 0.25 s, is gone.
    Step(18);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->isPlaying());
}

TEST_F(ParticleSystemTest, PlayAndStopReachChildSystemsOnlyWhenAsked) {
    ParticleSystem* parent = MakeSystem("Parent");
    ParticleSystem* child = MakeSystem("Child", {0, 0, 0}, {0, 0, 0}, parent->transform());
    ParticleSystem* grandchild = MakeSystem("Grandchild", {0, 0, 0}, {0, 0, 0}, child->transform());
    for (ParticleSystem* ps : {parent, child, grandchild}) ps->emission.rateOverTime = 60.0f;

    parent->Play(false);
    EXPECT_TRUE(parent->isPlaying());
    EXPECT_FALSE(child->isPlaying());
    // The parent is already playing here; the call still has to pass on to the child and, below
    // it, to the grandchild.
    parent->Play(true);
    EXPECT_TRUE(child->isPlaying());
    EXPECT_TRUE(grandchild->isPlaying());
    Step(10);
    EXPECT_GT(grandchild->particleCount(), 0);

    parent->Stop(false, Stop::StopEmittingAndClear);
    EXPECT_FALSE(parent->isPlaying());
    EXPECT_TRUE(child->isEmitting());
    parent->Stop(true, Stop::StopEmitting);
    EXPECT_FALSE(child->isEmitting());
    EXPECT_FALSE(grandchild->isEmitting());
    EXPECT_GT(grandchild->particleCount(), 0);
    parent->Clear(true);
    EXPECT_EQ(child->particleCount(), 0);
    EXPECT_EQ(grandchild->particleCount(), 0);
}

// playOnAwake is on unless switched off, and the start waits for the first step. That gap is what
// lets the code that creates a system stop or reconfigure it first.
TEST_F(ParticleSystemTest, PlayOnAwakeStartsAtTheFirstStepUnlessStoppedFirst) {
    rw::GameObject* a = rw::GameObject::Create("A");
    auto* autoPlay = a->AddComponent<ParticleSystem>();
    autoPlay->emission.rateOverTime = 60.0f;
    rw::GameObject* b = rw::GameObject::Create("B");
    auto* stopped = b->AddComponent<ParticleSystem>();
    stopped->emission.rateOverTime = 60.0f;
    stopped->Stop(false);  // what a gun does before its first frame
    rw::GameObject* c = rw::GameObject::Create("C");
    auto* off = c->AddComponent<ParticleSystem>();
    off->main.playOnAwake = false;  // set after AddComponent: still counts

    // Adding a ParticleSystem brings its renderer along, which the tests that read the draw list
    // rely on.
    EXPECT_NE(autoPlay->GetComponent<rw::ParticleRenderer>(), nullptr);
    Step(6);
    EXPECT_TRUE(autoPlay->isPlaying());
    EXPECT_NEAR(autoPlay->particleCount(), 6, 1);
    EXPECT_FALSE(stopped->isPlaying());
    EXPECT_EQ(stopped->particleCount(), 0);
    EXPECT_FALSE(off->isPlaying());

    // Deactivation stops and clears; coming back plays again.
    a->SetActive(false);
    EXPECT_EQ(autoPlay->particleCount(), 0);
    EXPECT_FALSE(autoPlay->isPlaying());
    Step(3);
    a->SetActive(true);
    Step(6);
    EXPECT_TRUE(autoPlay->isPlaying());
    // About 6 again and not 12, so the count starts over.
    EXPECT_NEAR(autoPlay->particleCount(), 6, 1);
}

TEST_F(ParticleSystemTest, ATimeScaleOfZeroFreezesParticles) {
    ParticleSystem* ps = MakeSystem();
    ps->main.startSpeed = 3.0f;
    ps->main.startLifetime = 1.0f;
    ps->emission.rateOverTime = 60.0f;
    ps->Play();
    Step(10);
    const auto before = Particles(ps);
    rw::Time::SetTimeScale(0.0f);
    Step(30);
    const auto after = Particles(ps);
    ASSERT_EQ(before.size(), after.size());
    for (size_t i = 0; i < before.size(); ++i) ExpectVec(before[i].position, after[i].position, 0.0f);
}

// =============================================================================
// Shapes
// =============================================================================

TEST_F(ParticleSystemTest, ShapesSendParticlesWithinTheirAngleAroundForward) {
    struct Case {
        const char* name;
        rw::ParticleShapeType type;
        float angle;
        float radius;
    };
    // The beam row sets an angle of 45 to show that Direction ignores it; its radius may still
    // spread the starting points.
    const Case cases[] = {
        {"cone", rw::ParticleShapeType::Cone, 30.0f, 0.0f},
        {"wide cone with a base", rw::ParticleShapeType::Cone, 60.0f, 0.5f},
        {"fan", rw::ParticleShapeType::Fan, 20.0f, 0.0f},
        {"beam", rw::ParticleShapeType::Direction, 45.0f, 0.2f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Turned and tilted so the local axes are not the world's.
        ParticleSystem* ps = MakeSystem("Shape", {1, 2, 3}, {-20, 90, 30});
        ps->shape.shapeType = c.type;
        ps->shape.angle = c.angle;
        ps->shape.radius = c.radius;
        ps->main.startSpeed = 4.0f;
        // The particles are read before any step, so their positions are the starting points on
        // the shape.
        ps->Emit(400);
        const rw::Transform* t = ps->transform();
        const float expectedSpread = c.type == rw::ParticleShapeType::Direction ? 0.0f : c.angle;
        float widest = 0.0f;
        for (const auto& p : Particles(ps)) {
            EXPECT_NEAR(glm::length(p.velocity), 4.0f, 1e-3f);
            const float a = AngleDeg(p.velocity, t->forward());
            EXPECT_LE(a, expectedSpread + 0.01f);
            widest = std::max(widest, a);
            const glm::vec3 offset = p.position - t->position();
            EXPECT_LE(glm::length(offset), c.radius + 1e-4f);
            EXPECT_NEAR(glm::dot(offset, t->forward()), 0.0f, 1e-4f);  // starts on the shape's plane
            // A fan is flat: it spreads to the left and right but has no part along the system's
            // own up axis.
            if (c.type == rw::ParticleShapeType::Fan) {
            EXPECT_NEAR(glm::dot(p.velocity, t->up()), 0.0f, 1e-3f);
        }
        }
        EXPECT_GE(widest, expectedSpread * 0.9f);  // the whole spread is used
        rw::Object::Destroy(ps->gameObject());
        Step();
    }
}

// =============================================================================
// Collisions
// =============================================================================

TEST_F(ParticleSystemTest, AJetAtAWallReportsWhereItHits) {
    rw::MeshCollider* wall = MakeWall(5.0f);
    ParticleSystem* jet = MakeJet({0.4f, -0.2f, 0.0f});
    std::vector<rw::ParticleCollisionEvent> hits;
    jet->onParticleCollision.AddListener([&](const rw::ParticleCollisionEvent& e) { hits.push_back(e); });
    jet->Emit(5);
    Step(40);  // 5 units at 10 per second: the hit comes in the 30th step

    ASSERT_EQ(hits.size(), 5u);
    for (const auto& e : hits) {
        ExpectVec(e.point, {0.4f, -0.2f, 5.0f});
        ExpectVec(e.normal, {0, 0, -1});
        // The wall maps x and y from -1..1 to 0..1: (0.4 + 1) / 2 = 0.7 and, for v, (-0.2 + 1) / 2
        // = 0.4.
        EXPECT_NEAR(e.textureCoord.x, 0.7f, 1e-3f);
        EXPECT_NEAR(e.textureCoord.y, 0.4f, 1e-3f);
        // At x = 0.4, y = -0.2 the point is below the diagonal y = x, which belongs to the first
        // triangle.
        EXPECT_EQ(e.triangleIndex, 0);
        EXPECT_EQ(e.collider.Get(), wall);
        // The event carries the velocity on arrival, before bounce and dampening change it.
        ExpectVec(e.velocity, {0, 0, 10});
        EXPECT_NEAR(e.speed, 10.0f, 1e-3f);
        EXPECT_NEAR(e.distanceTravelled, 5.0f, 1e-3f);
        EXPECT_EQ(e.system.Get(), jet);
    }
    EXPECT_EQ(jet->particleCount(), 0);  // a lifetime loss of 1 ends them at the wall
}

TEST_F(ParticleSystemTest, HitsFollowTheShapeHitAndGravity) {
    // A box wall turned 90 degrees: its face towards the jet points along -Z.
    rw::GameObject* boxGo = rw::GameObject::Create("Box");
    boxGo->transform()->SetPosition({0, 0, 6});
    boxGo->transform()->SetEulerAngles({0, 90, 0});
    auto* box = boxGo->AddComponent<rw::BoxCollider>();
    box->SetSize({2, 4, 4});  // after the turn: 4 wide, 4 high, 2 deep -> front face at z = 5

    ParticleSystem* jet = MakeJet({0, 1, 0});
    jet->main.gravityModifier = 1.0f;
    std::vector<rw::ParticleCollisionEvent> hits;
    jet->onParticleCollision.AddListener([&](const rw::ParticleCollisionEvent& e) { hits.push_back(e); });
    jet->Emit(1);
    Step(40);

    ASSERT_EQ(hits.size(), 1u);
    const rw::ParticleCollisionEvent& e = hits[0];
    EXPECT_NEAR(e.point.z, 5.0f, 1e-3f);
    ExpectVec(e.normal, {0, 0, -1});
    EXPECT_EQ(e.collider.Get(), box);
    // A box has no triangles, and -1 says so.
    EXPECT_EQ(e.triangleIndex, -1);
    // Half a second of falling (stepped at 60 per second): about g t^2 / 2 lower.
    EXPECT_NEAR(e.point.y, 1.0f - 0.5f * 9.81f * 0.25f, 0.05f);
    EXPECT_LT(e.velocity.y, -4.5f);
    // Gravity bends the path, so it is longer than the 5 units straight ahead.
    EXPECT_GT(e.distanceTravelled, 5.0f);
}

TEST_F(ParticleSystemTest, TheLayerMaskChoosesWhatParticlesMeet) {
    const int env = rw::LayerMask::NameToLayer("Environment");
    rw::MeshCollider* near = MakeWall(5.0f, env);
    rw::MeshCollider* far = MakeWall(8.0f, 0);
    struct Case {
        uint32_t mask;
        rw::Collider* expected;
    };
    // ~(1u << env) clears the one bit of the near wall's layer: the particles pass through it and
    // meet the wall at z = 8. A mask of 0 lets them pass both.
    const Case cases[] = {
        {rw::Physics::AllLayers, near},
        {~(1u << env), far},
        {1u << env, near},
        {0u, nullptr},
    };
    for (const Case& c : cases) {
        ParticleSystem* jet = MakeJet({0, 0, 0}, 20.0f);
        jet->collision.collidesWith = c.mask;
        jet->main.startLifetime = 0.7f;
        std::vector<rw::Collider*> met;
        jet->onParticleCollision.AddListener([&](const rw::ParticleCollisionEvent& e) { met.push_back(e.collider); });
        jet->Emit(3);
        // At 20 per second the far wall is reached after 0.4 s, or 24 steps. 45 steps also outlast
        // the 0.7 s lifetime, so with mask 0 the particles are gone before the case ends.
        Step(45);
        if (c.expected) {
            ASSERT_EQ(met.size(), 3u);
            for (rw::Collider* m : met) EXPECT_EQ(m, c.expected);
        } else {
            EXPECT_TRUE(met.empty());
        }
        rw::Object::Destroy(jet->gameObject());
        Step();
    }
}

TEST_F(ParticleSystemTest, TheSkipCountReportsEveryNPlusOnethCollisionAcrossSteps) {
    MakeWall(1.0f);
    struct Case {
        int skip;
        int particlesPerStep;
        int expected;  // reports out of 9 collisions
    };
    // The first collision is reported and then every (skip + 1)th: with skip 3 that is the 1st,
    // 5th and 9th, hence 3 and not 9 / 4 = 2. A negative skip acts like 0.
    const Case cases[] = {{0, 9, 9}, {2, 9, 3}, {2, 1, 3}, {3, 1, 3}, {8, 9, 1}, {-1, 9, 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE("skip " + std::to_string(c.skip) + ", " + std::to_string(c.particlesPerStep) + " per step");
        ParticleSystem* jet = MakeJet({0, 0, 0}, 10.0f);
        jet->collision.skipCount = c.skip;
        int reports = 0;
        jet->onParticleCollision.AddListener([&](const rw::ParticleCollisionEvent&) { ++reports; });
        // With one particle per step the hits fall in nine different steps, so the count of
        // skipped collisions has to survive from one step to the next; with 9 they come together.
        for (int emitted = 0; emitted < 9; emitted += c.particlesPerStep) {
            jet->Emit(c.particlesPerStep);
            Step();
        }
        Step(20);
        EXPECT_EQ(jet->particleCount(), 0);  // all 9 collided
        EXPECT_EQ(reports, c.expected);
        rw::Object::Destroy(jet->gameObject());
        Step();
    }
}

TEST_F(ParticleSystemTest, BounceDampenAndLifetimeLossShapeTheResponse) {
    // 2.05 lies between the reach of 12 moves, 2.0, and of 13, about 2.17, so rounding cannot
    // shift the hit to another step.
    MakeWall(2.05f);
    struct Case {
        float bounce, dampen, lifetimeLoss;
        bool survives;
        float speedAfter;
    };
    // Head-on, the speed afterwards is 10 * bounce * (1 - dampen): 10 * 0.5 * 1 = 5 in the second
    // row, 10 * 1 * 0.5 = 5 in the third. A lifetime loss of 1 ends the particle whatever the
    // bounce.
    const Case cases[] = {
        {1.0f, 0.0f, 0.0f, true, 10.0f},
        {0.5f, 0.0f, 0.25f, true, 5.0f},
        {1.0f, 0.5f, 0.5f, true, 5.0f},
        {1.0f, 0.0f, 1.0f, false, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bounce);
        ParticleSystem* jet = MakeJet({0, 0, 0}, 10.0f);
        jet->main.startLifetime = 1.0f;
        jet->collision.bounce = c.bounce;
        jet->collision.dampen = c.dampen;
        jet->collision.lifetimeLoss = c.lifetimeLoss;
        jet->Emit(1);
        // Held where it was placed in step 1, it moves from step 2: 2.05 units at 10 per
        // second take 13 moves, so step 14 hits and step 15 moves back.
        Step(15);
        ASSERT_EQ(jet->particleCount(), c.survives ? 1 : 0);
        if (c.survives) {
            const auto p = Particles(jet)[0];
            ExpectVec(p.velocity, {0, 0, -c.speedAfter});
            EXPECT_LT(p.position.z, 2.05f);
            // The loss is a share of the start lifetime, 1 s here, and is added to the age: a loss
            // of 0.25 gives 0.233 + 0.25 = 0.483. The 14 comes from 15 steps less the first, in
            // which the particle is held.
            EXPECT_NEAR(p.age, 14.0f / 60.0f + c.lifetimeLoss, 1e-3f);
        }
        rw::Object::Destroy(jet->gameObject());
        Step();
    }
}

TEST_F(ParticleSystemTest, ListenersMayStopOrEmitFromTheHook) {
    MakeWall(1.0f);
    ParticleSystem* jet = MakeJet();
    int calls = 0;
    jet->onParticleCollision.AddListener([&](const rw::ParticleCollisionEvent&) {
        // The guard matters: without it each further hit would clear the system and emit two more,
        // and the chain would not end.
        if (++calls == 1) {
            // The clear and the emit change the particle list while the step's hits are still
            // being reported, so the reports must not depend on that list staying as it was.
            jet->Stop(false, Stop::StopEmittingAndClear);
            jet->Emit(2);
        }
    });
    jet->Emit(20);
    // All 20 start together and arrive in the same step, within these 8. The two new ones then
    // need about 6 moves of their own, so they are not in the first count.
    Step(8);
    EXPECT_EQ(calls, 20);  // every hit of the step is reported, then the two new ones
    Step(10);
    EXPECT_EQ(calls, 22);
    EXPECT_EQ(jet->particleCount(), 0);
}

// =============================================================================
// Sub-emitters
// =============================================================================

TEST_F(ParticleSystemTest, CollisionSubEmittersFollowTheirProbability) {
    MakeWall(3.0f);
    struct Case {
        float probability;
        int minChildren, maxChildren;
    };
    // Each hit may emit 2 particles, so 20 hits give 40 at probability 1 and about 20 at 0.5; the
    // limits of 10 and 30 leave room for chance.
    const Case cases[] = {{0.0f, 0, 0}, {1.0f, 40, 40}, {0.5f, 10, 30}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.probability);
        ParticleSystem* jet = MakeJet({0, 0, 0}, 15.0f);
        ParticleSystem* splash = MakeSystem("Splash", {0, 0, 0}, {0, 0, 0}, jet->transform());
        splash->emission.rateOverTime = 1000.0f;  // ignored: a sub-emitter only emits when triggered
        splash->Play();
        const int index = jet->subEmitters.AddSubEmitter(splash, rw::SubEmitterType::Collision, c.probability, 2);
        ASSERT_EQ(index, 0);
        jet->Emit(20);
        Step(30);
        EXPECT_GE(splash->particleCount(), c.minChildren);
        EXPECT_LE(splash->particleCount(), c.maxChildren);
        // The drops have a start speed of 0 and stay at the hit, so z can still be checked some
        // steps later.
        for (const auto& p : Particles(splash)) EXPECT_NEAR(p.position.z, 3.0f, 0.01f);  // born at the hits
        rw::Object::Destroy(jet->gameObject());
        Step();
    }
}

TEST_F(ParticleSystemTest, DeathAndBirthSubEmittersAndTheirSettings) {
    ParticleSystem* parent = MakeSystem("Parent");
    parent->main.startLifetime = 0.5f;
    parent->main.startSpeed = 2.0f;
    parent->shape.shapeType = rw::ParticleShapeType::Direction;
    ParticleSystem* births = MakeSystem("Births");
    ParticleSystem* deaths = MakeSystem("Deaths");
    deaths->main.startSpeed = 0.0f;
    parent->subEmitters.AddSubEmitter(births, rw::SubEmitterType::Birth, 1.0f, 1);
    // The last two arguments are the number of particles per death and the share of the parent's
    // velocity they take over.
    parent->subEmitters.AddSubEmitter(deaths, rw::SubEmitterType::Death, 1.0f, 3, 1.0f);

    parent->Emit(4);
    // Births fire inside Emit, before any step: one for each of the four.
    EXPECT_EQ(births->particleCount(), 4);
    Step(40);
    EXPECT_EQ(parent->particleCount(), 0);
    // Four deaths with three particles each. ASSERT is used since an empty list would pass the
    // loop below unnoticed.
    ASSERT_EQ(deaths->particleCount(), 12);
    for (const auto& p : Particles(deaths)) {
        ExpectVec(p.velocity, {0, 0, 2.0f});  // all of the parent's velocity inherited
        // Born where the parent died (0.5 s at 2 per second), moving on since.
        EXPECT_NEAR(p.position.z - 2.0f * p.age, 1.0f, 1e-3f);
    }

    // The probability setter clamps; an index out of range is refused with a message.
    parent->subEmitters.SetSubEmitterEmitProbability(1, 3.0f);
    EXPECT_FLOAT_EQ(parent->subEmitters.GetSubEmitterEmitProbability(1), 1.0f);
    parent->subEmitters.SetSubEmitterEmitProbability(5, 0.5f);
    EXPECT_TRUE(log.Contains("out of range"));
    // A system cannot be its own sub-emitter; AddSubEmitter answers -1 in place of an index.
    EXPECT_EQ(parent->subEmitters.AddSubEmitter(parent, rw::SubEmitterType::Death), -1);

    // A destroyed sub-emitter is skipped.
    rw::Object::Destroy(deaths->gameObject());
    Step();
    parent->Emit(1);
    // Within these steps the new particle dies and its Death entry comes up, although the system
    // it points to is gone.
    Step(40);
    EXPECT_EQ(parent->particleCount(), 0);
}

// =============================================================================
// Space, drawing, repeats
// =============================================================================

TEST_F(ParticleSystemTest, LocalParticlesMoveWithTheEmitterAndWorldOnesDoNot) {
    for (auto space : {rw::ParticleSimulationSpace::World, rw::ParticleSimulationSpace::Local}) {
        ParticleSystem* ps = MakeSystem("Space", {0, 0, 0});
        ps->main.simulationSpace = space;
        ps->main.startSpeed = 1.0f;
        ps->shape.shapeType = rw::ParticleShapeType::Direction;
        ps->Emit(1);
        Step(30);  // held in the first step, then 29 moves along +Z
        ps->transform()->SetPosition({5, 0, 0});
        ps->transform()->SetEulerAngles({0, 90, 0});  // forward is now +X
        // This step moves the particle for the 30th time and refreshes the draw list, which is
        // compared with the particle below.
        Step();
        // GetParticles gives world coordinates in both spaces: the local particle at (0, 0, 0.5)
        // turns with the emitter to (0.5, 0, 0) and shifts to (5.5, 0, 0).
        const auto p = Particles(ps)[0];
        const auto drawn = ps->GetComponent<rw::ParticleRenderer>()->particles[0];
        if (space == rw::ParticleSimulationSpace::World) {
            ExpectVec(p.position, {0, 0, 30.0f / 60.0f});
            ExpectVec(p.velocity, {0, 0, 1});
        } else {
            ExpectVec(p.position, {5.0f + 30.0f / 60.0f, 0, 0});
            ExpectVec(p.velocity, {1, 0, 0});
        }
        ExpectVec(drawn.position, p.position);
        ExpectVec(drawn.velocity, p.velocity);
        rw::Object::Destroy(ps->gameObject());
        Step();
    }
}

TEST_F(ParticleSystemTest, AMovingEmitterSpreadsAFramesParticlesAlongItsPath) {
    ParticleSystem* ps = MakeSystem();
    ps->emission.rateOverTime = 600.0f;  // 10 a frame
    ps->Play();
    Step();
    ps->transform()->SetPosition({1, 0, 0});
    Step();
    std::vector<float> xs;
    for (const auto& p : Particles(ps))
        if (p.age < 1.0f / 60.0f) xs.push_back(p.position.x);
    ASSERT_GE(xs.size(), 9u);
    // Ten particles spread evenly over 1 unit span about 0.9; if they all started at the new
    // position the span would be 0.
    EXPECT_GT(*std::max_element(xs.begin(), xs.end()) - *std::min_element(xs.begin(), xs.end()), 0.7f);
}

TEST_F(ParticleSystemTest, TheRendererGetsSizeAndColourOverLifetime) {
    ParticleSystem* ps = MakeSystem("Fx", {0, 0, 0});
    ps->transform()->SetLocalScale({2, 2, 2});
    ps->main.startLifetime = 1.0f;
    ps->main.startSize = 0.5f;
    ps->main.startColor = glm::vec4(1.0f, 0.5f, 0.25f, 1.0f);
    ps->sizeOverLifetime.enabled = true;
    // The curve falls from 1 at birth to 0 at the end of life, as does the alpha below; both are
    // factors on the start values.
    ps->sizeOverLifetime.size = rw::AnimationCurve::Linear(0, 1, 1, 0);
    ps->colorOverLifetime.enabled = true;
    ps->colorOverLifetime.color.start = glm::vec4(1.0f);
    ps->colorOverLifetime.color.end = glm::vec4(1.0f, 1.0f, 1.0f, 0.0f);
    ps->Emit(3);
    auto* renderer = ps->GetComponent<rw::ParticleRenderer>();
    Step();  // drawn where they were placed
    ASSERT_EQ(renderer->particles.size(), 3u);
    EXPECT_NEAR(renderer->particles[0].size, 1.0f, 1e-4f);  // scale 2 doubles the start size
    // After 30 steps, the first of them held, the age is 29/60 = 0.483, so size and alpha are both
    // about 0.517, inside the 0.02 tolerance.
    Step(29);
    ASSERT_EQ(renderer->particles.size(), 3u);
    for (const auto& d : renderer->particles) {
        EXPECT_NEAR(d.size, 0.5f, 0.02f);  // half-way through life: half the size
        EXPECT_NEAR(d.color.a, 0.5f, 0.02f);
        EXPECT_NEAR(d.color.g, 0.5f, 1e-4f);
    }
}

TEST_F(ParticleSystemTest, EmittedParticlesAreDrawnWhereTheyStartThenMove) {
    ParticleSystem* ps = MakeSystem("Fx", {0, 1, 0});
    ps->main.startSpeed = 6.0f;
    ps->shape.shapeType = rw::ParticleShapeType::Direction;
    ps->Emit(1);
    // The first step leaves a new particle in place, so it is seen at its origin; the second moves
    // it 6 / 60 = 0.1.
    Step();
    ExpectVec(Particles(ps)[0].position, {0, 1, 0});
    Step();
    ExpectVec(Particles(ps)[0].position, {0, 1, 0.1f});
}

// Builds a runtime of its own from the seed, so the seed test below does without the fixture. The
// runtime is gone at return, which is why the particles are copied out by value. The system starts
// by itself, as playOnAwake is left on.
std::vector<ParticleSystem::Particle> RunSeeded(uint32_t seed) {
    rw::RuntimeOptions options;
    options.inMemoryPrefs = true;
    options.seed = seed;
    rw::Runtime runtime(options);
    rw::GameObject* go = rw::GameObject::Create("Fx");
    auto* ps = go->AddComponent<ParticleSystem>();
    ps->main.startSpeed = {2.0f, 6.0f};
    ps->main.startLifetime = {1.0f, 3.0f};
    ps->main.startSize = {0.1f, 0.3f};
    ps->main.gravityModifier = 0.5f;
    ps->emission.rateOverTime = 200.0f;
    ps->shape.angle = 35.0f;
    runtime.StepFrames(60, 1.0f / 60.0f);
    std::vector<ParticleSystem::Particle> out;
    ps->GetParticles(out);
    return out;
}

TEST(ParticleSystemSeedTest, AFixedSeedRepeatsTheRunExactly) {
    const auto a = RunSeeded(7), b = RunSeeded(7), c = RunSeeded(8);
    ASSERT_EQ(a.size(), b.size());
    // About 200 are expected: 200 per second for 1 s with a lifetime of at least 1 s. The check
    // keeps two empty runs from passing as equal.
    ASSERT_GT(a.size(), 100u);
    bool differs = a.size() != c.size();
    for (size_t i = 0; i < a.size(); ++i) {
        // Compared with ==, not within a tolerance: the same seed must give the same values.
        EXPECT_EQ(a[i].position, b[i].position);
        EXPECT_EQ(a[i].size, b[i].size);
        // Runs with different seeds may hold different numbers of particles, hence the index check
        // on c.
        if (i < c.size() && a[i].position != c[i].position) differs = true;
    }
    EXPECT_TRUE(differs);
}

} // namespace
