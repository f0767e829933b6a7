// Ray queries: nearest hits, distance limits, layer masks, what a hit reports on each
// shape (texture coordinate, triangle, normal, material), which colliders count
// (disabled, inactive, triggers, staged and unloaded scenes) and the transform sync.
#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "engine/BoxCollider.h"
#include "engine/CapsuleCollider.h"
#include "engine/GameObject.h"
#include "engine/Layers.h"
#include "engine/Mesh.h"
#include "engine/MeshCollider.h"
#include "engine/Physics.h"
#include "engine/SceneManager.h"
#include "engine/SphereCollider.h"
#include "support/Headless.h"

using namespace rw;

namespace {

void ExpectNear(glm::vec3 a, glm::vec3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// A 2 x 2 quad in the plane z = 0 facing -Z (towards a viewer at z < 0), centred at the
// origin, with u along +X and v along +Y.
std::shared_ptr<Mesh> Quad() {
    auto mesh = std::make_shared<Mesh>("Quad");
    mesh->SetVertices({{-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}, {1, -1, 0}});
    mesh->SetUVs({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
    mesh->SetTriangles({0, 1, 2, 0, 2, 3});
    return mesh;
}

class PhysicsTest : public rwtest::HeadlessTest {
protected:
    BoxCollider* Box(const char* name, glm::vec3 position, glm::vec3 size = glm::vec3(1.0f), int layer = 0) {
        GameObject* go = GameObject::Create(name);
        go->SetLayer(layer);
        go->transform()->SetPosition(position);
        auto* box = go->AddComponent<BoxCollider>();
        box->SetSize(size);
        return box;
    }
};

TEST_F(PhysicsTest, NearestHitWithinTheDistanceLimit) {
    Box("Near", {0, 0, 5});
    Box("Far", {0, 0, 10});
    auto* ball = GameObject::Create("Ball")->AddComponent<SphereCollider>();
    ball->transform()->SetPosition({0, 0, 15});

    struct Case {
        glm::vec3 origin, direction;
        float maxDistance;
        const char* expected;  // null: no hit
        float distance;
    };
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 1}, Mathf::Infinity, "Near", 4.5f},
        {{0, 0, 0}, {0, 0, 7}, Mathf::Infinity, "Near", 4.5f},   // direction length does not matter
        {{0, 0, 0}, {0, 0, 1}, 4.49f, nullptr, 0},              // stops short of the first face
        {{0, 0, 0}, {0, 0, 1}, 4.51f, "Near", 4.5f},
        {{0, 0, 7}, {0, 0, 1}, 100.0f, "Far", 2.5f},
        {{0, 0, 12}, {0, 0, 1}, 100.0f, "Ball", 2.5f},
        {{0, 0, 20}, {0, 0, -1}, 100.0f, "Ball", 4.5f},
        {{0, 0, 0}, {0, 0, -1}, 100.0f, nullptr, 0},
        {{0, 0, 0}, {0, 0, 0}, 100.0f, nullptr, 0},               // zero direction
        {{0, 0, 0}, {0, 0, NAN}, 100.0f, nullptr, 0},
        {{0, 0, 0}, {0, 0, 1}, 0.0f, nullptr, 0},
        {{0, 0, 5}, {0, 0, 1}, 100.0f, "Far", 4.5f},              // starting inside a box: not hit
        {{0, 0, 15}, {0, 0, -1}, 100.0f, "Far", 4.5f},            // starting inside a sphere
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "origin z " << c.origin.z << " dir z " << c.direction.z << " max "
                                        << c.maxDistance);
        RaycastHit hit;
        const bool got = Physics::Raycast(c.origin, c.direction, hit, c.maxDistance);
        EXPECT_EQ(got, Physics::Raycast(c.origin, c.direction, c.maxDistance));
        ASSERT_EQ(got, c.expected != nullptr);
        if (!got) continue;
        EXPECT_EQ(hit.collider->name(), c.expected);
        EXPECT_NEAR(hit.distance, c.distance, 1e-4f);
        ExpectNear(hit.point, c.origin + glm::normalize(c.direction) * c.distance);
    }
}

