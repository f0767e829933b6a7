// Career 3, a shop front on a high street: the shop window with its sign, the
// pavement before it, a delivery van at the kerb, a bench and a litter bin.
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

constexpr glm::vec4 kGrime{0.3f, 0.27f, 0.22f, 1.0f}, kMud{0.36f, 0.28f, 0.18f, 1.0f};

// A neighbouring shop front (scenery): a window, a door and a coloured fascia.
void NeighbourShop(const char* name, float x, float width, rw::Color32 fascia) {
    Sculpt s(name);
    const Look glass{.base = {60, 76, 88, 255}};
    const Look frame{.base = {60, 60, 64, 255}};
    s.Box({0, 0.3f, -0.05f}, {width, 0.6f, 0.1f}, frame, "-z+y");
    s.Polygon({{-width * 0.5f + 0.2f, 0.6f, -0.02f}, {-width * 0.5f + 0.2f, 2.3f, -0.02f}, {width * 0.5f - 1.4f, 2.3f, -0.02f},
               {width * 0.5f - 1.4f, 0.6f, -0.02f}},
              {0, 0, -1}, glass);
    s.Box({width * 0.5f - 0.8f, 1.1f, -0.03f}, {1.0f, 2.2f, 0.06f}, frame, "-z+x-x");
    s.Box({0, 2.75f, -0.08f}, {width, 0.6f, 0.16f}, Look{.base = fascia}, "-z-y+y+x-x");
    ScenerySolid(name, s.Build(kSceneryDensity), 0.3f, {x, 0, 6.0f}, 0.0f, nullptr);
}

} // namespace

