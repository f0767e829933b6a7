// The three challenge places, each built in a headless scene: a clean log, distinct
// washables all washed by the one task, the task's start on open ground looking at
// every washable, and enough of each washable's surface in sight of somewhere the
// player can stand, within the reach of the task's gun, to meet its target.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "content/Bobbing.h"
#include "content/ChallengePlaces.h"
#include "content/RipplingWater.h"
#include "content/Scenes.h"
#include "content/WasherGuns.h"
#include "engine/Collider.h"
#include "engine/GameObject.h"
#include "engine/MeshRenderer.h"
#include "engine/Light.h"
#include "engine/Physics.h"
#include "engine/RenderSettings.h"
#include "engine/Runtime.h"
#include "engine/SceneManager.h"
#include "engine/Transform.h"
#include "game/washing/Paint3D_Activation.h"
#include "game/washing/Paint3D_ObjectToBeWashed.h"
#include "kits/paint/PaintableTexture.h"
#include "kits/paint/SurfaceMap.h"
#include "support/Headless.h"

namespace {

// Checks a table of places by loading each builder as a scene, stepping the engine, then measuring
// the result with physics rays and mesh data. Each row carries the builder and the gun, names and
// vehicle flag expected of it, and the fixture turns a row into a live place. Two helpers serve
// the ray tests: one decides whether a body fits at a spot, the other names the object a ray met.
// The returned place holds pointers into the loaded scene, so a loop pass finishes with it before
// the next load.
constexpr float kEye = 1.6f;
constexpr float kBodyRadius = 0.4f;  // the player's capsule

// The order of washables matters: the names are compared as a list, so they must stand in the
// order in which the builder returns them.
struct PlaceCase {
    const char* name;
    content::Place (*build)();
    InventoryType gun;
    std::vector<std::string> washables;
    bool vehicle;
};

// Built once on the first call and shared by reference. The water test takes index 2 as the jetty,
// so new rows belong at the end.
const std::vector<PlaceCase>& Cases() {
    static const std::vector<PlaceCase> cases{
        {"BusDepot", content::BuildBusDepotPlace, InventoryType::MediumAngle_Gun2, {"Bus Side", "Bus Front", "Bus Wheels"}, true},
        {"HouseFront", content::BuildHouseFrontPlace, InventoryType::SmallAngle_Gun3,
         {"House Wall", "Front Door", "Front Steps", "Garden Path"}, false},
        {"Jetty", content::BuildJettyPlace, InventoryType::SmallAngle_Gun3, {"Jetty Deck", "Boat Hull", "Mooring Posts"}, false},
    };
    return cases;
}

class ChallengePlacesTest : public rwtest::HeadlessTest {
protected:
    // Builds the place in a scene of its own and lets it wake.
    content::Place Load(const PlaceCase& c) {
        // The registered callback writes into this local through a reference, so it is good just
        // for the load made inside this call. Each call registers its callback afresh before
        // loading.
        content::Place place;
        const std::string scene = std::string("Test_") + c.name;
        rw::SceneManager::Register(scene, [&place, build = c.build](rw::Scene) { place = build(); });
        rw::SceneManager::LoadScene(scene);
        // The steps let objects wake, so that masks and colliders are ready before a test measures
        // them.
        Step(2);
        return place;
    }

    // Gives null for a hit without a collider, so a comparison with the expected object fails
    // instead of dereferencing nothing.
    static rw::GameObject* Owner(const rw::RaycastHit& hit) {
        return hit.collider ? hit.collider->gameObject() : nullptr;
    }

