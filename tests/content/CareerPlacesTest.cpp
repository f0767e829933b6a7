// The career places: each builds cleanly into five washables (distinct names, masks
// at most 1024 square, an even texel density) and five tasks, every task starting on
// the ground, clear of everything, facing its washable in reach with nothing between
// the eye and it.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "content/CareerPlaces.h"
#include "content/Scenes.h"
#include "engine/Collider.h"
#include "engine/Light.h"
#include "engine/Material.h"
#include "engine/RenderSettings.h"
#include "engine/Runtime.h"
#include "engine/GameObject.h"
#include "engine/MeshRenderer.h"
#include "engine/Physics.h"
#include "engine/SceneManager.h"
#include "engine/Transform.h"
#include "game/washing/Paint3D_Activation.h"
#include "game/washing/Paint3D_ObjectToBeWashed.h"
#include "kits/paint/PaintableTexture.h"
#include "support/Headless.h"

namespace {

struct PlaceCase {
    const char* name;
    content::Place (*build)();
};

class CareerPlacesTest : public rwtest::HeadlessTest, public ::testing::WithParamInterface<PlaceCase> {};
class CareerPlaceScenesTest : public rwtest::HeadlessTest {};

// Surface area of a mesh, in the object's frame (the builders use no scale).
float Area(const rw::Mesh& m) {
    double a = 0.0;
    const auto& v = m.vertices();
    const auto& t = m.triangles();
    for (size_t i = 0; i + 2 < t.size(); i += 3) a += 0.5 * glm::length(glm::cross(v[t[i + 1]] - v[t[i]], v[t[i + 2]] - v[t[i]]));
    return static_cast<float>(a);
}

glm::vec3 Forward(const content::PlaceStart& s) {
    const float yaw = glm::radians(s.yaw), pitch = glm::radians(s.pitch);
    return {std::sin(yaw) * std::cos(pitch), -std::sin(pitch), std::cos(yaw) * std::cos(pitch)};
}

TEST_P(CareerPlacesTest, FiveWashablesAndFiveTasksEachStartingInViewOfItsObject) {
    rw::GameObject::Create("Main Camera");
    content::Place place = GetParam().build();
    Step(2);  // everything awake: masks prepared, colliders in the world
    EXPECT_EQ(log.Count(rw::LogLevel::Error), 0u) << (log.Records().empty() ? "" : log.Records().back().text);

    ASSERT_EQ(place.washables.size(), 5u);
    ASSERT_EQ(place.tasks.size(), 5u);
    std::set<std::string> names;
    int triangles = 0;
    for (Paint3D_Activation* w : place.washables) {
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(w->objToBeWashed);
        names.insert(w->objToBeWashed->ObjectName);
        const rw::paint::PaintableTexture* mask = w->paintTexture.Get();
        ASSERT_NE(mask, nullptr);
        EXPECT_LE(mask->width, 1024);
        EXPECT_LE(mask->height, 1024);
        // Texels per square metre: at least the washables' density everywhere (a long
        // surface squeezed into the mask shows here), and not far above it (small
        // objects of many small faces spend more on the gaps between them).
        const auto* r = w->gameObject()->GetComponent<rw::MeshRenderer>();
        ASSERT_TRUE(r && r->mesh);
        triangles += r->mesh->triangleCount();
        // The painted colour under the dirt, and a dirt pattern that never thins to
        // nothing: where the mask says dirt lies, the player sees dirt.
        const rw::Material* m = r->sharedMaterial().get();
        ASSERT_NE(m, nullptr);
        EXPECT_TRUE(m->IsKeywordEnabled("DECAL"));
        EXPECT_TRUE(m->mainTexture()) << w->objToBeWashed->ObjectName;
        const auto dirt = m->GetTexture("_DecalTex");
        ASSERT_TRUE(dirt) << w->objToBeWashed->ObjectName;
        uint8_t thinnest = 255;
        for (const rw::Color32& c : dirt->Pixels()) thinnest = std::min(thinnest, c.a);
        EXPECT_GE(thinnest, 150) << w->objToBeWashed->ObjectName;
        const float perSquareMetre = static_cast<float>(mask->width) * mask->height / Area(*r->mesh);
        EXPECT_GT(perSquareMetre, 128.0f * 128.0f) << w->objToBeWashed->ObjectName;
        EXPECT_LT(perSquareMetre, 128.0f * 128.0f * 4.5f) << w->objToBeWashed->ObjectName;
    }
    EXPECT_EQ(names.size(), 5u) << "washable names are distinct";
    EXPECT_LT(triangles, 40000);

    for (size_t k = 0; k < place.tasks.size(); ++k) {
        const content::PlaceTask& task = place.tasks[k];
        SCOPED_TRACE(std::string(GetParam().name) + " task " + std::to_string(k + 1));
        ASSERT_EQ(task.wash, std::vector<int>{static_cast<int>(k)});
        const glm::vec3 feet = task.start.feet;
        // On the ground: a ray down from a metre above meets something right under the feet.
        rw::RaycastHit ground;
        ASSERT_TRUE(rw::Physics::Raycast(feet + glm::vec3(0, 1, 0), {0, -1, 0}, ground, 1.3f));
        EXPECT_NEAR(ground.point.y, feet.y, 0.05f);
        // Clear of everything round the body (a walking capsule of 0.4 m radius).
        for (int d = 0; d < 8; ++d) {
            const float a = glm::radians(45.0f * d);
            for (float h : {0.4f, 1.0f, 1.6f})
                EXPECT_FALSE(rw::Physics::Raycast(feet + glm::vec3(0, h, 0), {std::sin(a), 0, std::cos(a)}, 0.45f))
                    << "something within reach of the body at height " << h;
        }
        // The washable in sight, in reach and ahead.
        rw::GameObject* target = place.washables[k]->gameObject();
        const rw::Collider* collider = target->GetComponent<rw::Collider>();
        ASSERT_NE(collider, nullptr);
        const glm::vec3 eye = feet + glm::vec3(0, 1.6f, 0);
        const glm::vec3 aim = collider->bounds().center;
        rw::RaycastHit hit;
        ASSERT_TRUE(rw::Physics::Raycast(eye, aim - eye, hit, 20.0f));
        ASSERT_TRUE(hit.collider);
        EXPECT_EQ(hit.collider->gameObject(), target) << "first hit: " << hit.collider->gameObject()->name();
        EXPECT_LT(hit.distance, 8.0f);
        const float off = glm::degrees(std::acos(glm::dot(glm::normalize(aim - eye), Forward(task.start))));
        EXPECT_LT(off, 25.0f) << "the object is off the middle of the view";

        if (static_cast<int>(k) == place.moveAfterTask) {
            ASSERT_TRUE(place.vehicle && place.vehicleAfter);
            place.vehicle->SetPosition(place.vehicleAfter->position());
            place.vehicle->SetRotation(place.vehicleAfter->rotation());
            rw::Physics::SyncTransforms();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Career, CareerPlacesTest,
                         ::testing::Values(PlaceCase{"Driveway", content::BuildDrivewayPlace},
                                           PlaceCase{"BackYard", content::BuildBackYardPlace},
                                           PlaceCase{"ShopFront", content::BuildShopFrontPlace}),
                         [](const auto& info) { return std::string(info.param.name); });

// The driveway's van moves once its task is done: to a spot of its own, off the drive.
TEST_F(CareerPlaceScenesTest, DrivewayVanHasWhereToGoAfterItsTask) {
    content::Place place = content::BuildDrivewayPlace();
    ASSERT_TRUE(place.vehicle && place.vehicleAfter);
    EXPECT_EQ(place.moveAfterTask, 0);
    EXPECT_EQ(place.vehicle, place.washables[0]->transform());
    EXPECT_GT(glm::length(place.vehicleAfter->position() - place.vehicle->position()), 6.0f);
}

// Every career scene is played under a sky with fog and a sun, a backdrop on the
// horizon, and within the triangle budget of the target machine.
TEST_F(CareerPlaceScenesTest, GameplayScenesHaveTheirEnvironmentWithinBudget) {
    content::RegisterScenes();
    for (const char* scene : {"GamePlay_Career_1", "GamePlay_Career_2", "GamePlay_Career_3"}) {
        SCOPED_TRACE(scene);
        rw::RenderSettings::ResetEnvironment();
        rw::SceneManager::LoadScene(scene);
        Step(1);
        EXPECT_TRUE(rw::RenderSettings::sky().enabled);
        EXPECT_TRUE(rw::RenderSettings::fog().enabled);
        rw::GameObject* sun = rw::GameObject::Find("Sun");
        ASSERT_NE(sun, nullptr);
        const auto* light = sun->GetComponent<rw::Light>();
        ASSERT_NE(light, nullptr);
        EXPECT_EQ(light->type, rw::LightType::Directional);
        EXPECT_NE(rw::GameObject::Find("Backdrop"), nullptr);
        size_t triangles = 0;
        for (const rw::MeshRenderer* r : rw::FindObjectsOfType<rw::MeshRenderer>())
            if (r->mesh) triangles += static_cast<size_t>(r->mesh->triangleCount());
        EXPECT_LT(triangles, 150000u);
        std::printf("[ figures  ] %s: %zu triangles\n", scene, triangles);
    }
}

// The preview scenes load through the registry and tour every start.
TEST_F(CareerPlaceScenesTest, PreviewScenesLoadAndTourTheStarts) {
    content::RegisterScenes();
    for (const char* scene : {"Place_Driveway", "Place_BackYard", "Place_ShopFront"}) {
        rw::SceneManager::LoadScene(scene);
        Step(1);
        rw::GameObject* cam = rw::GameObject::Find("Main Camera");
        ASSERT_NE(cam, nullptr) << scene;
        const glm::vec3 first = cam->transform()->position();
        Step(31);
        EXPECT_GT(glm::length(cam->transform()->position() - first), 0.5f) << scene << ": the camera moved to task 2";
    }
    EXPECT_EQ(log.Count(rw::LogLevel::Error), 0u);
}

} // namespace
