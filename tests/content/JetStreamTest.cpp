// The drawn water of a jet: its streams start at the nozzle and end where the water
// lands, follow the nozzle as it moves and turns, fan out across a flat spray, splash
// back along the reflection about the surface, and go once the water is off.
#include <gtest/gtest.h>

#include "content/JetStream.h"
#include "engine/BoxCollider.h"
#include "engine/GameObject.h"
#include "engine/ParticleRenderer.h"
#include "engine/ParticleSystem.h"
#include "engine/Physics.h"
#include "support/Headless.h"

using rw::GameObject;

namespace {

class JetStreamTest : public rwtest::HeadlessTest {
protected:
    // A wall whose face (normal -Z) lies at z = 3, a jet at the origin aimed along +Z.
    void Build(rw::ParticleShapeType shape = rw::ParticleShapeType::Direction, float angle = 0.0f, int streams = 1) {
        runtime->BeginWakeBatch();
        GameObject* wall = GameObject::Create("Wall");
        wall->transform()->SetPosition({0, 0, 3.1f});
        auto* box = wall->AddComponent<rw::BoxCollider>();
        box->SetSize({20, 20, 0.2f});
        nozzle = GameObject::Create("Nozzle");
        jet = nozzle->AddComponent<rw::ParticleSystem>();
        jet->main.playOnAwake = false;
        jet->main.startSpeed = 20.0f;
        jet->main.startLifetime = 0.5f;
        jet->main.maxParticles = 400;
        jet->emission.rateOverTime = 300.0f;
        jet->shape.shapeType = shape;
        jet->shape.angle = angle;
        jet->collision.enabled = true;
        jet->collision.lifetimeLoss = 1.0f;
        GameObject* splashGo = GameObject::Create("Splash");
        splash = splashGo->AddComponent<rw::ParticleSystem>();
        splash->main.playOnAwake = false;
        splash->main.startSpeed = 0.5f;
        splash->main.startLifetime = 1.0f;
        splash->main.maxParticles = 120;
        splash->emission.rateOverTime = 0.0f;
        splash->shape.shapeType = rw::ParticleShapeType::Cone;
        splash->shape.angle = 40.0f;
        GameObject* streamGo = GameObject::Create("Stream");
        stream = streamGo->AddComponent<content::JetStream>();
        stream->jet = jet;
        stream->splash = splash;
        stream->streams = streams;
        stream->splashPerSecond = 600.0f;
        runtime->EndWakeBatch();
        rw::Physics::SyncTransforms();
    }
    const std::vector<rw::ParticleInstance>& Ribbon() const {
        return stream->gameObject()->GetComponent<rw::ParticleRenderer>()->particles;
    }

