// Career 1, a driveway: a van parked in front of the garage, the garage door, the
// paved drive, a wheelie bin and the front garden wall, in front of a house on a
// quiet road.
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

constexpr rw::Color32 kBrick{150, 82, 62, 255};
constexpr glm::vec4 kMud{0.36f, 0.28f, 0.18f, 1.0f}, kGreenGrime{0.26f, 0.3f, 0.17f, 1.0f};

} // namespace

Place BuildDrivewayPlace() {
    Place place;
    place.name = "Driveway";

    // --- Ground: lawn, the pavement and the road, hedges between the neighbours ----
    GroundPlane("Land Beyond", {90.0f, 90.0f}, Look{.base = {88, 132, 64, 255}, .cell = 1.0f}, {0, -0.02f, -6.0f});
    GroundPlane("Lawn", {26.0f, 16.0f}, Look{.base = {92, 140, 66, 255}, .cell = 1.0f}, {0, 0, 0});
    GroundPlane("Pavement", {40.0f, 2.4f}, Look{.base = {176, 174, 168, 255}, .alt = {140, 138, 132, 255}, .pattern = Pattern::Slabs, .cell = 0.6f}, {0, 0, -9.2f});
    GroundPlane("Road", {40.0f, 7.0f}, Look{.base = {72, 74, 78, 255}, .cell = 1.0f}, {0, 0, -13.9f}, "Concrete");
    GroundPlane("Far Pavement", {40.0f, 3.0f}, Look{.base = {170, 168, 162, 255}, .alt = {136, 134, 128, 255}, .pattern = Pattern::Slabs, .cell = 0.6f}, {0, 0, -18.9f});
    const Look hedge{.base = {48, 92, 42, 255}, .cell = 0.3f};
    Block("Hedge West", {-12.6f, 0.9f, 0.0f}, {0.8f, 1.8f, 16.0f}, hedge, "Wood");
    Block("Hedge East", {12.6f, 0.9f, 0.0f}, {0.8f, 1.8f, 16.0f}, hedge, "Wood");
    Block("Kerb", {0.0f, 0.06f, -10.45f}, {40.0f, 0.12f, 0.14f}, Look{.base = {150, 150, 146, 255}}, "Concrete");
    // The road's ends and the far side: a low wall and the houses opposite.
    Block("Road End West", {-20.2f, 0.6f, -14.0f}, {0.4f, 1.2f, 13.0f}, Look{.base = kBrick}, "Concrete");
    Block("Road End East", {20.2f, 0.6f, -14.0f}, {0.4f, 1.2f, 13.0f}, Look{.base = kBrick}, "Concrete");
    Block("Far Wall", {0.0f, 0.5f, -20.6f}, {40.0f, 1.0f, 0.4f}, Look{.base = kBrick, .alt = kMortarColour, .pattern = Pattern::Bricks, .cell = 0.225f}, "Concrete");
    HouseFront("House Opposite West", {-9.0f, 0, -24.0f}, 180.0f, {11.0f, 5.6f, 8.0f}, {176, 150, 118, 255}, HouseFloor::Windows);
    HouseFront("House Opposite East", {6.0f, 0, -24.0f}, 180.0f, {12.0f, 5.6f, 8.0f}, {160, 96, 74, 255}, HouseFloor::Windows);
    GroundPlane("Far Gardens", {44.0f, 14.0f}, Look{.base = {86, 130, 62, 255}, .cell = 1.0f}, {0, -0.01f, -27.4f});

    // --- The house, its garage on the left --------------------------------------------
    HouseFront("House", {0, 0, 8.0f}, 0.0f, {16.0f, 5.4f, 8.0f}, kBrick, HouseFloor::Garage);
    HouseFront("House Next Door West", {-19.0f, 0, 9.0f}, 0.0f, {12.0f, 5.4f, 8.0f}, {170, 120, 90, 255}, HouseFloor::Windows);
    HouseFront("House Next Door East", {19.0f, 0, 9.0f}, 0.0f, {12.0f, 5.4f, 8.0f}, {188, 170, 140, 255}, HouseFloor::Windows);

    // --- 1: the van, reversed onto the drive ------------------------------------------
    const Sculpted vanShell = VanShell({236, 238, 240, 255}, {34, 96, 170, 255});
    rw::GameObject* van = WashableSolid("Van", vanShell, kMud, 0.55f, 3, {-4.5f, 0.0f, 2.2f}, 90.0f);
    VanFittings(van, {236, 238, 240, 255});
    place.washables.push_back(MakeWashable(van, {.name = "Van", .surface = "Metal", .target = 90.0f,
                                                 .maskWidth = vanShell.maskWidth, .maskHeight = vanShell.maskHeight, .seed = 11, .coverage = 0.8f}));
    place.vehicle = van->transform();
    rw::GameObject* parked = rw::GameObject::Create("Van Parked");
    parked->transform()->SetPosition({7.5f, 0.0f, -12.4f});
    parked->transform()->SetEulerAngles({0.0f, 0.0f, 0.0f});
    place.vehicleAfter = parked->transform();
    place.moveAfterTask = 0;

    // --- 2: the garage door, a sectional door in its frame -------------------------------
    {
        Sculpt s("Garage Door");
        const Look door{.base = {228, 226, 218, 255}, .alt = {176, 174, 166, 255}, .pattern = Pattern::Ribs, .cell = 0.42f, .joint = 0.015f};
        const Look frame{.base = {210, 208, 200, 255}};
        s.Box({0, 1.08f, 0}, {2.6f, 2.16f, 0.05f}, door, "-z");
        s.Box({-1.36f, 1.14f, 0.0f}, {0.12f, 2.28f, 0.1f}, frame, "-z+x-x");
        s.Box({1.36f, 1.14f, 0.0f}, {0.12f, 2.28f, 0.1f}, frame, "-z+x-x");
        s.Box({0.0f, 2.22f, 0.0f}, {2.6f, 0.12f, 0.1f}, frame, "-z-y");
        s.Box({0.0f, 0.45f, -0.04f}, {0.3f, 0.06f, 0.04f}, Look{.base = {90, 90, 94, 255}}, "-z+y-y+x-x");  // handle
        const Sculpted d = s.Build(kWashDensity);
        rw::GameObject* go = WashableSolid("Garage Door", d, kGreenGrime, 0.3f, 5, {-4.5f, 0.0f, 7.99f});
        place.washables.push_back(MakeWashable(go, {.name = "Garage Door", .surface = "Metal", .target = 90.0f,
                                                    .maskWidth = d.maskWidth, .maskHeight = d.maskHeight, .seed = 23}));
    }

    // --- 3: the paved drive, from the pavement to the garage, in four sections ----------
    {
        Sculpt s("Drive");
        const Look paving{.base = {182, 160, 132, 255}, .alt = {140, 122, 100, 255}, .pattern = Pattern::Slabs, .cell = 0.45f, .joint = 0.01f};
        const float x0 = -6.25f, x1 = -2.75f, z0 = -7.95f, z1 = 7.95f;
        for (int k = 0; k < 4; ++k) {
            const float a = z0 + (z1 - z0) * k / 4.0f, b = z0 + (z1 - z0) * (k + 1) / 4.0f;
            s.Polygon({{x0, 0, a}, {x0, 0, b}, {x1, 0, b}, {x1, 0, a}}, {0, 1, 0}, paving);
        }
        const Sculpted d = s.Build(kWashDensity);
        rw::GameObject* go = WashableSolid("Drive", d, kMud, 0.1f, 7, {0.0f, 0.006f, 0.0f});
        place.washables.push_back(MakeWashable(go, {.name = "Drive", .surface = "Concrete", .target = 90.0f,
                                                    .maskWidth = d.maskWidth, .maskHeight = d.maskHeight, .seed = 31}));
    }

    // --- 4: the wheelie bin by the garage -------------------------------------------------
    {
        Sculpt s("Wheelie Bin");
        const Look plastic{.base = {44, 96, 58, 255}};
        const Look lid{.base = {38, 84, 50, 255}};
        // A body that widens towards the top, the lid overhanging, the handle at the back.
        s.Extrude({{-0.3f, 0.05f}, {0.3f, 0.05f}, {0.34f, 0.98f}, {-0.34f, 0.98f}}, -0.26f, 0.3f, plastic, plastic, true,
                  {Look{.skip = true}, plastic, plastic, plastic});
        s.Box({0.0f, 1.02f, 0.03f}, {0.74f, 0.08f, 0.66f}, lid);
        s.Box({0.0f, 0.95f, 0.37f}, {0.56f, 0.05f, 0.06f}, lid, "+z+y-y-z+x-x");
        s.transform = glm::translate(glm::mat4(1.0f), {0.0f, 0.1f, 0.26f}) * glm::mat4_cast(rw::Quat::Euler(0, 0, 90));
        s.Lathe({{0.0f, -0.36f}, {0.1f, -0.36f}, {0.1f, -0.26f}, {0.0f, -0.26f}}, 14, {}, Look{.base = {30, 30, 32, 255}});
        s.Lathe({{0.0f, 0.26f}, {0.1f, 0.26f}, {0.1f, 0.36f}, {0.0f, 0.36f}}, 14, {}, Look{.base = {30, 30, 32, 255}});
        const Sculpted d = s.Build(kWashDensity);
        rw::GameObject* go = WashableSolid("Wheelie Bin", d, kMud, 0.35f, 9, {-1.7f, 0.0f, 7.4f}, 180.0f);
        place.washables.push_back(MakeWashable(go, {.name = "Wheelie Bin", .surface = "Plastic", .target = 90.0f,
                                                    .maskWidth = d.maskWidth, .maskHeight = d.maskHeight, .seed = 41}));
    }

    // --- 5: the front garden wall, right of the drive, with piers ---------------------------
    {
        Sculpt s("Garden Wall");
        const Look brick{.base = {164, 92, 66, 255}, .alt = kMortarColour, .pattern = Pattern::Bricks, .cell = 0.225f};
        const Look cap{.base = {196, 192, 182, 255}};
        const float zc = -7.8f;
        const float x0 = -2.4f, x1 = 11.6f;
        const int panels = 5;
        for (int k = 0; k <= panels; ++k) {
            const float px = x0 + (x1 - x0) * k / panels;
            s.Box({px, 0.55f, zc}, {0.4f, 1.1f, 0.4f}, brick, "+x-x+z-z");
            s.Box({px, 1.14f, zc}, {0.48f, 0.08f, 0.48f}, cap, "+x-x+y+z-z-y");
        }
        for (int k = 0; k < panels; ++k) {
            const float a = x0 + (x1 - x0) * k / panels + 0.2f, b = x0 + (x1 - x0) * (k + 1) / panels - 0.2f;
            s.Box({(a + b) * 0.5f, 0.45f, zc}, {b - a, 0.9f, 0.24f}, brick, "+z-z");
            s.Box({(a + b) * 0.5f, 0.93f, zc}, {b - a, 0.06f, 0.3f}, cap, "+y+z-z-y");
        }
        const Sculpted d = s.Build(kWashDensity);
        rw::GameObject* go = WashableSolid("Garden Wall", d, kGreenGrime, 0.1f, 13, {});
        place.washables.push_back(MakeWashable(go, {.name = "Garden Wall", .surface = "Concrete", .target = 90.0f,
                                                    .maskWidth = d.maskWidth, .maskHeight = d.maskHeight, .seed = 53}));
        // The same wall left of the drive, as scenery.
        Sculpt left("Garden Wall West");
        left.Box({-9.4f, 0.45f, zc}, {6.0f, 0.9f, 0.24f}, brick, "+z-z+x-x");
        left.Box({-9.4f, 0.93f, zc}, {6.0f, 0.06f, 0.3f}, cap, "+y+z-z+x-x");
        left.Box({-6.45f, 0.55f, zc}, {0.4f, 1.1f, 0.4f}, brick, "+x-x+z-z+y");
        rw::GameObject* l = ScenerySolid("Garden Wall West", left.Build(kSceneryDensity), 0.1f, {}, 0.0f, nullptr);
        BoxCollide(l, {-9.4f, 0.5f, zc}, {6.4f, 1.0f, 0.4f}, "Concrete");
    }

    // --- The tasks: where the player starts for each ----------------------------------------
    place.tasks = {
        {.wash = {0}, .start = {{-0.6f, 0.02f, -3.2f}, -36.0f, 6.0f}, .gun = InventoryType::WideAngle_Gun1},
        {.wash = {1}, .start = {{-3.6f, 0.02f, 3.4f}, -12.0f, 4.0f}, .gun = InventoryType::WideAngle_Gun1},
        {.wash = {2}, .start = {{-1.4f, 0.02f, -4.5f}, -30.0f, 22.0f}, .gun = InventoryType::WideAngle_Gun1},
        {.wash = {3}, .start = {{-1.0f, 0.02f, 4.4f}, -12.0f, 14.0f}, .gun = InventoryType::WideAngle_Gun1},
        {.wash = {4}, .start = {{4.6f, 0.02f, -4.9f}, 180.0f, 14.0f}, .gun = InventoryType::MediumAngle_Gun2},
    };
    return place;
}

void BuildDrivewayPreview(rw::Scene) { BuildPlacePreview(BuildDrivewayPlace); }

} // namespace content