    // Where the player could stand: ground at the start's level, open sky above the
    // head, no collider within the body's radius.
    static bool Standable(glm::vec3 feet, float groundY) {
        // The ray starts 30 m up and stops at the first thing below, so a roof counts as the
        // ground found. With the ground at 0 and a roof at 3, the difference of 3 exceeds 0.1 and
        // the spot is refused. No hit at all refuses it too.
        rw::RaycastHit down;
        if (!rw::Physics::Raycast(feet + glm::vec3(0, 30, 0), {0, -1, 0}, down, 40.0f)) return false;
        if (std::abs(down.point.y - groundY) > 0.1f) return false;
        for (float y : {0.4f, 1.0f, 1.7f})
            for (int k = 0; k < 8; ++k) {
                // 0.785398 is 45 degrees in radians, so eight steps go once round the body; k = 2
                // points along +z.
                const float a = static_cast<float>(k) * 0.785398f;
                if (rw::Physics::Raycast(feet + glm::vec3(0, y, 0), {std::cos(a), 0, std::sin(a)}, kBodyRadius)) return false;
            }
        return true;
    }
};

TEST_F(ChallengePlacesTest, EachPlaceBuildsItsOneTaskCleanly) {
    for (const PlaceCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        // The log is shared by all passes of the loop, so it is emptied here to blame a message on
        // the right place.
        log.Clear();
        const content::Place place = Load(c);
        // Levels are compared by severity: information passes, a warning or worse fails and prints
        // its text.
        for (const auto& r : log.Records()) EXPECT_LT(r.level, rw::LogLevel::Warning) << r.text;

        std::vector<std::string> names;
        for (Paint3D_Activation* a : place.washables) {
            ASSERT_NE(a, nullptr);
            ASSERT_TRUE(a->objToBeWashed && a->paintTexture);
            names.push_back(a->objToBeWashed->ObjectName);
            const rw::paint::PaintableTexture& mask = *a->paintTexture;
            EXPECT_LE(std::max(mask.width, mask.height), 1024) << names.back();
            EXPECT_GT(mask.surfaceMap().coveredCount(), 0u) << names.back();
            EXPECT_EQ(mask.surfaceMap().overlapCount(), 0u) << names.back() << ": the dirt would show twice";
            // Dirt only where a player reaches: nothing above 2.6 m over the feet.
            const auto* renderer = a->gameObject()->GetComponent<rw::MeshRenderer>();
            // Starts far below any real height so that the first vertex replaces it. Vertices are
            // taken to world space because the feet they are compared with are in world space.
            float top = -1e9f;
            for (const glm::vec3& v : renderer->mesh->vertices()) top = std::max(top, a->transform()->TransformPoint(v).y);
            EXPECT_LE(top - place.tasks.at(0).start.feet.y, 2.62f) << names.back();
        }
        EXPECT_EQ(names, c.washables);
        EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());

        ASSERT_EQ(place.tasks.size(), 1u);
        const content::PlaceTask& task = place.tasks[0];
        // Sorting a copy leaves the task free to list its washables in any order, while a missing,
        // repeated or unknown index still fails. With three washables, {2, 0, 1} becomes {0, 1, 2}
        // and passes; {0, 1, 1} does not.
        std::vector<int> wash = task.wash;
        std::sort(wash.begin(), wash.end());
        std::vector<int> all(place.washables.size());
        for (size_t i = 0; i < all.size(); ++i) all[i] = static_cast<int>(i);
        EXPECT_EQ(wash, all) << "the task washes every washable once";
        EXPECT_EQ(task.gun, c.gun);
        if (c.vehicle) {
            ASSERT_TRUE(place.vehicle && place.vehicleAfter);
            EXPECT_EQ(place.moveAfterTask, 0);
            // The bay is clear ground for the vehicle's footprint, and it takes every
            // washable along when it drives there.
            const glm::vec3 bay = place.vehicleAfter->position();
            // A grid of 21 by 11 rays over 10 m by 2.5 m. Both steps are exact in binary, so the
            // far edges are included. It must run before the vehicle is moved, or the rays would
            // meet the vehicle itself. The offsets follow the world axes and are not turned with
            // the bay's rotation.
            for (float x = -5.0f; x <= 5.0f; x += 0.5f)
                for (float z = -1.25f; z <= 1.25f; z += 0.25f) {
                    rw::RaycastHit down;
                    ASSERT_TRUE(rw::Physics::Raycast(bay + glm::vec3(x, 10, z), {0, -1, 0}, down, 20.0f));
                    EXPECT_NEAR(down.point.y, bay.y, 0.02f) << "the bay is taken at " << x << ", " << z << " by "
                                                           << (Owner(down) ? Owner(down)->name() : "-");
                }
            const glm::vec3 from = place.vehicle->position();
            std::vector<glm::vec3> before;
            // Positions are copied before the move, since the transforms read afterwards already
            // give the new ones.
            for (Paint3D_Activation* a : place.washables) before.push_back(a->transform()->position());
            place.vehicle->SetPosition(bay);
            place.vehicle->SetRotation(place.vehicleAfter->rotation());
            // Each washable must shift by exactly the vehicle's own shift: if the vehicle goes
            // from x = 2 to x = 12, a washable at 5 must end at 15. A bay turned differently from
            // the start would break this for washables away from the vehicle's pivot.
            for (size_t i = 0; i < before.size(); ++i)
                EXPECT_LT(glm::length(place.washables[i]->transform()->position() - (before[i] + bay - from)), 1e-3f)
                    << place.washables[i]->objToBeWashed->ObjectName;
        }

        // Counts the whole scene, scenery included, not just the washables.
        int triangles = 0;
        for (const rw::MeshRenderer* r : rw::FindObjectsOfType<rw::MeshRenderer>())
            if (r->mesh) triangles += r->mesh->triangleCount();
        EXPECT_LT(triangles, 45000);
        std::printf("%s: %d triangles\n", c.name, triangles);
    }
}