TEST_F(PhysicsTest, LayerMasksSelectWhichCollidersCount) {
    const int player = LayerMask::NameToLayer("Player");
    const int washable = LayerMask::NameToLayer("Washable");
    Box("PlayerBody", {0, 0, 2}, glm::vec3(1.0f), player);
    Box("Van", {0, 0, 6}, glm::vec3(1.0f), washable);
    Box("Wall", {0, 0, 10});

    auto first = [](uint32_t mask) -> std::string {
        RaycastHit hit;
        return Physics::Raycast({0, 0, 0}, {0, 0, 1}, 100.0f, mask, hit) ? hit.collider->name() : "none";
    };
    EXPECT_EQ(first(Physics::AllLayers), "PlayerBody");
    EXPECT_EQ(first(~LayerMask::GetMask({"Player"})), "Van");           // all layers except Player
    EXPECT_EQ(first(~LayerMask::GetMask({"Player", "Washable"})), "Wall");
    EXPECT_EQ(first(LayerMask::GetMask({"Washable"})), "Van");
    EXPECT_EQ(first(1u << 31), "none");
    EXPECT_EQ(first(0u), "none");

    // A layer change counts from the next query.
    GameObject::Find("Van")->SetLayer(player);
    EXPECT_EQ(first(~LayerMask::GetMask({"Player"})), "Wall");
}

TEST_F(PhysicsTest, MeshHitGivesTriangleAndTextureCoordinateFromTheUVs) {
    GameObject* go = GameObject::Create("Sign");
    go->transform()->SetPosition({0, 1, 5});
    go->transform()->SetLocalScale({2, 1, 1});  // the quad is 4 wide, 2 high
    auto* mc = go->AddComponent<MeshCollider>();
    mc->SetSharedMesh(Quad());

    RaycastHit hit;
    // Local (0.5, -0.5) of the quad: u = 0.75, v = 0.25, in the second triangle (0, 2, 3).
    ASSERT_TRUE(Physics::Raycast({1.0f, 0.5f, 0.0f}, {0, 0, 1}, hit));
    EXPECT_NEAR(hit.distance, 5.0f, 1e-5f);
    EXPECT_NEAR(hit.textureCoord.x, 0.75f, 1e-5f);
    EXPECT_NEAR(hit.textureCoord.y, 0.25f, 1e-5f);
    EXPECT_EQ(hit.triangleIndex, 1);
    ExpectNear(hit.normal, {0, 0, -1});
    const glm::vec3 b = hit.barycentricCoordinate;
    EXPECT_NEAR(b.x + b.y + b.z, 1.0f, 1e-5f);
    EXPECT_EQ(hit.collider.Get(), mc);
    EXPECT_EQ(hit.transform(), go->transform());

    // Upper-left part: the first triangle (0, 1, 2).
    ASSERT_TRUE(Physics::Raycast({-1.0f, 1.5f, 0.0f}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.triangleIndex, 0);
    EXPECT_NEAR(hit.textureCoord.x, 0.25f, 1e-5f);
    EXPECT_NEAR(hit.textureCoord.y, 0.75f, 1e-5f);

    // The back face is not hit unless asked.
    EXPECT_FALSE(Physics::Raycast({1.0f, 0.5f, 10.0f}, {0, 0, -1}, hit));
    Physics::SetQueriesHitBackfaces(true);
    ASSERT_TRUE(Physics::Raycast({1.0f, 0.5f, 10.0f}, {0, 0, -1}, hit));
    EXPECT_NEAR(hit.textureCoord.x, 0.75f, 1e-5f);
}

TEST_F(PhysicsTest, MeshShapesAreSharedAndRebuiltOnlyWhenTheMeshIsSetAgain) {
    auto mesh = Quad();
    const uint64_t builds = Physics::MeshBuildCount();
    auto* a = GameObject::Create("A")->AddComponent<MeshCollider>();
    auto* b = GameObject::Create("B")->AddComponent<MeshCollider>();
    a->SetSharedMesh(mesh);
    b->SetSharedMesh(mesh);
    b->transform()->SetPosition({10, 0, 0});
    EXPECT_EQ(Physics::MeshBuildCount(), builds + 1);
    EXPECT_EQ(a->shape(), b->shape());

    // Editing the mesh changes nothing until the collider takes it again.
    mesh->SetVertices({{-1, -1, 3}, {-1, 1, 3}, {1, 1, 3}, {1, -1, 3}});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, -5}, {0, 0, 1}, hit));
    EXPECT_NEAR(hit.distance, 5.0f, 1e-5f);
    a->SetSharedMesh(mesh);
    EXPECT_EQ(Physics::MeshBuildCount(), builds + 2);
    ASSERT_TRUE(Physics::Raycast({0, 0, -5}, {0, 0, 1}, hit));
    EXPECT_NEAR(hit.distance, 8.0f, 1e-5f);

    // An empty mesh is never hit; no mesh neither.
    a->SetSharedMesh(std::make_shared<Mesh>("Empty"));
    EXPECT_FALSE(Physics::Raycast({0, 0, -5}, {0, 0, 1}));
    EXPECT_TRUE(Physics::Raycast({10, 0, -5}, {0, 0, 1}));
    b->SetSharedMesh(nullptr);
    EXPECT_FALSE(Physics::Raycast({10, 0, -5}, {0, 0, 1}));
}

