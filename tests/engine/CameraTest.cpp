// Camera math: rays through screen and viewport points, world <-> screen round trips,
// agreement with the projection the renderer uses, and which camera is main.
#include <cmath>

#include <gtest/gtest.h>

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Mathf.h"
#include "engine/QualitySettings.h"
#include "support/Headless.h"

namespace {

class CameraTest : public rwtest::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        rw::Screen::SetResolution(1280, 720, false);
    }
    rw::Camera* MakeCamera(const char* name = "Cam", glm::vec3 pos = {0, 0, 0}, glm::vec3 euler = {0, 0, 0}) {
        rw::GameObject* go = rw::GameObject::Create(name);
        go->transform()->SetPosition(pos);
        go->transform()->SetEulerAngles(euler);
        auto* cam = go->AddComponent<rw::Camera>();
        cam->fieldOfView = 60.0f;
        cam->nearClipPlane = 0.5f;
        return cam;
    }
};

void ExpectVec(glm::vec3 a, glm::vec3 b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

TEST_F(CameraTest, RaysThroughTheCentreAndEdgesFollowTheFieldOfView) {
    rw::Camera* cam = MakeCamera();
    const float tan30 = std::tan(30.0f * rw::Mathf::Deg2Rad);
    const float aspect = 1280.0f / 720.0f;

    rw::Ray centre = cam->ScreenPointToRay({640, 360, 0});
    ExpectVec(centre.direction, {0, 0, 1});
    ExpectVec(centre.origin, {0, 0, 0.5f});  // starts on the near plane

    rw::Ray top = cam->ScreenPointToRay({640, 720, 0});
    EXPECT_NEAR(top.direction.y / top.direction.z, tan30, 1e-4f);
    EXPECT_NEAR(top.direction.x, 0.0f, 1e-5f);

    rw::Ray left = cam->ViewportPointToRay({0, 0.5f, 0});
    EXPECT_NEAR(left.direction.x / left.direction.z, -tan30 * aspect, 1e-4f);
    EXPECT_NEAR(glm::length(left.direction), 1.0f, 1e-5f);
}

TEST_F(CameraTest, RaysTurnWithTheCameraAndIgnoreItsScale) {
    // Yaw 90 looks along +X; pitch 90 looks straight down.
    rw::Camera* yawed = MakeCamera("Yawed", {1, 2, 3}, {0, 90, 0});
    yawed->transform()->SetLocalScale({3, 3, 3});
    rw::Ray r = yawed->ViewportPointToRay({0.5f, 0.5f, 0});
    ExpectVec(r.direction, {1, 0, 0});
    ExpectVec(r.origin, {1.5f, 2, 3});

    rw::Camera* down = MakeCamera("Down", {0, 10, 0}, {90, 0, 0});
    ExpectVec(down->ViewportPointToRay({0.5f, 0.5f, 0}).direction, {0, -1, 0});
    // The top of the screen is towards +Z for a camera that tilted down from forward.
    EXPECT_GT(down->ViewportPointToRay({0.5f, 1.0f, 0}).direction.z, 0.1f);
}

TEST_F(CameraTest, WorldAndScreenPointsRoundTripAndAgreeWithTheProjectionMatrix) {
    rw::Camera* cam = MakeCamera("Cam", {2, 1.5f, -4}, {15, -30, 0});
    const glm::vec3 points[] = {{0, 0, 0}, {2, 1.5f, 3}, {-1, 4, 2}, {5, -2, 10}, {2.5f, 1.0f, -2.0f}};
    const glm::mat4 vp = cam->viewProjectionMatrix();
    for (const glm::vec3& p : points) {
        glm::vec3 s = cam->WorldToScreenPoint(p);
        ASSERT_GT(s.z, 0.0f) << "test points must lie in front";
        ExpectVec(cam->ScreenToWorldPoint(s), p, 1e-3f);
        // z is the depth along the camera's forward.
        EXPECT_NEAR(s.z, glm::dot(p - cam->transform()->position(), cam->transform()->forward()), 1e-4f);
        // The GL matrices put the point at the same pixel the ray math does.
        glm::vec4 clip = vp * glm::vec4(p, 1.0f);
        glm::vec2 ndc = glm::vec2(clip) / clip.w;
        EXPECT_NEAR((ndc.x * 0.5f + 0.5f) * 1280.0f, s.x, 0.05f);
        EXPECT_NEAR((ndc.y * 0.5f + 0.5f) * 720.0f, s.y, 0.05f);
        // The ray through that pixel passes through the point.
        rw::Ray ray = cam->ScreenPointToRay(s);
        glm::vec3 toP = p - ray.origin;
        EXPECT_NEAR(glm::length(glm::cross(ray.direction, toP)), 0.0f, 1e-3f * glm::length(toP));
    }
}

TEST_F(CameraTest, ViewportRectMapsScreenPointsIntoItsPart) {
    rw::Camera* cam = MakeCamera();
    cam->rect = {0.5f, 0.0f, 0.5f, 1.0f};  // right half of the screen
    EXPECT_EQ(cam->pixelX(), 640);
    EXPECT_EQ(cam->pixelWidth(), 640);
    EXPECT_FLOAT_EQ(cam->aspect(), 640.0f / 720.0f);
    ExpectVec(cam->ScreenPointToRay({960, 360, 0}).direction, {0, 0, 1});
    glm::vec3 v = cam->ScreenToViewportPoint({640, 0, 7});
    ExpectVec(v, {0, 0, 7});
    ExpectVec(cam->ViewportToScreenPoint({1, 1, 2}), {1280, 720, 2});
}

TEST_F(CameraTest, MainIsTheFirstEnabledTaggedCameraElseTheFirstEnabled) {
    EXPECT_EQ(rw::Camera::main(), nullptr);
    rw::Camera* a = MakeCamera("A");
    rw::Camera* b = MakeCamera("B");
    EXPECT_EQ(rw::Camera::main(), a);
    b->gameObject()->SetTag("MainCamera");
    EXPECT_EQ(rw::Camera::main(), b);
    b->SetEnabled(false);
    EXPECT_EQ(rw::Camera::main(), a);
    a->gameObject()->SetActive(false);
    EXPECT_EQ(rw::Camera::main(), nullptr);

    a->gameObject()->SetActive(true);
    b->SetEnabled(true);
    a->depth = 5;
    b->depth = -1;
    auto all = rw::Camera::allCameras();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0], b);
    EXPECT_EQ(all[1], a);
}

} // namespace