TEST_F(ChallengePlacesTest, TheStartStandsOnOpenGroundFacingEveryWashable) {
    for (const PlaceCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        const content::Place place = Load(c);
        ASSERT_EQ(place.tasks.size(), 1u);
        const glm::vec3 feet = place.tasks[0].start.feet;
        rw::RaycastHit ground;
        // From one metre up, a 1.2 m ray reaches 0.2 m below the feet, so a start floating higher
        // than that finds no ground and stops the test.
        ASSERT_TRUE(rw::Physics::Raycast(feet + glm::vec3(0, 1, 0), {0, -1, 0}, ground, 1.2f));
        EXPECT_NEAR(ground.point.y, feet.y, 0.05f);
        // Takes the measured ground rather than the feet's height. The tall ray inside must land
        // on that same level, which also rules out a roof over the start.
        EXPECT_TRUE(Standable(feet, ground.point.y)) << "something stands in the player's way";

        // The eye sees the middle of each washable: the face nearest its centre.
        const glm::vec3 eye = feet + glm::vec3(0, kEye, 0);
        // Yaw 0 looks along +z and 90 along +x. Pitch is left out because the check below compares
        // bearings alone.
        const float yaw = glm::radians(place.tasks[0].start.yaw);
        const glm::vec3 facing{std::sin(yaw), 0, std::cos(yaw)};
        for (Paint3D_Activation* a : place.washables) {
            const auto* renderer = a->gameObject()->GetComponent<rw::MeshRenderer>();
            const rw::Mesh& mesh = *renderer->mesh;
            // The centre of the bounds can lie in empty space, as with steps or separate posts, so
            // it is not aimed at directly. The loop picks the triangle whose centroid is nearest
            // to it, which gives a point on the surface.
            const glm::vec3 centre = a->transform()->TransformPoint(mesh.bounds().center);
            glm::vec3 best{0};
            float bestD = 1e9f;
            const auto& v = mesh.vertices();
            const auto& t = mesh.triangles();
            for (size_t k = 0; k + 2 < t.size(); k += 3) {
                const glm::vec3 p = a->transform()->TransformPoint((v[t[k]] + v[t[k + 1]] + v[t[k + 2]]) / 3.0f);
                const float d = glm::length(p - centre);
                if (d < bestD) bestD = d, best = p;
            }
            rw::RaycastHit hit;
            const glm::vec3 to = best - eye;
            // The extra 0.1 m keeps rounding from ending the ray just short of the surface.
            ASSERT_TRUE(rw::Physics::Raycast(eye, to, hit, glm::length(to) + 0.1f)) << a->objToBeWashed->ObjectName;
            EXPECT_EQ(Owner(hit), a->gameObject()) << a->objToBeWashed->ObjectName << " is hidden behind "
                                                   << (Owner(hit) ? Owner(hit)->name() : "nothing");
            // And it is ahead, within a 60 degree cone of the way the player faces.
            const glm::vec3 flat = glm::normalize(glm::vec3(to.x, 0, to.z));
            // 0.5 is the cosine of 60 degrees, so the limit is 60 degrees to either side. A
            // washable 45 degrees off gives about 0.71 and passes.
            EXPECT_GT(glm::dot(flat, facing), 0.5f) << a->objToBeWashed->ObjectName;
        }
    }
}