TEST_F(PhysicsTest, HitsReportTheSharedMaterialByIdentity) {
    auto mud = std::make_shared<PhysicsMaterial>("Mud");
    auto otherMud = std::make_shared<PhysicsMaterial>("Mud");
    BoxCollider* puddle = Box("Puddle", {0, 0, 3});
    puddle->sharedMaterial = mud;
    Box("Bare", {0, 0, 8});

    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_TRUE(hit.collider->sharedMaterial == mud);
    EXPECT_FALSE(hit.collider->sharedMaterial == otherMud);  // same name, another surface
    ASSERT_TRUE(Physics::Raycast({0, 0, 5}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.collider->sharedMaterial, nullptr);
}

TEST_F(PhysicsTest, MovedCollidersCountAfterSyncAndLazilyWithOnlyThemRebuilt) {
    BoxCollider* door = Box("Door", {0, 0, 5});
    for (int i = 0; i < 20; ++i) Box("Filler", {100.0f + 3.0f * i, 0, 0});
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}));

    // Explicit sync: one collider re-posed, one commit.
    const Physics::Statistics before = Physics::GetStatistics();
    door->transform()->SetPosition({0, 10, 5});
    Physics::SyncTransforms();
    const Physics::Statistics after = Physics::GetStatistics();
    EXPECT_EQ(after.colliderUpdates - before.colliderUpdates, 1u);
    EXPECT_EQ(after.sceneCommits - before.sceneCommits, 1u);
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}));
    EXPECT_TRUE(Physics::Raycast({0, 10, 0}, {0, 0, 1}));
    EXPECT_EQ(Physics::GetStatistics().sceneCommits, after.sceneCommits);  // nothing moved since

    // Lazily: the next query sees the move, and a parent's move moves the child.
    GameObject* frame = GameObject::Create("Frame");
    door->transform()->SetParent(frame->transform());
    frame->transform()->SetPosition({0, -10, 0});
    EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}));

    // Rotation and scale count as well.
    door->SetSize({1, 1, 0.2f});
    frame->transform()->SetEulerAngles({0, 90, 0});  // the door's thin side now faces the ray
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({-5, 0, 0}, {1, 0, 0}, hit));
    EXPECT_NEAR(hit.point.x, 5.0f - 0.1f, 1e-4f);  // door centre (5,0,0) turned to x = 5; 0.2 thick along X
    door->transform()->SetLocalScale({1, 1, 4});
    ASSERT_TRUE(Physics::Raycast({-5, 0, 0}, {1, 0, 0}, hit));
    EXPECT_NEAR(hit.point.x, 5.0f - 0.4f, 1e-4f);

    // A reshape with no move counts from the next query too, in the same frame and
    // inside a batch (the queries there skip only the transform check).
    door->SetSize({1, 1, 0.5f});
    ASSERT_TRUE(Physics::Raycast({-5, 0, 0}, {1, 0, 0}, hit));
    EXPECT_NEAR(hit.point.x, 5.0f - 1.0f, 1e-4f);
    {
        Physics::QueryBatch batch;
        door->SetSize({1, 1, 1.0f});
        ASSERT_TRUE(Physics::Raycast({-5, 0, 0}, {1, 0, 0}, hit));
        EXPECT_NEAR(hit.point.x, 5.0f - 2.0f, 1e-4f);
    }
}

