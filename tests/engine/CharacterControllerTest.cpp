// The character controller: walking on a floor, sliding along walls, being stopped
// by boxes, climbing small steps and gentle ramps only, falling off edges with
// gravity, ceilings, overlaps at the start, and being a collider for ray casts.
#include <cmath>

#include <gtest/gtest.h>

#include "engine/BoxCollider.h"
#include "engine/CharacterController.h"
#include "engine/GameObject.h"
#include "engine/Mathf.h"
#include "engine/Physics.h"
#include "engine/PhysicsWorld.h"
#include "engine/Layers.h"
#include "engine/Time.h"
#include "support/Headless.h"

using namespace rw;

namespace {

class CharacterControllerTest : public rwtest::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        Box("Floor", {0, -0.5f, 0}, {40, 1, 40});
        GameObject* go = GameObject::Create("Player");
        cc = go->AddComponent<CharacterController>();
        cc->SetCenter({0, 1, 0});  // feet at the object's position; 2 m tall, radius 0.5
    }

    BoxCollider* Box(const char* name, glm::vec3 position, glm::vec3 size) {
        GameObject* go = GameObject::Create(name);
        go->transform()->SetPosition(position);
        auto* box = go->AddComponent<BoxCollider>();
        box->SetSize(size);
        return box;
    }

    // One frame of walking at `speed` m/s (gravity applied), as a player script does.
    void Walk(glm::vec3 speed, int frames) {
        for (int i = 0; i < frames; ++i) {
            Step();
            cc->SimpleMove(speed);
        }
    }

    glm::vec3 Feet() const { return cc->transform()->position(); }
    float Rest() const { return cc->skinWidth; }  // the capsule floats by its skin

    CharacterController* cc = nullptr;
};

TEST_F(CharacterControllerTest, StaysGroundedOnAFloorWhileWalking) {
    Walk({0, 0, 0}, 2);
    EXPECT_TRUE(cc->isGrounded());
    EXPECT_NEAR(Feet().y, Rest(), 0.005f);
    int airborneFrames = 0;
    for (int i = 0; i < 60; ++i) {
        Walk({0, 0, 3}, 1);
        if (!cc->isGrounded()) ++airborneFrames;
        EXPECT_NEAR(Feet().y, Rest(), 0.005f);
    }
    EXPECT_EQ(airborneFrames, 0);
    EXPECT_NEAR(Feet().z, 3.0f, 0.01f);
    EXPECT_NEAR(cc->velocity().z, 3.0f, 0.01f);
    EXPECT_NEAR(cc->velocity().y, 0.0f, 0.2f);
    EXPECT_EQ(cc->collisionFlags(), CollisionFlags::Below);
}

TEST_F(CharacterControllerTest, SlidesAlongAWallKeepingTheMotionAlongIt) {
    Box("Wall", {2.0f, 1.5f, 0}, {1, 3, 40});  // its face at x = 1.5
    Walk({0, 0, 0}, 2);
    Walk({3, 0, 3}, 60);                         // diagonally into the wall
    EXPECT_NEAR(Feet().x, 1.5f - 0.5f - cc->skinWidth, 0.005f);
    EXPECT_NEAR(Feet().z, 3.0f, 0.02f);          // the whole tangential part is kept
    EXPECT_NEAR(cc->velocity().x, 0.0f, 0.05f);
    EXPECT_NEAR(cc->velocity().z, 3.0f, 0.05f);
    EXPECT_TRUE(HasFlag(cc->collisionFlags(), CollisionFlags::Sides));
    EXPECT_TRUE(cc->isGrounded());
}

TEST_F(CharacterControllerTest, StopsAtABoxAndInACorner) {
    Box("Crate", {0, 0.5f, 3}, {1, 1, 1});  // 1 m high: too tall to step onto; face at z = 2.5
    Walk({0, 0, 0}, 2);
    Walk({0, 0, 3}, 60);
    EXPECT_NEAR(Feet().z, 2.5f - 0.5f - cc->skinWidth, 0.005f);
    EXPECT_NEAR(Feet().x, 0.0f, 1e-4f);
    EXPECT_NEAR(cc->velocity().z, 0.0f, 0.01f);
    EXPECT_TRUE(HasFlag(cc->collisionFlags(), CollisionFlags::Sides));

    // Into the corner between the crate and a wall: both faces hold.
    Box("Wall", {1.5f, 1.5f, 0}, {1, 3, 40});  // face at x = 1
    Walk({3, 0, 3}, 60);
    EXPECT_NEAR(Feet().x, 1.0f - 0.5f - cc->skinWidth, 0.005f);
    EXPECT_NEAR(Feet().z, 2.5f - 0.5f - cc->skinWidth, 0.005f);
}

