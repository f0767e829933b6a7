// Transforms: parent chains, world and local poses, points between spaces.
#include <gtest/gtest.h>

#include "engine/GameObject.h"
#include "engine/Mathf.h"
#include "support/Headless.h"

using namespace rw;

namespace {

// Checks how transforms combine position, rotation and scale through a parent, and how they
// convert between local and world space. Vectors are compared one component at a time with a small
// tolerance, since rotations leave rounding errors. The tests build small hierarchies and compare
// them with results worked out by hand.
void ExpectNear(glm::vec3 a, glm::vec3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

class TransformTest : public rwtest::HeadlessTest {};

TEST_F(TransformTest, WorldPoseComposesThroughParents) {
    Transform* parent = GameObject::Create("Parent")->transform();
    parent->SetPosition({10, 0, 0});
    parent->SetEulerAngles({0, 90, 0});
    parent->SetLocalScale({2, 2, 2});
    Transform* child = GameObject::Create("Child", parent)->transform();
    child->SetLocalPosition({0, 0, 1});

    ExpectNear(child->position(), {12, 0, 0});  // forward of a 90° yaw is +X, scaled by 2
    ExpectNear(child->forward(), {1, 0, 0});
    ExpectNear(child->right(), {0, 0, -1});
    ExpectNear(parent->InverseTransformPoint(child->position()), {0, 0, 1});
    ExpectNear(parent->TransformDirection({0, 0, 1}), {1, 0, 0});
    // TransformDirection only rotates and keeps length 1, while TransformVector also applies the
    // scale of 2.
    ExpectNear(parent->TransformVector({0, 0, 1}), {2, 0, 0});
    ExpectNear(child->lossyScale(), {2, 2, 2});

    parent->SetPosition({0, 5, 0});
    ExpectNear(child->position(), {2, 5, 0});  // moving the parent moves the child

    child->SetPosition({0, 0, 0});
    // The world offset from the parent is (0, -5, 0); the yaw leaves Y alone and the scale of 2
    // halves it to -2.5.
    ExpectNear(child->localPosition(), {0, -2.5f, 0});
}

TEST_F(TransformTest, EulerAnglesReadBackInZeroTo360) {
    Transform* t = GameObject::Create("T")->transform();
    t->SetEulerAngles({-10, 370, 0});
    // -10 + 360 = 350 and 370 - 360 = 10; the tolerance is wider because the angles are recovered
    // from a rotation.
    ExpectNear(t->eulerAngles(), {350, 10, 0}, 1e-3f);
    ExpectNear(t->forward(), Quat::Euler(-10, 10, 0) * glm::vec3(0, 0, 1));
    EXPECT_GT(t->forward().y, 0.0f) << "negative pitch looks up";
}

TEST_F(TransformTest, ReparentingKeepsTheWorldPoseUnlessAsked) {
    Transform* a = GameObject::Create("A")->transform();
    a->SetPosition({1, 2, 3});
    Transform* b = GameObject::Create("B")->transform();
    b->SetPosition({5, 0, 0});
    b->SetEulerAngles({0, 45, 0});

    a->SetParent(b);
    ExpectNear(a->position(), {1, 2, 3});
    EXPECT_EQ(a->parent(), b);
    EXPECT_EQ(b->childCount(), 1);

    a->SetParent(nullptr);
    // Without a parent the local position equals the world position, (1, 2, 3).
    const glm::vec3 before = a->localPosition();
    a->SetParent(b, false);
    ExpectNear(a->localPosition(), before);  // the local pose stays, so the object moves
    ExpectNear(a->position(), b->TransformPoint(before));
    EXPECT_GT(glm::distance(a->position(), before), 1.0f);

    // a is a child of b by now, so this would close a loop; it is refused with an error and b
    // stays a root.
    b->SetParent(a);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "own descendant"));
    EXPECT_EQ(b->parent(), nullptr);
}

TEST_F(TransformTest, LookAtPointsForwardAtTheTarget) {
    Transform* t = GameObject::Create("Eye")->transform();
    t->SetPosition({0, 1, 0});
    // The target is at the eye's own height, so the view is level and only the yaw changes.
    t->LookAt({0, 1, 10});
    ExpectNear(t->forward(), {0, 0, 1});
    t->LookAt({10, 1, 0});
    ExpectNear(t->forward(), {1, 0, 0});
    ExpectNear(t->up(), {0, 1, 0});
}

} // namespace