TEST_F(PhysicsTest, DisabledInactiveAndDestroyedCollidersDoNotCount) {
    BoxCollider* box = Box("Box", {0, 0, 5});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    Ref<Collider> kept = hit.collider;

    box->SetEnabled(false);
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}));
    box->SetEnabled(true);
    EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}));

    GameObject* parent = GameObject::Create("Parent");
    box->transform()->SetParent(parent->transform());
    parent->SetActive(false);
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}));
    parent->SetActive(true);
    EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}));

    // A collider added to an inactive object waits for it to become active.
    GameObject* hidden = GameObject::Create("Hidden");
    hidden->SetActive(false);
    hidden->AddComponent<SphereCollider>();
    hidden->transform()->SetPosition({0, 5, 5});
    EXPECT_FALSE(Physics::Raycast({0, 5, 0}, {0, 0, 1}));
    hidden->SetActive(true);
    EXPECT_TRUE(Physics::Raycast({0, 5, 0}, {0, 0, 1}));

    Object::Destroy(box->gameObject());
    Step();
    EXPECT_FALSE(kept);
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}));
    EXPECT_EQ(Physics::GetStatistics().colliders, 1);
}

TEST_F(PhysicsTest, StagedAndUnloadedScenesDoNotCount) {
    SceneManager::Register("Street", [](Scene) {});
    SceneManager::LoadScene("Street");
    SceneManager::Register("Yard", [](Scene) {
        GameObject* go = GameObject::Create("Shed");
        go->transform()->SetPosition({0, 0, 5});
        go->AddComponent<BoxCollider>();
    });
    auto op = SceneManager::LoadSceneAsync("Yard", LoadSceneMode::Additive);
    op->allowSceneActivation = false;
    Step(2);
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}));  // built, not activated
    op->allowSceneActivation = true;
    Step();
    EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}));
    SceneManager::UnloadSceneAsync("Yard");
    Step();
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}));
}

TEST_F(PhysicsTest, TriggersAreHitUnlessQueriesSkipThem) {
    Box("Zone", {0, 0, 3})->SetIsTrigger(true);
    Box("Wall", {0, 0, 8});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.collider->name(), "Zone");
    Physics::SetQueriesHitTriggers(false);
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.collider->name(), "Wall");
}