TEST_F(CharacterControllerTest, ClimbsASmallStepButNotATallOne) {
    struct Case {
        float height;
        bool climbs;
    };
    for (Case c : {Case{0.1f, true}, Case{0.25f, true}, Case{0.4f, false}, Case{0.8f, false}}) {
        SCOPED_TRACE(testing::Message() << "step " << c.height);
        cc->transform()->SetPosition({0, 0, 0});
        BoxCollider* step = Box("Step", {0, c.height * 0.5f, 4}, {6, c.height, 4});  // near face at z = 2
        Walk({0, 0, 0}, 2);
        Walk({0, 0, 3}, 90);
        if (c.climbs) {
            EXPECT_GT(Feet().z, 3.5f);
            EXPECT_NEAR(Feet().y, c.height + Rest(), 0.005f);
        } else {
            // Held at the edge (the lifted capsule's round bottom meets it first).
            EXPECT_LT(Feet().z, 2.0f - 0.5f);
            EXPECT_GT(Feet().z, 1.0f);
            EXPECT_NEAR(Feet().y, Rest(), 0.005f);
        }
        EXPECT_TRUE(cc->isGrounded());
        Object::Destroy(step->gameObject());
        Step();
    }
}

TEST_F(CharacterControllerTest, WalksUpGentleRampsButNotSteepOnes) {
    for (float degrees : {25.0f, 60.0f}) {
        SCOPED_TRACE(testing::Message() << "ramp " << degrees);
        cc->transform()->SetPosition({0, 0, 0});
        const float a = degrees * Mathf::Deg2Rad;
        // A 10 m slab pitched up towards +Z whose top surface leaves the floor at z = 2.
        GameObject* go = GameObject::Create("Ramp");
        go->transform()->SetEulerAngles({-degrees, 0, 0});
        const glm::vec3 nearTopEdge = glm::vec3(0, 0.5f * std::cos(a) - 5 * std::sin(a), -0.5f * std::sin(a) - 5 * std::cos(a));
        go->transform()->SetPosition(glm::vec3(0, 0, 2) - nearTopEdge);
        go->AddComponent<BoxCollider>()->SetSize({6, 1, 10});

        Walk({0, 0, 0}, 2);
        Walk({0, 0, 2}, 150);
        if (degrees < cc->slopeLimit) {
            EXPECT_GT(Feet().z, 4.5f);
            EXPECT_GT(Feet().y, (Feet().z - 2.0f - 0.5f) * std::tan(a));
            EXPECT_TRUE(cc->isGrounded());
        } else {
            EXPECT_LT(Feet().z, 2.0f);
            EXPECT_LT(Feet().y, 0.3f);
        }
        Object::Destroy(go);
        Step();
    }
}

TEST_F(CharacterControllerTest, FallsWithGravityWhenWalkingOffAnEdge) {
    GameObject::Find("Floor")->transform()->SetPosition({0, -0.5f, -18});  // floor ends at z = 2
    Box("Ground", {0, -5.5f, 0}, {40, 1, 40});                            // 5 m below
    Walk({0, 0, 0}, 2);
    ASSERT_TRUE(cc->isGrounded());

    int frame = 0, leftAt = -1;
    float lowestSpeed = 0.0f;
    while (frame < 240 && !(leftAt >= 0 && cc->isGrounded())) {
        Walk({0, 0, 2}, 1);
        ++frame;
        if (leftAt < 0 && !cc->isGrounded()) leftAt = frame;
        lowestSpeed = std::min(lowestSpeed, cc->velocity().y);
    }
    ASSERT_GE(leftAt, 0) << "never left the edge";
    EXPECT_NEAR(Feet().y, -5.0f + Rest(), 0.005f);  // landed below
    // 5 m of free fall takes about 1 s and ends near 10 m/s.
    const float fallSeconds = (frame - leftAt) * kFrame;
    EXPECT_NEAR(fallSeconds, std::sqrt(2.0f * 5.0f / 9.81f), 0.2f);
    EXPECT_LT(lowestSpeed, -8.0f);
    EXPECT_TRUE(cc->isGrounded());
}

