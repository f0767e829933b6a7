// Career 1, a driveway: a van parked in front of the garage, the garage door, the
// paved drive, a wheelie bin and the front garden wall, in front of a house on a
// quiet road.
#include "content/CareerPlaces.h"

#include "content/CareerProps.h"
#include "content/PlacePreviewTour.h"
#include "content/look/Environment.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"

namespace content {

namespace {

using namespace CareerProps;

// Lays out a street scene with the house front at z = 8 and the road around z = -14, then adds
// five washables: van, garage door, drive, bin and wall. Each is pushed to place.washables as it
// is made, and the task table at the end names them by that index, so inserting one in the middle
// shifts the rest. The Place also carries the van's transform and a second one for use after the
// first task.
constexpr rw::Color32 kBrick{150, 82, 62, 255};
// The back yard has a kLawn of its own with other colours; the unnamed namespace keeps the two
// apart.
const Surface kLawn{.finish = Finish::Grass, .base = {92, 140, 66, 255}, .alt = {70, 116, 50, 255}};
const Surface kSlabs{.finish = Finish::Paving, .base = {178, 176, 170, 255}, .alt = {136, 134, 128, 255}, .cell = 0.6f};
const Surface kTarmac{.finish = Finish::Gravel, .base = {74, 76, 80, 255}, .alt = {58, 60, 64, 255}};

} // namespace

Place BuildDrivewayPlace() {
    Place place;
    place.name = "Driveway";

    // --- Ground: lawn, the pavement and the road, hedges between the neighbours ----
    GroundPlane("Land Beyond", {90.0f, 90.0f}, kLawn, 4.0f, {0, -0.02f, -6.0f});
    // The planes at y = 0 meet edge to edge along z rather than overlap: lawn to -8, pavement to
    // -10.4, road to -17.4, far pavement to -20.4. Changing one depth opens a gap or an overlap
    // with the next.
    GroundPlane("Lawn", {26.0f, 16.0f}, kLawn, 4.0f, {0, 0, 0});
    GroundPlane("Pavement", {40.0f, 2.4f}, kSlabs, 2.4f, {0, 0, -9.2f});
    GroundPlane("Road", {40.0f, 7.0f}, kTarmac, 4.0f, {0, 0, -13.9f}, "Concrete");
    GroundPlane("Far Pavement", {40.0f, 3.0f}, kSlabs, 2.4f, {0, 0, -18.9f});
    const Surface hedge{.finish = Finish::Grass, .base = {52, 96, 44, 255}, .alt = {38, 74, 34, 255}};
    Block("Hedge West", {-12.6f, 0.9f, 0.0f}, {0.9f, 1.8f, 16.0f}, 0.35f, hedge, "Wood");
    Block("Hedge East", {12.6f, 0.9f, 0.0f}, {0.9f, 1.8f, 16.0f}, 0.35f, hedge, "Wood");
    const Surface kerb{.finish = Finish::Concrete, .base = {160, 160, 156, 255}};
    // Covers z -10.52 to -10.38, straddling the seam between pavement and road at -10.4.
    Block("Kerb", {0.0f, 0.06f, -10.45f}, {40.0f, 0.12f, 0.14f}, 0.02f, kerb, "Concrete");
    // The road's ends and the far side: a low wall and the houses opposite.
    const Surface brick{.finish = Finish::Brick, .base = kBrick, .alt = kMortarColour, .cell = 0.225f};
    Block("Road End West", {-20.2f, 0.6f, -14.0f}, {0.4f, 1.2f, 13.0f}, 0.02f, brick, "Concrete");
    Block("Road End East", {20.2f, 0.6f, -14.0f}, {0.4f, 1.2f, 13.0f}, 0.02f, brick, "Concrete");
    Block("Far Wall", {0.0f, 0.5f, -20.6f}, {40.0f, 1.0f, 0.4f}, 0.02f, brick, "Concrete");
    HouseFront("House Opposite West", {-9.0f, 0, -24.0f}, 180.0f, {11.0f, 5.6f, 8.0f}, {176, 150, 118, 255}, HouseFloor::Windows);
    HouseFront("House Opposite East", {6.0f, 0, -24.0f}, 180.0f, {12.0f, 5.6f, 8.0f}, {160, 96, 74, 255}, HouseFloor::Windows);
    // Lies at -0.01, between the land at -0.02 and the street at 0, so it never shares a height
    // with the land it overlaps.
    GroundPlane("Far Gardens", {44.0f, 14.0f}, kLawn, 4.0f, {0, -0.01f, -27.4f});
    look::HorizonBackdrop({.centre = {0, 0, -4.0f}, .radius = 95.0f, .kind = look::Skyline::Suburb, .seed = 1});

    // --- The house, its garage on the left, a front garden --------------------------------
    HouseFront("House", {0, 0, 8.0f}, 0.0f, {16.0f, 5.4f, 8.0f}, kBrick, HouseFloor::Garage);
    HouseFront("House Next Door West", {-19.0f, 0, 9.0f}, 0.0f, {12.0f, 5.4f, 8.0f}, {170, 120, 90, 255}, HouseFloor::Windows);
    HouseFront("House Next Door East", {19.0f, 0, 9.0f}, 0.0f, {12.0f, 5.4f, 8.0f}, {188, 170, 140, 255}, HouseFloor::Windows);
    Shrub("Shrub By The Door", {5.0f, 0, 7.1f}, 0.55f);
    Shrub("Shrub By The Window", {-0.4f, 0, 7.2f}, 0.45f, {80, 120, 60, 255});
    PlantPot("Pot By The Door", {2.7f, 0, 7.4f}, 0.55f);
    Tree("Front Garden Tree", {8.6f, 0, 1.5f}, 5.5f, 3);
    Shrub("Shrub By The Hedge", {11.2f, 0, -5.0f}, 0.8f);

    // --- 1: the van, reversed onto the drive ------------------------------------------
    const rw::Color32 white{236, 238, 240, 255};
    const Built vanShell = BuildWashable(VanShell(white, {34, 96, 170, 255}));
    rw::GameObject* van = WashableModel("Van", vanShell, Dirt::Mud, kPaintShine, 3, {-4.5f, 0.0f, 2.2f}, 90.0f);
    // The fittings join the van after the shell's mask is built, so they are no part of what that
    // mask covers.
    VanFittings(van, white);
    // First push, so this is washable 0. coverage is set here alone; the other four leave it at
    // its default.
    place.washables.push_back(MakeWashable(van, {.name = "Van", .surface = "Metal", .target = 90.0f,
                                                 .maskWidth = vanShell.maskWidth, .maskHeight = vanShell.maskHeight, .seed = 11, .coverage = 0.8f}));
    place.vehicle = van->transform();
    // An empty object that only marks a pose: x 7.5, z -12.4 is on the road's near half, clear of
    // the drive.
    rw::GameObject* parked = rw::GameObject::Create("Van Parked");
    parked->transform()->SetPosition({7.5f, 0.0f, -12.4f});
    parked->transform()->SetEulerAngles({0.0f, 0.0f, 0.0f});
    place.vehicleAfter = parked->transform();
    // An index into place.tasks, not a count: 0 is the van's own wash. Where it is first parked,
    // the van stands on the drive washed in task 2 and in front of the garage door of task 1.
    place.moveAfterTask = 0;

    // --- 2: the garage door, a sectional door in its frame -------------------------------
    {
        Model m("Garage Door");
        const Surface door{.finish = Finish::PaintedMetal, .base = {228, 226, 218, 255}, .alt = {170, 168, 160, 255}, .cell = 0.42f};
        const Surface frame{.finish = Finish::PaintedMetal, .base = {210, 208, 200, 255}};
        const Surface handle{.finish = Finish::Chrome, .base = {150, 150, 156, 255}};
        // Only the front is built, as the back is against the house. At 2.6 m wide it ends at x =
        // +-1.3, exactly where the posts begin.
        m.RoundedBox(Pose::At({0, 1.08f, 0}), {2.6f, 2.16f, 0.05f}, 0.0f, door, 1, "-z");
        m.RoundedBox(Pose::At({-1.36f, 1.14f, 0.0f}), {0.12f, 2.28f, 0.1f}, 0.02f, frame, 2, "-z+x-x");
        m.RoundedBox(Pose::At({1.36f, 1.14f, 0.0f}), {0.12f, 2.28f, 0.1f}, 0.02f, frame, 2, "-z+x-x");
        // Runs from 2.16 m, the door's top, to 2.28 m, the posts' top, and its 2.84 m width
        // reaches their outer edges at +-1.42.
        m.RoundedBox(Pose::At({0.0f, 2.22f, 0.0f}), {2.84f, 0.12f, 0.1f}, 0.02f, frame, 2, "-z-y");
        m.Tube(Pose::At({0, 0.45f, -0.03f}), {{-0.16f, 0, 0}, {-0.14f, 0, -0.05f}, {0.14f, 0, -0.05f}, {0.16f, 0, 0}},
               0.014f, 6, handle);
        const Built d = BuildWashable(m);
        // Set 0.01 m in front of the house wall at z = 8, at the same x as the van and the drive's
        // centre line.
        rw::GameObject* go = WashableModel("Garage Door", d, Dirt::Algae, kPaintShine, 5, {-4.5f, 0.0f, 7.99f});
        place.washables.push_back(MakeWashable(go, {.name = "Garage Door", .surface = "Metal", .target = 90.0f,
                                                    .maskWidth = d.maskWidth, .maskHeight = d.maskHeight, .seed = 23}));
    }

    // --- 3: the paved drive, from the pavement to the garage, in four sections ----------
    {
        Model m("Drive");
        const Surface paving{.finish = Finish::Paving, .base = {182, 160, 132, 255}, .alt = {132, 116, 96, 255}, .cell = 0.45f};
        const float x0 = -6.25f, x1 = -2.75f, z0 = -7.95f, z1 = 7.95f;
        for (int k = 0; k < 4; ++k) {
            // The end of one section is computed the same way as the start of the next, so they
            // meet without a gap: k = 0 gives -7.95 to -3.975 and k = 1 starts at -3.975.
            const float a = z0 + (z1 - z0) * k / 4.0f, b = z0 + (z1 - z0) * (k + 1) / 4.0f;
            m.RoundedBox(Pose::At({(x0 + x1) * 0.5f, -0.01f, (a + b) * 0.5f}), {x1 - x0, 0.02f, b - a}, 0.0f,
                         paving, 1, "+y");
        }
        const Built d = BuildWashable(m);
        rw::GameObject* go = WashableModel("Drive", d, Dirt::Mud, kStoneShine, 7, {0.0f, 0.006f, 0.0f});
        place.washables.push_back(MakeWashable(go, {.name = "Drive", .surface = "Concrete", .target = 90.0f,
                                                    .maskWidth = d.maskWidth, .maskHeight = d.maskHeight, .seed = 31}));
    }

    // --- 4: the wheelie bin by the garage -------------------------------------------------
    {
        Model m("Wheelie Bin");
        const Surface plastic{.finish = Finish::Plastic, .base = {44, 96, 58, 255}};
        const Surface lid{.finish = Finish::Plastic, .base = {38, 84, 50, 255}};
        const Surface tyre{.finish = Finish::Rubber, .base = {30, 30, 32, 255}};
        // A body a little wider at the top, the lid overhanging, the handle and wheels at the back.
        m.RoundedBox(Pose::At({0, 0.52f, 0.02f}), {0.62f, 0.94f, 0.56f}, 0.05f, plastic, 3, "+x-x+z-z");
        m.RoundedBox(Pose::At({0.0f, 1.02f, 0.03f}), {0.7f, 0.07f, 0.66f}, 0.025f, lid, 2, "+x-x+y+z-z");
        m.Tube(Pose::At({0, 0.96f, 0.37f}), {{-0.26f, 0, 0}, {0.26f, 0, 0}}, 0.025f, 8, lid);
        // Aligned points each wheel's axis outwards on its own side; the centre height 0.1 equals
        // the 0.1 given to WheelProfile, so the wheels touch the ground.
        for (float x : {-0.3f, 0.3f})
            m.Lathe(Pose::At({x, 0.1f, 0.27f}).Aligned({x > 0 ? 1.0f : -1.0f, 0, 0}), modelling::WheelProfile(0.1f, 0.05f),
                    14, tyre);
        const Built d = BuildWashable(m);
        // Turned half round, so the handle and wheels at local +z face the road rather than the
        // house.
        rw::GameObject* go = WashableModel("Wheelie Bin", d, Dirt::Mud, kPlasticShine, 9, {-1.7f, 0.0f, 7.4f}, 180.0f);
        place.washables.push_back(MakeWashable(go, {.name = "Wheelie Bin", .surface = "Plastic", .target = 90.0f,
                                                    .maskWidth = d.maskWidth, .maskHeight = d.maskHeight, .seed = 41}));
    }

    // --- 5: the front garden wall, right of the drive, with piers ---------------------------
    {
        Model m("Garden Wall");
        const Surface wall{.finish = Finish::Brick, .base = {164, 92, 66, 255}, .alt = kMortarColour, .cell = 0.225f};
        const Surface cap{.finish = Finish::Concrete, .base = {200, 196, 186, 255}};
        const float zc = -7.8f;
        const float x0 = -2.4f, x1 = 11.6f;
        const int panels = 5;
        for (int k = 0; k <= panels; ++k) {
            // The product is already a float when it is divided, so nothing is truncated: k = 1
            // gives -2.4 + 14 / 5 = 0.4. Computing k / panels first would divide integers and put
            // all but the last pier at x0.
            const float px = x0 + (x1 - x0) * k / panels;
            m.RoundedBox(Pose::At({px, 0.55f, zc}), {0.4f, 1.1f, 0.4f}, 0.0f, wall, 1, "+x-x+z-z");
            m.RoundedBox(Pose::At({px, 1.14f, zc}), {0.48f, 0.08f, 0.48f}, 0.015f, cap, 2, "+x-x+y+z-z");
        }
        for (int k = 0; k < panels; ++k) {
            // The 0.2 is half a pier's width, so walls run from pier face to pier face: the first
            // from -2.2 to 0.2, 2.4 m long.
            const float a = x0 + (x1 - x0) * k / panels + 0.2f, b = x0 + (x1 - x0) * (k + 1) / panels - 0.2f;
            m.RoundedBox(Pose::At({(a + b) * 0.5f, 0.45f, zc}), {b - a, 0.9f, 0.24f}, 0.0f, wall, 1, "+z-z");
            // These caps have no end faces, since the piers hide them.
            m.RoundedBox(Pose::At({(a + b) * 0.5f, 0.93f, zc}), {b - a, 0.06f, 0.3f}, 0.012f, cap, 2, "+y+z-z");
        }
        const Built d = BuildWashable(m);
        rw::GameObject* go = WashableModel("Garden Wall", d, Dirt::Moss, kStoneShine, 13, {});
        place.washables.push_back(MakeWashable(go, {.name = "Garden Wall", .surface = "Concrete", .target = 90.0f,
                                                    .maskWidth = d.maskWidth, .maskHeight = d.maskHeight, .seed = 53}));
        // The same wall left of the drive, as scenery.
        Model left("Garden Wall West");
        left.RoundedBox(Pose::At({-9.4f, 0.45f, zc}), {6.0f, 0.9f, 0.24f}, 0.0f, wall, 1, "+z-z+x-x");
        left.RoundedBox(Pose::At({-9.4f, 0.93f, zc}), {6.0f, 0.06f, 0.3f}, 0.012f, cap, 2, "+y+z-z+x-x");
        left.RoundedBox(Pose::At({-6.45f, 0.55f, zc}), {0.4f, 1.1f, 0.4f}, 0.0f, wall, 1, "+x-x+z-z");
        left.RoundedBox(Pose::At({-6.45f, 1.14f, zc}), {0.48f, 0.08f, 0.48f}, 0.015f, cap, 2, "+x-x+y+z-z");
        rw::GameObject* l = SceneryModel("Garden Wall West", BuildScenery(left), kStoneShine, {}, 0.0f, nullptr);
        // One box serves wall and pier together, from x -12.6 to -6.2.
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