TEST_F(PhysicsTest, PrimitiveHitsHaveSurfaceNormalsAndTextureCoordinates) {
    // Box: the +X face of a box turned 90 degrees, and the face's texture layout.
    BoxCollider* box = Box("Crate", {0, 0, 0}, {2, 2, 2});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({5, 0.5f, 0.5f}, {-1, 0, 0}, hit));
    ExpectNear(hit.point, {1, 0.5f, 0.5f});
    ExpectNear(hit.normal, {1, 0, 0});
    EXPECT_EQ(hit.triangleIndex, -1);
    // +X face: right is +Z, up is +Y (seen from outside).
    EXPECT_NEAR(hit.textureCoord.x, 0.75f, 1e-5f);
    EXPECT_NEAR(hit.textureCoord.y, 0.75f, 1e-5f);
    box->SetEnabled(false);

    // Sphere: radius scaled by the largest axis; a hit on the equator facing -Z is u = 0.5.
    auto* ball = GameObject::Create("Ball")->AddComponent<SphereCollider>();
    ball->transform()->SetLocalScale({1, 3, 1});
    ball->SetRadius(0.5f);
    ASSERT_TRUE(Physics::Raycast({0, 0, -10}, {0, 0, 1}, hit));
    EXPECT_NEAR(hit.distance, 10.0f - 1.5f, 1e-4f);
    ExpectNear(hit.normal, {0, 0, -1});
    EXPECT_NEAR(hit.textureCoord.x, 0.5f, 1e-4f);
    EXPECT_NEAR(hit.textureCoord.y, 0.5f, 1e-4f);
    ASSERT_TRUE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, hit));
    EXPECT_NEAR(hit.textureCoord.y, 1.0f, 1e-4f);  // top pole
    ball->SetEnabled(false);

    // Capsule along X: 4 long, radius 0.5; the end cap and the side.
    auto* pole = GameObject::Create("Pole")->AddComponent<CapsuleCollider>();
    pole->SetDirection(CapsuleCollider::kAxisX);
    pole->SetHeight(4.0f);
    ASSERT_TRUE(Physics::Raycast({-10, 0, 0}, {1, 0, 0}, hit));
    EXPECT_NEAR(hit.distance, 8.0f, 1e-4f);
    ExpectNear(hit.normal, {-1, 0, 0});
    ASSERT_TRUE(Physics::Raycast({1.2f, 10, 0}, {0, -1, 0}, hit));
    EXPECT_NEAR(hit.distance, 9.5f, 1e-4f);
    ExpectNear(hit.normal, {0, 1, 0});
    ASSERT_TRUE(Physics::Raycast({1.8f, 10, 0}, {0, -1, 0}, hit));  // over the rounded end
    EXPECT_NEAR(hit.point.y, std::sqrt(0.25f - 0.3f * 0.3f), 1e-4f);
    EXPECT_FALSE(Physics::Raycast({2.1f, 10, 0}, {0, -1, 0}));
    pole->SetHeight(0.5f);                                          // shorter than 2r: a sphere
    EXPECT_FALSE(Physics::Raycast({1.2f, 10, 0}, {0, -1, 0}));
    // Bad direction: refused, kept.
    pole->SetDirection(5);
    EXPECT_EQ(pole->direction(), CapsuleCollider::kAxisX);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "SetDirection"));
}

TEST_F(PhysicsTest, DegenerateShapesAreNeverHit) {
    BoxCollider* flat = Box("Flat", {0, 0, 5}, {1, 1, 0});
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}));
    flat->SetSize({1, 1, 0.01f});
    EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}));
    flat->transform()->SetLocalScale({1, 0, 1});
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}));
}

TEST_F(PhysicsTest, RaycastAllReturnsEveryColliderNearestFirst) {
    Box("C", {0, 0, 9});
    Box("A", {0, 0, 3});
    auto* mc = GameObject::Create("B")->AddComponent<MeshCollider>();
    mc->SetSharedMesh(Quad());
    mc->transform()->SetPosition({0, 0, 6});
    Box("Other", {0, 0, 12}, glm::vec3(1.0f), LayerMask::NameToLayer("Player"));
    std::vector<RaycastHit> hits =
        Physics::RaycastAll({0, 0, 0}, {0, 0, 1}, 11.0f, ~LayerMask::GetMask({"Player"}));
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0].collider->name(), "A");
    EXPECT_NEAR(hits[0].distance, 2.5f, 1e-4f);
    EXPECT_EQ(hits[1].collider->name(), "B");
    EXPECT_NEAR(hits[1].textureCoord.x, 0.5f, 1e-4f);
    EXPECT_EQ(hits[2].collider->name(), "C");
    EXPECT_TRUE(Physics::RaycastAll({0, 0, 0}, {0, 0, 0}).empty());
}

TEST_F(PhysicsTest, QueryBatchSyncsOnceAndSeesMovesAfterwards) {
    BoxCollider* box = Box("Box", {0, 0, 5});
    {
        Physics::QueryBatch batch;
        EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}));
        box->transform()->SetPosition({0, 10, 5});
        EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}));  // inside the batch: the old pose
    }
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}));
}

TEST_F(PhysicsTest, SettingsStartAtTheirDefaultsInEveryRuntime) {
    EXPECT_TRUE(Physics::queriesHitTriggers());
    EXPECT_FALSE(Physics::queriesHitBackfaces());
    Physics::SetQueriesHitTriggers(false);
    runtime.reset();
    RuntimeOptions options;
    options.inMemoryPrefs = true;
    runtime = std::make_unique<Runtime>(options);
    EXPECT_TRUE(Physics::queriesHitTriggers());
}

} // namespace