TEST_F(CharacterControllerTest, CeilingsStopUpwardMotion) {
    Box("Ceiling", {0, 3.0f, 0}, {10, 1, 10});  // underside at 2.5
    Walk({0, 0, 0}, 2);
    const CollisionFlags flags = cc->Move({0, 2, 0});
    EXPECT_TRUE(HasFlag(flags, CollisionFlags::Above));
    EXPECT_NEAR(Feet().y, 2.5f - 2.0f - cc->skinWidth, 0.005f);
    EXPECT_FALSE(cc->isGrounded());
}

TEST_F(CharacterControllerTest, AnOverlapAtTheStartIsPushedOut) {
    Box("Crate", {0.9f, 1.0f, 0}, {1, 2, 1});  // reaches 0.1 m into the capsule's side
    Walk({0, 0, 0}, 2);
    EXPECT_NEAR(Feet().x, 0.4f - 0.5f - cc->skinWidth, 0.01f);
    EXPECT_TRUE(cc->isGrounded());
}

TEST_F(CharacterControllerTest, IsACapsuleForRayCastsButNotForItsOwnMoves) {
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 1, -5}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.collider.Get(), cc);
    EXPECT_NEAR(hit.distance, 4.5f, 1e-4f);
    // From inside (the camera's place) the ray leaves the capsule without hitting it.
    EXPECT_FALSE(Physics::Raycast({0, 1.6f, 0}, {0, 0, 1}, 20.0f));
    // The capsule follows the moves.
    Walk({0, 0, 0}, 2);
    Walk({0, 0, 3}, 30);
    ASSERT_TRUE(Physics::Raycast({0, 1, -5}, {0, 0, 1}, hit));
    EXPECT_NEAR(hit.distance, 5.0f + 1.5f - 0.5f, 0.02f);
}

// Walking moves the capsule every frame; the rays still see it, by the same rules as
// every collider, but the ray scene is not rebuilt for it.
TEST_F(CharacterControllerTest, WalkingLeavesTheRaySceneAloneAndRaysFollowTheRules) {
    cc->gameObject()->SetLayer(LayerMask::NameToLayer("Player"));
    Walk({0, 0, 0}, 2);
    ASSERT_TRUE(Physics::Raycast({0, 1, -5}, {0, 0, 1}, 20.0f));  // settles the scene
    const uint64_t commits = PhysicsWorld::Current().sceneCommits();
    for (int i = 0; i < 30; ++i) {
        Walk({0, 0, 3}, 1);
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast({0, 1, -5}, {0, 0, 1}, hit, 20.0f));
        EXPECT_EQ(hit.collider.Get(), cc);
        EXPECT_NEAR(hit.distance, 4.5f + Feet().z, 1e-3f);
    }
    EXPECT_EQ(PhysicsWorld::Current().sceneCommits(), commits);

    const uint32_t notPlayer = ~LayerMask::GetMask({"Player"});
    EXPECT_FALSE(Physics::Raycast({0, 1, -5}, {0, 0, 1}, 20.0f, notPlayer));
    Box("Wall", {0, 1, 6}, {4, 2, 0.2f});
    std::vector<RaycastHit> all = Physics::RaycastAll({0, 1, -5}, {0, 0, 1}, 20.0f);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].collider.Get(), cc);
    EXPECT_EQ(all[1].collider.Get()->name(), "Wall");
}

TEST_F(CharacterControllerTest, TriggersAreNotObstacles) {
    Box("Zone", {0, 1, 3}, {4, 2, 1})->SetIsTrigger(true);
    Walk({0, 0, 0}, 2);
    Walk({0, 0, 3}, 60);
    EXPECT_GT(Feet().z, 2.9f);
}

TEST_F(CharacterControllerTest, RefusesToMoveWhenDisabledOrGivenNaN) {
    Walk({0, 0, 0}, 2);
    const glm::vec3 before = Feet();
    cc->Move({0, 0, NAN});
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "NaN"));
    cc->SetEnabled(false);
    EXPECT_EQ(cc->Move({0, 0, 1}), CollisionFlags::None);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "disabled or inactive"));
    EXPECT_EQ(Feet(), before);
}

} // namespace
