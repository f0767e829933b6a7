// Career 2, a back yard: the patio by the back door, the garden fence, the shed at
// the far end, a kettle barbecue and a picnic table, fenced round with the houses'
// backs and trees beyond.
#include "content/CareerPlaces.h"

#include <glm/gtc/matrix_transform.hpp>

#include "content/CareerProps.h"
#include "content/PlacePreviewTour.h"
#include "engine/GameObject.h"
#include "engine/Mathf.h"
#include "engine/Transform.h"

namespace content {

namespace {

using namespace CareerProps;

constexpr glm::vec4 kMud{0.34f, 0.27f, 0.17f, 1.0f}, kMoss{0.24f, 0.3f, 0.15f, 1.0f}, kSoot{0.16f, 0.14f, 0.12f, 1.0f};
constexpr rw::Color32 kFenceWood{150, 104, 64, 255}, kFenceJoint{96, 66, 40, 255};

void Tree(const char* name, glm::vec3 at, float height) {
    Sculpt s(name);
    s.Lathe({{0.18f, 0.0f}, {0.13f, height * 0.55f}, {0.0f, height * 0.6f}}, 10, {}, Look{.base = {92, 70, 50, 255}});
    s.Lathe({{0.0f, height * 0.4f}, {height * 0.28f, height * 0.55f}, {height * 0.3f, height * 0.75f},
             {height * 0.18f, height * 0.95f}, {0.0f, height}},
            14, {}, Look{.base = {58, 104, 48, 255}});
    rw::GameObject* go = ScenerySolid(name, s.Build(12.0f, 256), 0.05f, at, 0.0f, nullptr);
    BoxCollide(go, {0, 1.0f, 0}, {0.4f, 2.0f, 0.4f}, "Wood");
}

// Fence panels along a line (scenery): slatted boards between posts, 1.8 m high.
void FenceRun(Sculpt& s, glm::vec3 from, glm::vec3 to, float facing) {
    const Look slats{.base = kFenceWood, .alt = kFenceJoint, .pattern = Pattern::Slats, .cell = 0.15f, .joint = 0.01f};
    const Look post{.base = {120, 84, 52, 255}};
    const glm::vec3 d = to - from;
    const float length = glm::length(d);
    const int panels = std::max(1, static_cast<int>(std::round(length / 1.83f)));
    const glm::vec3 along = d / length;
    const glm::vec3 side = glm::normalize(glm::cross(glm::vec3(0, 1, 0), along)) * facing;
    for (int k = 0; k < panels; ++k) {
        const glm::vec3 a = from + d * (static_cast<float>(k) / panels) + along * 0.05f;
        const glm::vec3 b = from + d * (static_cast<float>(k + 1) / panels) - along * 0.05f;
        const glm::vec3 o = side * 0.01f;
        s.Polygon({a + o + glm::vec3(0, 0.05f, 0), a + o + glm::vec3(0, 1.8f, 0), b + o + glm::vec3(0, 1.8f, 0),
                   b + o + glm::vec3(0, 0.05f, 0)},
                  side, slats);
    }
    for (int k = 0; k <= panels; ++k) {
        const glm::vec3 p = from + d * (static_cast<float>(k) / panels);
        s.Box(p + glm::vec3(0, 0.92f, 0) + side * 0.04f, {0.1f, 1.84f, 0.1f}, post, "+x-x+z-z+y");
    }
}

} // namespace

Place BuildBackYardPlace() {
    Place place;
    place.name = "Back Yard";

    // --- Ground, the house's back, fences all round, trees and roofs beyond -----------
    GroundPlane("Lawn", {17.0f, 22.0f}, Look{.base = {96, 146, 68, 255}, .cell = 1.0f}, {0, 0, 4.0f});
    GroundPlane("Gardens Beyond", {60.0f, 60.0f}, Look{.base = {84, 126, 60, 255}, .cell = 1.0f}, {0, -0.02f, 4.0f});
    HouseFront("House Back", {0, 0, -6.0f}, 180.0f, {16.0f, 5.4f, 8.0f}, {168, 96, 70, 255}, HouseFloor::Windows);
    HouseFront("House Back West", {-16.0f, 0, -6.5f}, 180.0f, {16.0f, 5.4f, 8.0f}, {182, 160, 128, 255}, HouseFloor::Windows);
    HouseFront("House Back East", {16.0f, 0, -6.5f}, 180.0f, {16.0f, 5.4f, 8.0f}, {150, 84, 64, 255}, HouseFloor::Windows);
    HouseFront("Houses Behind", {0, 0, 28.0f}, 0.0f, {30.0f, 5.8f, 8.0f}, {176, 130, 100, 255}, HouseFloor::Windows);
    {
        Sculpt s("Boundary Fences");
        FenceRun(s, {-7.8f, 0, -6.0f}, {-7.8f, 0, 14.6f}, 1.0f);  // west, boards facing the yard
        FenceRun(s, {-7.8f, 0, 14.6f}, {7.8f, 0, 14.6f}, 1.0f);   // the far end
        FenceRun(s, {7.8f, 0, -6.0f}, {7.8f, 0, -1.2f}, -1.0f);   // east, by the house
        rw::GameObject* go = ScenerySolid("Boundary Fences", s.Build(24.0f), 0.05f, {}, 0.0f, nullptr);
        BoxCollide(go, {-7.8f, 0.9f, 4.3f}, {0.2f, 1.8f, 20.6f}, "Wood");
        BoxCollide(go, {0.0f, 0.9f, 14.6f}, {15.8f, 1.8f, 0.2f}, "Wood");
        BoxCollide(go, {7.86f, 0.9f, 4.3f}, {0.1f, 1.8f, 20.6f}, "Wood");  // behind the washable fence
    }
    Tree("Tree Beyond West", {-11.0f, 0, 9.0f}, 7.0f);
    Tree("Tree Beyond", {5.0f, 0, 19.0f}, 8.0f);
    Tree("Tree Beyond East", {11.5f, 0, 2.0f}, 6.5f);
    Tree("Apple Tree", {-5.6f, 0, 2.5f}, 4.2f);

    // --- 1: the patio by the back door, in two halves -------------------------------------
    {
        Sculpt s("Patio");
        const Look slabs{.base = {196, 188, 170, 255}, .alt = {150, 144, 130, 255}, .pattern = Pattern::Slabs, .cell = 0.6f, .joint = 0.012f};
        for (float x0 : {-4.2f, 0.0f})
            s.Polygon({{x0, 0, -5.95f}, {x0, 0, -1.75f}, {x0 + 4.2f, 0, -1.75f}, {x0 + 4.2f, 0, -5.95f}}, {0, 1, 0}, slabs);
        const Sculpted d = s.Build(kWashDensity);
        rw::GameObject* go = WashableSolid("Patio", d, kMoss, 0.1f, 3, {0.0f, 0.006f, 0.0f});
        place.washables.push_back(MakeWashable(go, {.name = "Patio", .surface = "Concrete", .target = 90.0f,
                                                    .maskWidth = d.maskWidth, .maskHeight = d.maskHeight, .seed = 61}));
    }

    // --- 2: the garden fence on the east side -------------------------------------------
    {
        Sculpt s("Garden Fence");
        FenceRun(s, {7.7f, 0, -1.2f}, {7.7f, 0, 12.6f}, -1.0f);
        const Sculpted d = s.Build(kWashDensity);
        rw::GameObject* go = WashableSolid("Garden Fence", d, kMoss, 0.05f, 5, {});
        place.washables.push_back(MakeWashable(go, {.name = "Garden Fence", .surface = "Wood", .target = 90.0f,
                                                    .maskWidth = d.maskWidth, .maskHeight = d.maskHeight, .seed = 67}));
    }

    // --- 3: the shed in the far corner: walls, door and window (the felt roof is scenery)
    {
        const glm::vec3 at{-4.6f, 0.0f, 11.6f};
        Sculpt s("Shed");
        const Look boards{.base = {118, 138, 110, 255}, .alt = {80, 96, 74, 255}, .pattern = Pattern::Boards, .cell = 0.14f, .joint = 0.01f};
        const Look door{.base = {96, 114, 90, 255}, .alt = {66, 80, 60, 255}, .pattern = Pattern::Slats, .cell = 0.12f, .joint = 0.01f};
        const Look glass{.base = {50, 62, 70, 255}};
        const float w = 1.2f, d = 0.9f, eaves = 1.95f, ridge = 2.4f;
        // Gable front and back, sides.
        s.Polygon({{-w, 0.02f, -d}, {-w, eaves, -d}, {0, ridge, -d}, {w, eaves, -d}, {w, 0.02f, -d}}, {0, 0, -1}, boards);
        s.Polygon({{-w, 0.02f, d}, {-w, eaves, d}, {0, ridge, d}, {w, eaves, d}, {w, 0.02f, d}}, {0, 0, 1}, boards);
        s.Polygon({{w, 0.02f, -d}, {w, eaves, -d}, {w, eaves, d}, {w, 0.02f, d}}, {1, 0, 0}, boards);
        s.Polygon({{-w, 0.02f, -d}, {-w, eaves, -d}, {-w, eaves, d}, {-w, 0.02f, d}}, {-1, 0, 0}, boards);
        s.Box({-0.35f, 0.95f, -d - 0.02f}, {0.8f, 1.85f, 0.04f}, door, "-z+x-x+y");
        s.Box({0.72f, 1.3f, -d - 0.015f}, {0.5f, 0.45f, 0.03f}, glass, "-z");
        s.Box({0.72f, 1.3f, -d - 0.02f}, {0.6f, 0.06f, 0.04f}, Look{.base = {220, 220, 210, 255}}, "-z+y");
        s.Box({0.0f, 0.95f, -d - 0.06f}, {0.06f, 0.06f, 0.06f}, Look{.base = {40, 40, 40, 255}}, "-z+x-x+y");
        const Sculpted sd = s.Build(kWashDensity);
        rw::GameObject* go = WashableSolid("Shed", sd, kMoss, 0.05f, 7, at, 0.0f);
        place.washables.push_back(MakeWashable(go, {.name = "Shed", .surface = "Wood", .target = 90.0f,
                                                    .maskWidth = sd.maskWidth, .maskHeight = sd.maskHeight, .seed = 71}));
        Sculpt roof("Shed Roof");
        const Look felt{.base = {58, 58, 62, 255}};
        const float run = std::sqrt(w * w + (ridge - eaves) * (ridge - eaves)) + 0.15f;
        const float pitch = rw::Mathf::Rad2Deg * std::atan2(ridge - eaves, w);
        for (float sx : {-1.0f, 1.0f}) {
            roof.transform = glm::translate(glm::mat4(1.0f), {sx * w * 0.5f, (eaves + ridge) * 0.5f + 0.03f, 0}) *
                             glm::mat4_cast(rw::Quat::Euler(0, 0, -sx * pitch));
            roof.Box({0, 0, 0}, {run, 0.05f, 2.0f * d + 0.3f}, felt);
        }
        rw::GameObject* r = ScenerySolid("Shed Roof", roof.Build(kSceneryDensity), 0.1f, at, 0.0f, nullptr);
        (void)r;
    }

    // --- 4: the kettle barbecue at the patio's edge ------------------------------------------
    {
        Sculpt s("Barbecue");
        const Look enamel{.base = {36, 36, 40, 255}};
        const Look steel{.base = {160, 162, 166, 255}};
        s.Lathe({{0.0f, 0.55f}, {0.2f, 0.57f}, {0.3f, 0.64f}, {0.34f, 0.74f}, {0.35f, 0.82f}}, 20, {}, enamel);  // bowl
        s.Lathe({{0.36f, 0.83f}, {0.35f, 0.9f}, {0.3f, 1.0f}, {0.2f, 1.07f}, {0.0f, 1.1f}}, 20, {}, enamel);    // lid
        s.Lathe({{0.0f, 1.1f}, {0.03f, 1.1f}, {0.03f, 1.14f}, {0.0f, 1.16f}}, 8, {}, steel);                    // vent
        s.Box({0.0f, 1.17f, 0.0f}, {0.22f, 0.03f, 0.04f}, Look{.base = {40, 30, 22, 255}});                    // handle
        for (int k = 0; k < 3; ++k) {
            const float a = static_cast<float>(k) * 120.0f;
            s.transform = glm::mat4_cast(rw::Quat::Euler(0, a, 0)) * glm::translate(glm::mat4(1.0f), {0, 0.3f, 0.2f}) *
                          glm::mat4_cast(rw::Quat::Euler(-12.0f, 0, 0));
            s.Box({}, {0.04f, 0.62f, 0.04f}, steel, "+x-x+z-z");
        }
        s.transform = glm::mat4(1.0f);
        s.Lathe({{0.0f, 0.2f}, {0.26f, 0.2f}, {0.26f, 0.22f}, {0.0f, 0.22f}}, 16, {}, steel);  // ash tray
        const Sculpted d = s.Build(kWashDensity);
        rw::GameObject* go = WashableSolid("Barbecue", d, kSoot, 0.4f, 9, {3.4f, 0.01f, -3.0f}, 0.0f);
        place.washables.push_back(MakeWashable(go, {.name = "Barbecue", .surface = "Metal", .target = 90.0f,
                                                    .maskWidth = d.maskWidth, .maskHeight = d.maskHeight, .seed = 73}));
    }

    // --- 5: the picnic table on the lawn --------------------------------------------------
    {
        Sculpt s("Picnic Table");
        const Look wood{.base = {166, 124, 82, 255}, .alt = {110, 80, 52, 255}, .pattern = Pattern::Boards, .cell = 0.14f, .joint = 0.008f};
        const Look frame{.base = {140, 102, 66, 255}};
        s.Box({0, 0.74f, 0}, {1.8f, 0.04f, 0.72f}, wood, "+y+x-x+z-z");           // top
        for (float z : {-0.6f, 0.6f}) s.Box({0, 0.44f, z}, {1.8f, 0.04f, 0.28f}, wood, "+y+x-x+z-z");  // seats
        for (float x : {-0.72f, 0.72f}) {
            s.Box({x, 0.42f, 0}, {0.06f, 0.06f, 1.5f}, frame, "+x-x+y+z-z");      // seat bearer
            for (float z : {-1.0f, 1.0f}) {
                s.transform = glm::translate(glm::mat4(1.0f), {x, 0.37f, z * 0.27f}) * glm::mat4_cast(rw::Quat::Euler(z * 30.0f, 0, 0));
                s.Box({}, {0.06f, 0.84f, 0.08f}, frame, "+x-x+z-z");              // A-frame legs
                s.transform = glm::mat4(1.0f);
            }
        }
        const Sculpted d = s.Build(kWashDensity);
        rw::GameObject* go = WashableSolid("Picnic Table", d, kMoss, 0.1f, 11, {-1.6f, 0.0f, 4.2f}, 15.0f);
        place.washables.push_back(MakeWashable(go, {.name = "Picnic Table", .surface = "Wood", .target = 90.0f,
                                                    .maskWidth = d.maskWidth, .maskHeight = d.maskHeight, .seed = 79}));
    }

    place.tasks = {
        {.wash = {0}, .start = {{0.0f, 0.02f, 0.6f}, 180.0f, 24.0f}, .gun = InventoryType::WideAngle_Gun1},
        {.wash = {1}, .start = {{3.6f, 0.02f, 5.2f}, 90.0f, 6.0f}, .gun = InventoryType::WideAngle_Gun1},
        {.wash = {2}, .start = {{-3.2f, 0.02f, 7.6f}, -20.0f, 4.0f}, .gun = InventoryType::WideAngle_Gun1},
        {.wash = {3}, .start = {{2.2f, 0.02f, -0.2f}, 154.0f, 18.0f}, .gun = InventoryType::MediumAngle_Gun2},
        {.wash = {4}, .start = {{0.8f, 0.02f, 1.4f}, -40.0f, 16.0f}, .gun = InventoryType::WideAngle_Gun1},
    };
    return place;
}

void BuildBackYardPreview(rw::Scene) { BuildPlacePreview(BuildBackYardPlace); }

} // namespace content
