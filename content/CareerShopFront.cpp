// Career 3, a shop front on a high street: the shop window with its sign, the
// pavement before it, a delivery van at the kerb, a bench and a litter bin.
#include "content/CareerPlaces.h"

#include "content/CareerProps.h"
#include "content/PlacePreviewTour.h"
#include "content/look/Environment.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"

namespace content {

namespace {

using namespace CareerProps;

// Both scenery pavements share these slabs. The washable pavement has its own, lighter slabs with
// the same 0.6 cell.
const Surface kSlabs{.finish = Finish::Paving, .base = {168, 166, 160, 255}, .alt = {128, 126, 122, 255}, .cell = 0.6f};
const Surface kTarmac{.finish = Finish::Gravel, .base = {70, 72, 76, 255}, .alt = {56, 58, 62, 255}};

// A neighbouring shop front (scenery): a window, a door, a coloured fascia and a
// striped awning.
void NeighbourShop(const char* name, float x, float width, rw::Color32 fascia, rw::Color32 stripe) {
    // Modelled in a local frame where z = 0 is the building's front and negative z comes out
    // towards the road. SceneryModel then sets the whole model down at z = 6, the plane the house
    // fronts are given.
    Model m(name);
    const Surface glass{.finish = Finish::Glass, .base = {60, 76, 88, 255}};
    const Surface frame{.finish = Finish::PaintedMetal, .base = {54, 56, 60, 255}};
    const Surface sign{.finish = Finish::PaintedMetal, .base = fascia};
    const Surface cloth{.finish = Finish::Fabric, .base = stripe, .alt = {236, 232, 220, 255}, .cell = 0.3f};
    const glm::vec3 out{0, 0, -1};
    m.RoundedBox(Pose::At({0, 0.3f, -0.05f}), {width, 0.6f, 0.1f}, 0.01f, frame, 1, "-z+y");
    // Facing -Z the pose's x runs towards -X.
    m.InsetPanel(Pose::At({0.4f, 1.45f, -0.02f}).Facing(out), {width - 1.6f, 1.7f}, 0.08f, 0.04f, frame, glass, 0.05f);
    m.InsetPanel(Pose::At({width * 0.5f - 0.8f, 1.1f, -0.03f}).Facing(out), {1.0f, 2.2f}, 0.08f, 0.03f, frame, glass, 0.06f);
    m.RoundedBox(Pose::At({0, 2.75f, -0.08f}), {width, 0.6f, 0.16f}, 0.02f, sign, 2, "-z-y+y+x-x");
    // The outline is drawn in x and y and extruded along z. The 90 degree yaw turns its x to -Z,
    // so the 1.2 becomes reach over the pavement and the extrusion runs along the shop.
    m.Extrude(Pose::At({0, 0, -0.1f}).Yaw(90.0f), {{0.0f, 3.3f}, {1.2f, 2.75f}, {1.2f, 2.6f}, {0.0f, 3.2f}}, width - 0.4f,
              0.01f, cloth, cloth);
    SceneryModel(name, BuildScenery(m), kPaintShine, {x, 0, 6.0f}, 0.0f, nullptr);
}

} // namespace

// Builds the street first, then five washables, then the tasks. A task names its washable by its
// index in place.washables, so the push_back order (window, pavement, van, bench, bin) has to
// match the wash lists at the end.
Place BuildShopFrontPlace() {
    Place place;
    place.name = "Shop Front";

    // --- The street: pavements, the road, buildings both sides, barriers at the ends ---
    GroundPlane("Land Beyond", {90.0f, 90.0f}, {.finish = Finish::Concrete, .base = {124, 122, 116, 255}}, 4.0f,
                {0, -0.02f, 0.0f});
    // The strips meet edge to edge in z: far pavement -9.2 to -6.2, road -6.2 to 1.8, near
    // pavement 1.8 to 6.2. Moving or resizing one opens a gap or an overlap with its neighbour.
    GroundPlane("Road", {44.0f, 8.0f}, kTarmac, 4.0f, {0, 0, -2.2f}, "Concrete");
    // Laid 2 mm low so that the washable pavement, whose top is at 0.006, lies clear above it and
    // the two don't flicker.
    GroundPlane("Pavement", {44.0f, 4.4f}, kSlabs, 2.4f, {0, -0.002f, 4.0f}, "Concrete");
    GroundPlane("Far Pavement", {44.0f, 3.0f}, kSlabs, 2.4f, {0, 0, -7.7f}, "Concrete");
    // Covers the seam between road and pavement at z = 1.8, reaching from 1.67 to 1.81.
    Block("Kerb", {0.0f, 0.05f, 1.74f}, {44.0f, 0.1f, 0.14f}, 0.02f, {.finish = Finish::Concrete, .base = {156, 156, 150, 255}}, "Concrete");
    const Surface paint{.finish = Finish::Plain, .base = {232, 232, 226, 255}};
    // Dashes of 2 m every 4 m, centred from x = -20 to 20, so the last ends at 21, inside the
    // road's 22.
    for (int k = 0; k < 11; ++k)  // the dashed centre line
        Block("Road Line", {-20.0f + 4.0f * static_cast<float>(k), 0.002f, -2.2f}, {2.0f, 0.004f, 0.12f}, 0.0f, paint, "Concrete");
    // Three fronts 12 m wide at x = -12, 0 and 12 join at -6 and 6 into one terrace. Every shop
    // model is placed against their shared z = 6.
    HouseFront("Shop Building", {0, 0, 6.0f}, 0.0f, {12.0f, 6.2f, 8.0f}, {150, 84, 64, 255}, HouseFloor::Bare);
    HouseFront("Building West", {-12.0f, 0, 6.0f}, 0.0f, {12.0f, 6.6f, 8.0f}, {182, 160, 124, 255}, HouseFloor::Bare);
    HouseFront("Building East", {12.0f, 0, 6.0f}, 0.0f, {12.0f, 6.0f, 8.0f}, {166, 120, 90, 255}, HouseFloor::Bare);
    NeighbourShop("Bakery Front", -12.0f, 11.6f, {150, 40, 48, 255}, {170, 44, 52, 255});
    NeighbourShop("Cafe Front", 12.0f, 11.6f, {40, 110, 96, 255}, {44, 120, 104, 255});
    // Turned 180 degrees to face the shop, on the far edge of the far pavement at z = -9.2.
    HouseFront("Buildings Opposite West", {-11.0f, 0, -9.2f}, 180.0f, {22.0f, 7.0f, 8.0f}, {176, 140, 110, 255}, HouseFloor::Windows);
    HouseFront("Buildings Opposite East", {11.0f, 0, -9.2f}, 180.0f, {22.0f, 6.4f, 8.0f}, {150, 96, 76, 255}, HouseFloor::Windows);
    const Surface barrier{.finish = Finish::Fabric, .base = {200, 60, 40, 255}, .alt = {236, 236, 230, 255}, .cell = 0.4f};
    Block("Barrier West", {-19.0f, 0.5f, -1.0f}, {0.3f, 1.0f, 14.0f}, 0.04f, barrier, "Metal");
    Block("Barrier East", {19.0f, 0.5f, -1.0f}, {0.3f, 1.0f, 14.0f}, 0.04f, barrier, "Metal");
    LampPost("Lamp Post West", {-8.0f, 0, 2.2f});
    LampPost("Lamp Post East", {8.0f, 0, 2.2f});
    LampPost("Lamp Post Opposite", {0.0f, 0, -6.6f});
    // All three x values lie outside -6 to 6, the stretch the washable pavement covers, as do
    // those of the near lamp posts.
    for (float x : {-15.0f, 6.6f, 10.0f}) Bollard("Bollard", {x, 0, 2.05f});
    PlantPot("Shop Planter", {-5.9f, 0, 5.5f}, 0.7f, {60, 62, 66, 255});
    look::HorizonBackdrop({.centre = {0, 0, 0}, .radius = 95.0f, .kind = look::Skyline::Town, .seed = 3});

    // --- 1: the shop window and its sign -------------------------------------------------
    {
        // Window, door, handle and sign are one model, so they share one dirt mask and one target.
        // Like the neighbours, it is modelled with z = 0 on the building's front.
        Model m("Shop Window");
        const Surface glass{.finish = Finish::Glass, .base = {70, 92, 104, 255}};
        const Surface frame{.finish = Finish::PaintedMetal, .base = {36, 62, 96, 255}};
        const Surface sign{.finish = Finish::PaintedMetal, .base = {28, 54, 90, 255}, .alt = {226, 200, 110, 255}, .cell = 0.42f};
        const Surface brass{.finish = Finish::Chrome, .base = {200, 170, 96, 255}};
        // The glazed run is 6.6 m long. The door follows at 1.65 to 2.75, and the fascia goes on
        // to 2.8 to cover it.
        const float x0 = -5.4f, x1 = 1.2f;
        const glm::vec3 out{0, 0, -1};
        // Stall riser, window panes in their frames, the transom, the door and the fascia.
        m.RoundedBox(Pose::At({(x0 + x1) * 0.5f, 0.3f, -0.05f}), {x1 - x0, 0.6f, 0.1f}, 0.015f, frame, 2, "-z+y");
        const int panes = 3;
        for (int k = 0; k < panes; ++k) {
            // Splits the run into equal panes: -5.4 to -3.2, -3.2 to -1.0 and -1.0 to 1.2. The
            // multiplication comes first and is done in float; k / panes on its own would be an
            // integer division and give 0.
            const float a = x0 + (x1 - x0) * k / panes, b = x0 + (x1 - x0) * (k + 1) / panes;
            // The heights stack up: riser to 0.6, panes to 2.26, transom 2.25 to 2.39, fascia from
            // 2.39 to 2.89. Changing one means moving those above it.
            m.InsetPanel(Pose::At({(a + b) * 0.5f, 1.43f, -0.04f}).Facing(out), {b - a, 1.66f}, 0.08f, 0.03f, frame, glass, 0.08f);
        }
        m.RoundedBox(Pose::At({(x0 + x1) * 0.5f, 2.32f, -0.04f}), {x1 - x0, 0.14f, 0.08f}, 0.015f, frame, 2, "-z-y");
        m.InsetPanel(Pose::At({2.2f, 1.15f, -0.03f}).Facing(out), {1.1f, 2.3f}, 0.14f, 0.03f, frame, glass, 0.06f);
        // The door handle. Its two end points turn back 4 cm towards the door, so it reads as a
        // bar on brackets.
        m.Tube(Pose::At({1.8f, 1.1f, -0.08f}), {{0, -0.3f, 0.04f}, {0, -0.3f, 0}, {0, 0.3f, 0}, {0, 0.3f, 0.04f}}, 0.015f, 6, brass);
        // The fascia: navy board with a gold lettering band.
        m.RoundedBox(Pose::At({(x0 + 2.8f) * 0.5f, 2.64f, -0.09f}), {2.8f - x0, 0.5f, 0.18f}, 0.025f, sign, 3, "-z-y+x-x");
        // The fascia's front is at z = -0.18 and this band fills -0.19 to -0.18, so it stands 1 cm
        // proud instead of sharing the face.
        m.RoundedBox(Pose::At({(x0 + 2.8f) * 0.5f - 0.4f, 2.64f, -0.185f}), {3.6f, 0.16f, 0.01f}, 0.0f,
                     {.finish = Finish::PaintedMetal, .base = {226, 200, 110, 255}}, 1, "-z");
        // The Built result supplies both the model and the mask size, so the same d has to go to
        // WashableModel and to MakeWashable.
        const Built d = BuildWashable(m);
        rw::GameObject* go = WashableModel("Shop Window", d, Dirt::Grime, kGlassShine, 3, {0, 0, 6.0f});
        place.washables.push_back(MakeWashable(go, {.name = "Shop Window", .surface = "Glass", .target = 90.0f,
                                                    .maskWidth = d.maskWidth, .maskHeight = d.maskHeight, .seed = 83}));
        // The striped awning above the sign (scenery, out of reach), on its arms.
        Model aw("Awning");
        const Surface cloth{.finish = Finish::Fabric, .base = {40, 96, 60, 255}, .alt = {232, 230, 220, 255}, .cell = 0.35f};
        const Surface arm{.finish = Finish::PaintedMetal, .base = {40, 40, 44, 255}};
        // The outline goes out along the top of the cloth, down the front lip from 3.0 to 2.84 and
        // back underneath. The 8.6 length overhangs the fascia by 0.2 at both ends.
        aw.Extrude(Pose::At({-1.3f, 0, 0}).Yaw(90.0f), {{0.0f, 3.62f}, {1.3f, 3.0f}, {1.3f, 2.84f}, {1.26f, 2.84f}, {1.26f, 2.98f}, {0.0f, 3.56f}},
                   8.6f, 0.01f, cloth, cloth);
        for (float x : {-5.2f, 2.6f}) aw.Tube(Pose::At({x, 0, 0}), {{0, 2.95f, -0.05f}, {0, 3.0f, -1.28f}}, 0.02f, 6, arm);
        SceneryModel("Awning", BuildScenery(aw), kWoodShine, {0, 0, 6.0f}, 0.0f, nullptr);
    }

    // --- 2: the pavement before the shop, in three sections --------------------------------
    {
        Model m("Shop Pavement");
        const Surface slabs{.finish = Finish::Paving, .base = {178, 174, 166, 255}, .alt = {126, 124, 118, 255}, .cell = 0.6f};
        // Sections centred at x = -4, 0 and 4. They are 3.99 wide on a 4 m step, which leaves a 1
        // cm joint between them.
        for (int k = 0; k < 3; ++k) {
            const float a = -6.0f + 4.0f * k;
            m.RoundedBox(Pose::At({a + 2.0f, -0.01f, 3.9f}), {3.99f, 0.02f, 4.1f}, 0.0f, slabs, 1, "+y");
        }
        const Built d = BuildWashable(m);
        // The slabs' tops are at local y = 0, so this lift alone decides the walking height of
        // 0.006. The bench and the bin are set down at the same value.
        rw::GameObject* go = WashableModel("Pavement", d, Dirt::RoadFilm, kStoneShine, 5, {0.0f, 0.006f, 0.0f});
        place.washables.push_back(MakeWashable(go, {.name = "Pavement", .surface = "Concrete", .target = 90.0f,
                                                    .maskWidth = d.maskWidth, .maskHeight = d.maskHeight, .seed = 89}));
    }

    // --- 3: the delivery van at the kerb ---------------------------------------------------
    {
        const rw::Color32 red{196, 40, 36, 255};
        // The mask is built from the shell alone. The fittings are added to the finished object
        // afterwards and so have no share in it.
        const Built shell = BuildWashable(VanShell(red, {240, 240, 236, 255}));
        rw::GameObject* van = WashableModel("Delivery Van", shell, Dirt::RoadFilm, kPaintShine, 7, {-2.2f, 0.0f, 0.3f}, 0.0f);
        VanFittings(van, red);
        place.washables.push_back(MakeWashable(van, {.name = "Delivery Van", .surface = "Metal", .target = 90.0f,
                                                     .maskWidth = shell.maskWidth, .maskHeight = shell.maskHeight, .seed = 97, .coverage = 0.8f}));
    }

    // --- 4: the bench against the shop front ------------------------------------------------
    {
        Model m("Bench");
        const Surface wood{.finish = Finish::Wood, .base = {150, 106, 64, 255}, .alt = {96, 66, 40, 255}, .cell = 0.1f};
        const Surface iron{.finish = Finish::PaintedMetal, .base = {34, 36, 40, 255}};
        // Slats 0.095 deep on a 0.113 step leave 18 mm gaps, from z = -0.17 to 0.169.
        for (int k = 0; k < 4; ++k)  // seat slats
            m.RoundedBox(Pose::At({0, 0.45f, -0.17f + 0.113f * k}), {1.8f, 0.035f, 0.095f}, 0.01f, wood, 1, "+y+x-x-z+z");
        for (int k = 0; k < 3; ++k) {  // back slats, leaning back
            Pose p = Pose::At({0, 0.6f + 0.12f * k, 0.23f + 0.025f * k});
            p.rotation = glm::angleAxis(glm::radians(-12.0f), glm::vec3(1, 0, 0));
            m.RoundedBox(p, {1.8f, 0.09f, 0.03f}, 0.008f, wood, 1, "-z+z+y+x-x");
        }
        for (float x : {-0.8f, 0.8f}) {
            // One bent tube makes front leg, seat rail and rear leg. Its top is at 0.455 and the
            // slats' undersides at 0.4325, so the slats sink into it and no gap shows.
            m.Tube(Pose::At({x, 0, 0}), {{0, 0.0f, -0.18f}, {0, 0.43f, -0.2f}, {0, 0.43f, 0.2f}, {0, 0.0f, 0.2f}}, 0.025f, 6, iron);
            m.Tube(Pose::At({x, 0, 0}), {{0, 0.43f, 0.2f}, {0, 0.9f, 0.3f}}, 0.025f, 6, iron);
            m.Tube(Pose::At({x, 0, 0}), {{0, 0.43f, -0.2f}, {0, 0.64f, -0.18f}, {0, 0.64f, 0.22f}}, 0.022f, 6, iron);  // arm rest
        }
        const Built d = BuildWashable(m);
        // Reaches from x = 3.5 to 5.3, which leaves the door (up to 2.75) free.
        rw::GameObject* go = WashableModel("Bench", d, Dirt::Algae, kWoodShine, 9, {4.4f, 0.006f, 5.35f}, 0.0f);
        place.washables.push_back(MakeWashable(go, {.name = "Bench", .surface = "Wood", .target = 90.0f,
                                                    .maskWidth = d.maskWidth, .maskHeight = d.maskHeight, .seed = 101}));
    }

    // --- 5: the litter bin by the kerb ------------------------------------------------------
    {
        Model m("Litter Bin");
        const Surface body{.finish = Finish::PaintedMetal, .base = {30, 40, 36, 255}, .alt = {20, 28, 24, 255}, .cell = 0.09f};
        const Surface band{.finish = Finish::PaintedMetal, .base = {196, 164, 70, 255}};
        // Points are radius and height. The bin is turned in three pieces so that the band can
        // have its own surface; each piece starts on the point where the last one ended, or a slit
        // would show.
        m.Lathe(Pose::At({}), {{0.0f, 0.0f}, {0.24f, 0.0f}, {0.26f, 0.08f}, {0.28f, 0.78f}}, 24, body);
        m.Lathe(Pose::At({}), {{0.28f, 0.78f}, {0.3f, 0.8f}, {0.3f, 0.86f}}, 24, band);
        m.Lathe(Pose::At({}), {{0.3f, 0.86f}, {0.29f, 0.98f}, {0.2f, 1.02f}, {0.0f, 1.04f}}, 24, body);
        const Built d = BuildWashable(m);
        rw::GameObject* go = WashableModel("Litter Bin", d, Dirt::Grime, kPaintShine, 11, {-5.4f, 0.006f, 2.5f});
        place.washables.push_back(MakeWashable(go, {.name = "Litter Bin", .surface = "Metal", .target = 90.0f,
                                                    .maskWidth = d.maskWidth, .maskHeight = d.maskHeight, .seed = 103}));
    }

    // A start is position, yaw and pitch in degrees. Yaw 0 looks along +Z: the bench is 1.0 across
    // and 2.95 ahead of its start, about 18.7 degrees, hence the 18. Moving a washable means
    // working out its start again.
    place.tasks = {
        {.wash = {0}, .start = {{-1.6f, 0.02f, 1.95f}, -6.0f, 2.0f}, .gun = InventoryType::WideAngle_Gun1},
        {.wash = {1}, .start = {{3.0f, 0.02f, 1.2f}, -36.0f, 22.0f}, .gun = InventoryType::WideAngle_Gun1},
        {.wash = {2}, .start = {{2.6f, 0.02f, -3.2f}, -56.0f, 4.0f}, .gun = InventoryType::SmallAngle_Gun3},
        {.wash = {3}, .start = {{3.4f, 0.02f, 2.4f}, 18.0f, 14.0f}, .gun = InventoryType::SmallAngle_Gun3},
        {.wash = {4}, .start = {{-4.2f, 0.02f, 4.8f}, -150.0f, 16.0f}, .gun = InventoryType::SmallAngle_Gun3},
    };
    return place;
}

// Hands over the builder itself, not a finished place. The scene argument is not used.
void BuildShopFrontPreview(rw::Scene) { BuildPlacePreview(BuildShopFrontPlace); }

} // namespace content