    GameObject* nozzle = nullptr;
    rw::ParticleSystem* jet = nullptr;
    rw::ParticleSystem* splash = nullptr;
    content::JetStream* stream = nullptr;
};

void ExpectNear(const glm::vec3& a, const glm::vec3& b, float tolerance, const char* what) {
    EXPECT_LT(glm::length(a - b), tolerance) << what << ": (" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x
                                             << ", " << b.y << ", " << b.z << ")";
}

TEST_F(JetStreamTest, TheStreamRunsFromTheNozzleToWhereTheWaterLandsAndFollowsTheNozzle) {
    Build();
    Step(5);
    EXPECT_TRUE(Ribbon().empty()) << "no water, no stream";
    jet->Play(false);
    Step(30);  // half a second: the stream has reached the wall
    ASSERT_EQ(stream->arcs().size(), 1u);
    const auto& arc = stream->arcs()[0];
    ASSERT_TRUE(arc.landed);
    ExpectNear(arc.hitPoint, {0, 0, 3.0f}, 0.02f, "lands on the wall's face");
    ExpectNear(arc.hitNormal, {0, 0, -1}, 1e-3f, "the face's normal");
    ASSERT_GE(Ribbon().size(), 4u);
    ExpectNear(Ribbon().front().position, {0, 0, 0}, 1e-4f, "starts at the nozzle");
    ExpectNear(Ribbon().back().position, arc.hitPoint, 1e-4f, "ends at the hit");

    // Moved and turned 20 degrees right: it starts at the new nozzle and lands further right.
    nozzle->transform()->SetPosition({0.5f, 0.2f, 0.0f});
    nozzle->transform()->SetEulerAngles({0, 20, 0});
    Step();
    const auto& moved = stream->arcs()[0];
    ASSERT_TRUE(moved.landed);
    ExpectNear(Ribbon().front().position, {0.5f, 0.2f, 0.0f}, 1e-4f, "starts at the moved nozzle");
    ExpectNear(moved.hitPoint, {0.5f + 3.0f * std::tan(glm::radians(20.0f)), 0.2f, 3.0f}, 0.03f, "along the turned jet");
    ExpectNear(Ribbon().back().position, moved.hitPoint, 1e-4f, "ends at the new hit");
}

TEST_F(JetStreamTest, AStreamGrowsFromTheNozzleAndLeavesItWhenTheWaterStops) {
    Build();
    jet->Play(false);
    Step(3);  // 0.05 s at 20 m/s: a metre out
    EXPECT_NEAR(stream->drawnTo(), 1.0f, 0.05f);
    EXPECT_LT(glm::length(Ribbon().back().position), 1.05f) << "not yet at the wall";
    Step(30);
    jet->Stop(false);
    Step(3);
    EXPECT_GT(stream->drawnFrom(), 0.9f) << "the tail has left the nozzle";
    EXPECT_GT(glm::length(Ribbon().front().position), 0.9f);
    Step(30);
    EXPECT_TRUE(Ribbon().empty()) << "the last water has landed";
}

TEST_F(JetStreamTest, AFanSpreadsItsStreamsAcrossItsPlaneAndTheNozzleTurnTurnsThem) {
    Build(rw::ParticleShapeType::Fan, 20.0f, 5);
    jet->Play(false);
    Step(30);
    ASSERT_EQ(stream->arcs().size(), 5u);
    const float edge = 3.0f * std::tan(glm::radians(20.0f));
    EXPECT_NEAR(stream->arcs().front().hitPoint.x, -edge, 0.03f);
    EXPECT_NEAR(stream->arcs().back().hitPoint.x, edge, 0.03f);
    EXPECT_NEAR(stream->arcs().back().hitPoint.y, 0.0f, 0.01f) << "a flat fan";
    nozzle->transform()->SetEulerAngles({0, 0, 90});  // the nozzle turned: a standing fan
    Step();
    EXPECT_NEAR(std::abs(stream->arcs().back().hitPoint.y), edge, 0.03f);
    EXPECT_NEAR(stream->arcs().back().hitPoint.x, 0.0f, 0.01f);
    // Two strips a stream, each at most a point per segment and its two ends.
    EXPECT_LE(Ribbon().size(), static_cast<size_t>(5 * 2 * (stream->segments + 2)));
}

TEST_F(JetStreamTest, SplashesFlyOffAlongTheReflectionAboutTheSurface) {
    struct Case {
        glm::vec3 in, normal, out;
    };
    for (const Case& c : {Case{{0, 0, 1}, {0, 0, -1}, {0, 0, -1}}, Case{{1, 0, 1}, {0, 0, -1}, {1, 0, -1}},
                          Case{{0, -2, 1}, {0, 1, 0}, {0, 2, 1}}, Case{{3, 0, 0}, {0, 1, 0}, {3, 0, 0}}})
        ExpectNear(content::JetStream::Bounce(c.in, c.normal), c.out, 1e-5f, "reflection");

    // Aimed 40 degrees to the right at the wall: the drops go back towards the jet and
    // on to the right, as the reflected water does.
    Build();
    nozzle->transform()->SetEulerAngles({0, 40, 0});
    stream->bounceShare = 0.5f;
    jet->Play(false);
    Step(30);
    std::vector<rw::ParticleSystem::Particle> drops;
    splash->GetParticles(drops);
    ASSERT_GT(drops.size(), 20u);
    EXPECT_LE(static_cast<int>(drops.size()), splash->main.maxParticles);
    glm::vec3 mean(0.0f);
    for (const auto& d : drops) mean += d.velocity;
    mean /= static_cast<float>(drops.size());
    EXPECT_GT(mean.x, 1.0f) << "along the surface, the way the jet went";
    EXPECT_LT(mean.z, -1.0f) << "off the surface";
}

} // namespace
