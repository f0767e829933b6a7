// Daylight presets and the horizon backdrop: every preset turns the sky and the fog on
// (fog towards the horizon) and brings one enabled "Sun" that casts shadows; the
// backdrop is one object of a few hundred triangles on the ring asked, without a
// collider, the same for the same seed.
#include <cmath>

#include <gtest/gtest.h>

#include "content/look/Environment.h"
#include "engine/Collider.h"
#include "engine/GameObject.h"
#include "engine/Layers.h"
#include "engine/Light.h"
#include "engine/MeshRenderer.h"
#include "engine/RenderSettings.h"
#include "engine/Runtime.h"
#include "support/Headless.h"

namespace {

using content::look::Backdrop;
using content::look::Daylight;
using content::look::Skyline;

class EnvironmentTest : public rwtest::HeadlessTest {
protected:
    void TearDown() override {
        rw::RenderSettings::ResetEnvironment();
        HeadlessTest::TearDown();
    }
    int CountNamed(const char* name) {
        int n = 0;
        for (rw::GameObject* go : runtime->AllObjects()) n += go->name() == name;
        return n;
    }
};

TEST_F(EnvironmentTest, EveryPresetSetsSkyAndFogAndBringsTheSun) {
    for (Daylight d : {Daylight::SunnyMorning, Daylight::BrightNoon, Daylight::WarmEvening, Daylight::Overcast}) {
        rw::RenderSettings::ResetEnvironment();
        rw::GameObject* go = content::look::ApplyEnvironment(d);
        ASSERT_NE(go, nullptr);
        EXPECT_EQ(go->name(), "Sun");
        auto* sun = go->GetComponent<rw::Light>();
        ASSERT_NE(sun, nullptr);
        EXPECT_TRUE(sun->enabled());
        EXPECT_EQ(sun->type, rw::LightType::Directional);
        EXPECT_NE(sun->shadows, rw::LightShadows::None);
        EXPECT_GT(sun->intensity, 0.0f);
        // It shines downwards.
        EXPECT_LT(go->transform()->forward().y, -0.2f);

        const auto sky = rw::RenderSettings::sky();
        const auto fog = rw::RenderSettings::fog();
        EXPECT_TRUE(sky.enabled);
        EXPECT_TRUE(fog.enabled);
        EXPECT_EQ(fog.color, sky.horizon);
        // Scenes of 60-120 m: clear close by, hazy at the backdrop, never a wall.
        EXPECT_GE(fog.start, 10.0f);
        EXPECT_LE(fog.start, 60.0f);
        EXPECT_GT(fog.end, 150.0f);
        EXPECT_NE(rw::RenderSettings::ambientLight(), glm::vec4(0.3f, 0.3f, 0.35f, 1.0f));
        rw::Object::Destroy(go);
    }
}

TEST_F(EnvironmentTest, BackdropIsOneObjectOnTheRingWithinItsBudget) {
    for (Skyline kind : {Skyline::Suburb, Skyline::Town, Skyline::Harbour}) {
        const glm::vec3 centre{5.0f, 0.0f, -3.0f};
        const float radius = 80.0f;
        rw::GameObject* go = content::look::HorizonBackdrop({.centre = centre, .radius = radius, .kind = kind});
        ASSERT_NE(go, nullptr);
        EXPECT_EQ(go->name(), "Backdrop");
        EXPECT_EQ(CountNamed("Backdrop"), 1);
        EXPECT_EQ(go->layer(), rw::LayerMask::NameToLayer("Default"));
        EXPECT_EQ(go->GetComponent<rw::Collider>(), nullptr);
        EXPECT_EQ(go->transform()->childCount(), 0);
        auto* r = go->GetComponent<rw::MeshRenderer>();
        ASSERT_NE(r, nullptr);
        ASSERT_NE(r->mesh, nullptr);
        EXPECT_GE(r->mesh->triangleCount(), 100);
        EXPECT_LE(r->mesh->triangleCount(), 900) << static_cast<int>(kind);
        EXPECT_TRUE(r->mesh->Validate());
        EXPECT_EQ(r->mesh->colors().size(), r->mesh->vertices().size());
        // Every vertex lies on the ring (the far shore a little further out), none inside.
        float nearest = 1e9f, furthest = 0.0f;
        for (const glm::vec3& v : r->mesh->vertices()) {
            float d = std::hypot(v.x - centre.x, v.z - centre.z);
            nearest = std::min(nearest, d);
            furthest = std::max(furthest, d);
        }
        EXPECT_GT(nearest, radius * 0.95f);
        EXPECT_LT(furthest, radius * 1.6f);
        // All round: the skyline spans every direction.
        int sectors[8] = {};
        for (const glm::vec3& v : r->mesh->vertices()) {
            float a = std::atan2(v.z - centre.z, v.x - centre.x) + 3.14159265f;
            sectors[std::min(7, static_cast<int>(a / 6.2831853f * 8))]++;
        }
        for (int s : sectors) EXPECT_GT(s, 8);
        rw::Object::Destroy(go);
        Step();
    }
}

TEST_F(EnvironmentTest, BackdropIsTheSameForTheSameSeed) {
    auto vertices = [](unsigned seed) {
        rw::GameObject* go = content::look::HorizonBackdrop({.radius = 90.0f, .seed = seed});
        auto v = go->GetComponent<rw::MeshRenderer>()->mesh->vertices();
        rw::Object::Destroy(go);
        return v;
    };
    EXPECT_EQ(vertices(3), vertices(3));
    EXPECT_NE(vertices(3), vertices(4));
}

} // namespace