Place BuildShopFrontPlace() {
    Place place;
    place.name = "Shop Front";

    // --- The street: pavements, the road, buildings both sides, barriers at the ends ---
    GroundPlane("Land Beyond", {90.0f, 90.0f}, Look{.base = {120, 118, 112, 255}, .cell = 1.0f}, {0, -0.02f, 0.0f});
    GroundPlane("Road", {44.0f, 8.0f}, Look{.base = {70, 72, 76, 255}, .cell = 1.0f}, {0, 0, -2.2f}, "Concrete");
    GroundPlane("Pavement", {44.0f, 4.4f}, Look{.base = {168, 166, 160, 255}, .alt = {132, 130, 126, 255}, .pattern = Pattern::Slabs, .cell = 0.6f}, {0, -0.002f, 4.0f}, "Concrete");
    GroundPlane("Far Pavement", {44.0f, 3.0f}, Look{.base = {168, 166, 160, 255}, .alt = {132, 130, 126, 255}, .pattern = Pattern::Slabs, .cell = 0.6f}, {0, 0, -7.7f}, "Concrete");
    Block("Kerb", {0.0f, 0.05f, 1.74f}, {44.0f, 0.1f, 0.14f}, Look{.base = {150, 150, 146, 255}}, "Concrete");
    Block("Road Line", {0.0f, 0.002f, -2.2f}, {44.0f, 0.004f, 0.12f}, Look{.base = {230, 230, 224, 255}}, "Concrete");
    HouseFront("Shop Building", {0, 0, 6.0f}, 0.0f, {12.0f, 6.2f, 8.0f}, {150, 84, 64, 255}, HouseFloor::Bare);
    HouseFront("Building West", {-12.0f, 0, 6.0f}, 0.0f, {12.0f, 6.6f, 8.0f}, {182, 160, 124, 255}, HouseFloor::Bare);
    HouseFront("Building East", {12.0f, 0, 6.0f}, 0.0f, {12.0f, 6.0f, 8.0f}, {166, 120, 90, 255}, HouseFloor::Bare);
    NeighbourShop("Bakery Front", -12.0f, 11.6f, {150, 40, 48, 255});
    NeighbourShop("Cafe Front", 12.0f, 11.6f, {40, 110, 96, 255});
    HouseFront("Buildings Opposite West", {-11.0f, 0, -9.2f}, 180.0f, {22.0f, 7.0f, 8.0f}, {176, 140, 110, 255}, HouseFloor::Windows);
    HouseFront("Buildings Opposite East", {11.0f, 0, -9.2f}, 180.0f, {22.0f, 6.4f, 8.0f}, {150, 96, 76, 255}, HouseFloor::Windows);
    const Look barrier{.base = {200, 60, 40, 255}, .alt = {236, 236, 230, 255}, .pattern = Pattern::Stripes, .cell = 0.4f};
    Block("Barrier West", {-19.0f, 0.5f, -1.0f}, {0.3f, 1.0f, 14.0f}, barrier, "Metal");
    Block("Barrier East", {19.0f, 0.5f, -1.0f}, {0.3f, 1.0f, 14.0f}, barrier, "Metal");

    // --- 1: the shop window and its sign -------------------------------------------------
    {
        Sculpt s("Shop Window");
        const Look glass{.base = {70, 92, 104, 255}};
        const Look frame{.base = {36, 62, 96, 255}};
        const Look sign{.base = {28, 54, 90, 255}, .alt = {226, 200, 110, 255}, .pattern = Pattern::Ribs, .cell = 0.42f, .joint = 0.035f};
        const float x0 = -5.4f, x1 = 1.2f;
        // Stall riser, window panes between mullions, the transom, the door and the fascia.
        s.Box({(x0 + x1) * 0.5f, 0.3f, -0.05f}, {x1 - x0, 0.6f, 0.1f}, frame, "-z+y");
        const int panes = 3;
        for (int k = 0; k < panes; ++k) {
            const float a = x0 + (x1 - x0) * k / panes + 0.06f, b = x0 + (x1 - x0) * (k + 1) / panes - 0.06f;
            s.Polygon({{a, 0.66f, -0.02f}, {a, 2.2f, -0.02f}, {b, 2.2f, -0.02f}, {b, 0.66f, -0.02f}}, {0, 0, -1}, glass);
        }
        for (int k = 0; k <= panes; ++k) {
            const float m = x0 + (x1 - x0) * k / panes;
            s.Box({m, 1.43f, -0.04f}, {0.12f, 1.66f, 0.08f}, frame, "-z+x-x");
        }
        s.Box({(x0 + x1) * 0.5f, 2.28f, -0.04f}, {x1 - x0, 0.16f, 0.08f}, frame, "-z-y");
        s.Box({2.2f, 1.15f, -0.03f}, {1.1f, 2.3f, 0.06f}, frame, "-z+x-x");
        s.Polygon({{1.8f, 0.9f, -0.065f}, {1.8f, 2.1f, -0.065f}, {2.6f, 2.1f, -0.065f}, {2.6f, 0.9f, -0.065f}}, {0, 0, -1}, glass);
        s.Box({(x0 + 2.8f) * 0.5f, 2.62f, -0.09f}, {2.8f - x0, 0.5f, 0.18f}, sign, "-z-y+x-x");
        const Sculpted d = s.Build(kWashDensity);
        rw::GameObject* go = WashableSolid("Shop Window", d, kGrime, 0.6f, 3, {0, 0, 6.0f});
        place.washables.push_back(MakeWashable(go, {.name = "Shop Window", .surface = "Glass", .target = 90.0f,
                                                    .maskWidth = d.maskWidth, .maskHeight = d.maskHeight, .seed = 83}));
        // The awning's frame above the sign (scenery, out of reach).
        Sculpt aw("Awning");
        aw.Polygon({{-5.6f, 3.6f, -0.05f}, {-5.6f, 3.0f, -1.3f}, {3.0f, 3.0f, -1.3f}, {3.0f, 3.6f, -0.05f}}, {0, 1, -1},
                   Look{.base = {40, 96, 60, 255}, .alt = {232, 230, 220, 255}, .pattern = Pattern::Stripes, .cell = 0.35f});
        aw.Polygon({{-5.6f, 3.6f, -0.05f}, {-5.6f, 3.0f, -1.3f}, {3.0f, 3.0f, -1.3f}, {3.0f, 3.6f, -0.05f}}, {0, -1, 1},
                   Look{.base = {34, 80, 50, 255}});
        ScenerySolid("Awning", aw.Build(kSceneryDensity), 0.2f, {0, 0, 6.0f}, 0.0f, nullptr);
    }

    // --- 2: the pavement before the shop, in three sections --------------------------------
    {
        Sculpt s("Shop Pavement");
        const Look slabs{.base = {176, 172, 164, 255}, .alt = {130, 128, 122, 255}, .pattern = Pattern::Slabs, .cell = 0.6f, .joint = 0.01f};
        for (int k = 0; k < 3; ++k) {
            const float a = -6.0f + 4.0f * k, b = a + 4.0f;
            s.Polygon({{a, 0, 1.85f}, {a, 0, 5.95f}, {b, 0, 5.95f}, {b, 0, 1.85f}}, {0, 1, 0}, slabs);
        }
        const Sculpted d = s.Build(kWashDensity);
        rw::GameObject* go = WashableSolid("Pavement", d, kMud, 0.1f, 5, {0.0f, 0.006f, 0.0f});
        place.washables.push_back(MakeWashable(go, {.name = "Pavement", .surface = "Concrete", .target = 90.0f,
                                                    .maskWidth = d.maskWidth, .maskHeight = d.maskHeight, .seed = 89}));
    }

    // --- 3: the delivery van at the kerb ---------------------------------------------------
    {
        const rw::Color32 paint{196, 40, 36, 255};
        const Sculpted shell = VanShell(paint, {240, 240, 236, 255});
        rw::GameObject* van = WashableSolid("Delivery Van", shell, kMud, 0.55f, 7, {-2.2f, 0.0f, 0.3f}, 0.0f);
        VanFittings(van, paint);
        place.washables.push_back(MakeWashable(van, {.name = "Delivery Van", .surface = "Metal", .target = 90.0f,
                                                     .maskWidth = shell.maskWidth, .maskHeight = shell.maskHeight, .seed = 97, .coverage = 0.8f}));
    }

    // --- 4: the bench against the shop front ------------------------------------------------
    {
        Sculpt s("Bench");
        const Look wood{.base = {150, 106, 64, 255}, .alt = {96, 66, 40, 255}, .pattern = Pattern::Boards, .cell = 0.1f, .joint = 0.008f};
        const Look iron{.base = {34, 36, 40, 255}};
        s.Box({0, 0.45f, 0}, {1.8f, 0.04f, 0.45f}, wood, "+y+x-x-z+z");
        s.transform = glm::translate(glm::mat4(1.0f), {0, 0.72f, 0.26f}) * glm::mat4_cast(rw::Quat::Euler(-12.0f, 0, 0));
        s.Box({}, {1.8f, 0.4f, 0.04f}, wood, "-z+z+y+x-x");
        s.transform = glm::mat4(1.0f);
        for (float x : {-0.8f, 0.8f}) {
            s.Box({x, 0.22f, -0.16f}, {0.05f, 0.44f, 0.05f}, iron, "+x-x+z-z");
            s.Box({x, 0.45f, 0.2f}, {0.05f, 0.9f, 0.05f}, iron, "+x-x+z-z+y");
            s.Box({x, 0.62f, -0.02f}, {0.05f, 0.04f, 0.46f}, iron, "+x-x+y-z+z");  // arm rest
        }
        const Sculpted d = s.Build(kWashDensity);
        rw::GameObject* go = WashableSolid("Bench", d, kGrime, 0.2f, 9, {4.4f, 0.006f, 5.35f}, 0.0f);
        place.washables.push_back(MakeWashable(go, {.name = "Bench", .surface = "Wood", .target = 90.0f,
                                                    .maskWidth = d.maskWidth, .maskHeight = d.maskHeight, .seed = 101}));
    }

    // --- 5: the litter bin by the kerb ------------------------------------------------------
    {
        Sculpt s("Litter Bin");
        const Look body{.base = {30, 40, 36, 255}, .alt = {20, 28, 24, 255}, .pattern = Pattern::Slats, .cell = 0.09f, .joint = 0.015f};
        const Look band{.base = {196, 164, 70, 255}};
        s.Lathe({{0.0f, 0.0f}, {0.24f, 0.0f}, {0.26f, 0.08f}, {0.28f, 0.78f}}, 20, {}, body);
        s.Lathe({{0.28f, 0.78f}, {0.3f, 0.8f}, {0.3f, 0.86f}}, 20, {}, band);
        s.Lathe({{0.3f, 0.86f}, {0.29f, 0.98f}, {0.2f, 1.02f}, {0.0f, 1.04f}}, 20, {}, body);
        const Sculpted d = s.Build(kWashDensity);
        rw::GameObject* go = WashableSolid("Litter Bin", d, kGrime, 0.3f, 11, {-5.4f, 0.006f, 2.5f});
        place.washables.push_back(MakeWashable(go, {.name = "Litter Bin", .surface = "Metal", .target = 90.0f,
                                                    .maskWidth = d.maskWidth, .maskHeight = d.maskHeight, .seed = 103}));
    }

    place.tasks = {
        {.wash = {0}, .start = {{-1.6f, 0.02f, 2.3f}, -6.0f, 0.0f}, .gun = InventoryType::WideAngle_Gun1},
        {.wash = {1}, .start = {{3.0f, 0.02f, 1.2f}, -36.0f, 22.0f}, .gun = InventoryType::WideAngle_Gun1},
        {.wash = {2}, .start = {{2.6f, 0.02f, -3.2f}, -56.0f, 4.0f}, .gun = InventoryType::SmallAngle_Gun3},
        {.wash = {3}, .start = {{3.4f, 0.02f, 2.4f}, 18.0f, 14.0f}, .gun = InventoryType::SmallAngle_Gun3},
        {.wash = {4}, .start = {{-4.2f, 0.02f, 4.8f}, -150.0f, 16.0f}, .gun = InventoryType::SmallAngle_Gun3},
    };
    return place;
}

void BuildShopFrontPreview(rw::Scene) { BuildPlacePreview(BuildShopFrontPlace); }

} // namespace content