// Collects the eye positions where a body fits round each washable, then tries sampled texels
// against them until one eye sees the texel. The share seen is compared with the washable's
// target.
TEST_F(ChallengePlacesTest, EnoughOfEachWashableIsInReachToMeetItsTarget) {
    for (const PlaceCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        const content::Place place = Load(c);
        ASSERT_EQ(place.tasks.size(), 1u);
        const glm::vec3 start = place.tasks[0].start.feet;
        // How far the task's gun throws its water when aimed down at the work.
        const float reach = content::WasherGunSpecFor(place.tasks[0].gun).reach.x;
        rw::RaycastHit ground;
        ASSERT_TRUE(rw::Physics::Raycast(start + glm::vec3(0, 1, 0), {0, -1, 0}, ground, 1.2f));
        for (Paint3D_Activation* a : place.washables) {
            const std::string name = a->objToBeWashed->ObjectName;
            rw::Transform* tf = a->transform();
            const rw::paint::SurfaceMap& map = a->paintTexture->surfaceMap();
            ASSERT_FALSE(map.empty()) << name;
            // Where to stand: open ground at the start's level round the object.
            const rw::Bounds b = a->gameObject()->GetComponent<rw::MeshRenderer>()->mesh->bounds();
            const glm::vec3 mid = tf->TransformPoint(b.center);
            // Half the diagonal of the bounds plus 5 m: a 6 by 2 by 3 m object has a diagonal of
            // 7, so the search runs 8.5 m each way from its middle.
            const float span = glm::length(b.size()) * 0.5f + 5.0f;
            std::vector<glm::vec3> eyes;
            for (float x = -span; x <= span; x += 0.7f)
                for (float z = -span; z <= span; z += 0.7f) {
                    const glm::vec3 feet{mid.x + x, ground.point.y, mid.z + z};
                    if (Standable(feet, ground.point.y)) eyes.push_back(feet + glm::vec3(0, kEye, 0));
                }
            ASSERT_FALSE(eyes.empty()) << name;
            // A sample of the covered texels, each seen from one of them in reach.
            int seen = 0, sampled = 0;
            // Keeps the number of rays bounded: 70000 covered texels give a stride of 100 and 700
            // samples. Below 1400 the stride is 1 and all are taken; the lower limit of 1 also
            // avoids a remainder by zero.
            const int stride = std::max(1, static_cast<int>(map.coveredCount() / 700));
            int k = 0;
            for (int y = 0; y < map.height(); ++y)
                for (int x = 0; x < map.width(); ++x) {
                    // The counter advances on covered texels alone, because the test before it
                    // short-circuits. The stride therefore counts washable surface and not the
                    // gaps in the map.
                    if (!map.Covered(x, y) || k++ % stride) continue;
                    ++sampled;
                    const glm::vec3 p = tf->TransformPoint(map.Position(x, y));
                    for (const glm::vec3& eye : eyes) {
                        const float d = glm::length(p - eye);
                        if (d > reach) continue;
                        rw::RaycastHit hit;
                        // Hitting the right object is not enough, since another part of it may be
                        // in front. For a texel 4 m away, a hit at 3.98 m counts and one at 3.90 m
                        // does not.
                        if (rw::Physics::Raycast(eye, p - eye, hit, d + 0.05f) && Owner(hit) == a->gameObject() &&
                            hit.distance > d - 0.03f) {
                            ++seen;
                            // One eye is enough; going on would count the same texel again.
                            break;
                        }
                    }
                }
            const float share = 100.0f * static_cast<float>(seen) / static_cast<float>(std::max(sampled, 1));
            // Asks for two points above the target, so a target of 90 needs 92 percent in reach.
            EXPECT_GE(share, a->objToBeWashed->TargetWashPercentage + 2.0f) << name << ": " << seen << " of " << sampled;
            std::printf("%s / %s: %.1f%% of %d in reach (target %.0f%%)\n", c.name, name.c_str(), share, sampled,
                        a->objToBeWashed->TargetWashPercentage);
        }
    }
}

TEST_F(ChallengePlacesTest, ThePreviewScenesAreRegistered) {
    content::RegisterScenes();
    for (const char* scene : {"Place_BusDepot", "Place_HouseFront", "Place_Jetty"}) {
        SCOPED_TRACE(scene);
        log.Clear();
        rw::SceneManager::LoadScene(scene);
        Step(3);
        // Confirms that the requested scene became the active one, so the checks below do not read
        // the previous scene.
        EXPECT_EQ(rw::SceneManager::GetActiveScene().name(), scene);
        EXPECT_NE(rw::GameObject::Find("Main Camera"), nullptr);
        // Looser than the build test: warnings are let through here.
        for (const auto& r : log.Records()) EXPECT_LT(r.level, rw::LogLevel::Error) << r.text;
    }
}

TEST_F(ChallengePlacesTest, EachPlaceHasOneSunAFoggedHorizonAndABackdrop) {
    for (const PlaceCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        // As a gameplay scene does: its own sun first, then the place.
        const std::string scene = std::string("Test_Sky_") + c.name;
        // The sun is created before the builder runs, so a builder that leaves a second active one
        // raises the count below. The function pointer is captured by value, so the callback does
        // not depend on the loop variable.
        rw::SceneManager::Register(scene, [build = c.build](rw::Scene) {
            rw::GameObject::Create("Sun")->AddComponent<rw::Light>()->type = rw::LightType::Directional;
            build();
        });
        rw::SceneManager::LoadScene(scene);
        Step(2);
        int suns = 0;
        // A directional light on an inactive object is not counted, so switching a spare sun off
        // is as good as not having it.
        for (const rw::Light* l : rw::FindObjectsOfType<rw::Light>())
            if (l->type == rw::LightType::Directional && l->gameObject()->activeInHierarchy()) ++suns;
        EXPECT_EQ(suns, 1);
        EXPECT_TRUE(rw::RenderSettings::fog().enabled);
        EXPECT_NE(rw::GameObject::Find("Backdrop"), nullptr);
    }
}

TEST_F(ChallengePlacesTest, TheJettyWaterSwellsAndTheLaunchRidesItWithItsHull) {
    const content::Place place = Load(Cases()[2]);
    rw::GameObject* water = rw::GameObject::Find("Near Water");
    rw::GameObject* boat = rw::GameObject::Find("Boat");
    ASSERT_TRUE(water && boat);
    auto* waves = water->GetComponent<content::RipplingWater>();
    ASSERT_NE(waves, nullptr);
    // With no swell the water could not move, and the height checks below would say nothing about
    // the waves.
    ASSERT_GT(waves->swell, 0.0f);
    // Returns a copy of the vertex heights in the mesh's own frame, so the earlier set survives
    // when the mesh changes.
    auto heights = [&] {
        std::vector<float> ys;
        for (const glm::vec3& v : water->GetComponent<rw::MeshRenderer>()->mesh->vertices()) ys.push_back(v.y);
        return ys;
    };
    Paint3D_Activation* hull = place.washables.at(1);
    ASSERT_EQ(hull->objToBeWashed->ObjectName, "Boat Hull");
    // The reference is where the boat is after the steps made while loading, not a height set by
    // the builder.
    const glm::vec3 rest = boat->transform()->position();
    const auto before = heights();
    const glm::vec2 offset = water->GetComponent<rw::MeshRenderer>()->sharedMaterial()->mainTextureOffset();
    Step(50);
    const auto after = heights();
    ASSERT_EQ(before.size(), after.size());
    float moved = 0.0f, highest = 0.0f;
    for (size_t i = 0; i < after.size(); ++i) {
        moved = std::max(moved, std::abs(after[i] - before[i]));
        // Measured from the mesh's own zero level, while the line above measures change between
        // the two moments. The first is held to the swell, the second shows that there was motion.
        highest = std::max(highest, std::abs(after[i]));
    }
    EXPECT_GT(moved, 0.002f) << "the swell stands still";
    EXPECT_LE(highest, waves->swell + 1e-4f);
    EXPECT_NE(water->GetComponent<rw::MeshRenderer>()->sharedMaterial()->mainTextureOffset(), offset);

    // The launch has moved, a little, and its washed skin and collider with it.
    const glm::vec3 now = boat->transform()->position();
    // The two height checks bracket the motion: it must exceed rounding, yet stay within the
    // heave. Sideways, x must hold still.
    EXPECT_GT(std::abs(now.y - rest.y), 1e-4f);
    EXPECT_LE(std::abs(now.y - rest.y), boat->GetComponent<content::Bobbing>()->heave + 1e-4f);
    EXPECT_NEAR(now.x, rest.x, 1e-4f);
    EXPECT_EQ(hull->transform()->parent(), boat->transform());
    const glm::vec3 mid = hull->transform()->TransformPoint(
        hull->gameObject()->GetComponent<rw::MeshRenderer>()->mesh->bounds().center);
    rw::RaycastHit hit;
    // Cast from z = 0 towards +z at the hull's present middle, so it relies on the boat lying
    // within 5 m on that side. Meeting the hull shows that its collider is where the moved mesh
    // is.
    ASSERT_TRUE(rw::Physics::Raycast({mid.x, mid.y, 0.0f}, {0, 0, 1}, hit, 5.0f));
    EXPECT_EQ(Owner(hit), hull->gameObject());
    for (const auto& r : log.Records()) EXPECT_LT(r.level, rw::LogLevel::Warning) << r.text;
}

} // namespace
