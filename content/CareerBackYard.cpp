// Career 2, a back yard: the patio by the back door, the garden fence, the shed at
// the far end, a kettle barbecue and a picnic table, fenced round with the houses'
// backs and trees beyond.
#include "content/CareerPlaces.h"

#include <algorithm>
#include <cmath>

#include "content/CareerProps.h"
#include "content/PlacePreviewTour.h"
#include "content/look/Environment.h"
#include "engine/GameObject.h"
#include "engine/Mathf.h"
#include "engine/Transform.h"

namespace content {

namespace {

using namespace CareerProps;

// Builds a yard whose house wall stands at z = -6 and whose far fence stands at z = 14.6, and
// returns the handles needed to play it. Fixed scenery comes first, then five washable objects,
// each shaped in a Model, built, turned into an object and pushed to place.washables. The tasks at
// the end pick washables by index, so the order of those pushes is part of the data. FenceRun
// draws both the plain boundary fences and the washable one, so a change to it alters both.
const Surface kFenceBoards{.finish = Finish::Wood, .base = {150, 104, 64, 255}, .alt = {96, 66, 40, 255}, .cell = 0.15f};
const Surface kFencePost{.finish = Finish::Wood, .base = {120, 84, 52, 255}, .alt = {90, 62, 38, 255}, .cell = 0.1f};
const Surface kLawn{.finish = Finish::Grass, .base = {96, 146, 68, 255}, .alt = {72, 120, 52, 255}};

// Fence panels along a line: boards between posts, 1.8 m high, their face towards
// `facing` (+1: left of the line's direction seen from above, as cross(up, along)).
void FenceRun(Model& m, glm::vec3 from, glm::vec3 to, float facing) {
    const glm::vec3 d = to - from;
    const float length = glm::length(d);
    // Rounds to whole panels near 1.83 m, then stretches them to fit exactly: the 13.8 m garden
    // fence gives 7.54, so 8 panels of 1.725 m. The floor of 1 keeps a very short run from having
    // no panel to divide by.
    const int panels = std::max(1, static_cast<int>(std::round(length / 1.83f)));
    // from and to must differ, or this divides by zero; a vertical run would likewise leave the
    // cross product below with nothing to normalise.
    const glm::vec3 along = d / length;
    // Running along +Z this is +X, so the west fence passes +1 and the east one -1 to face the
    // yard.
    const glm::vec3 side = glm::normalize(glm::cross(glm::vec3(0, 1, 0), along)) * facing;
    const float panel = length / static_cast<float>(panels);
    for (int k = 0; k < panels; ++k) {
        // Boards stand 0.01 m in front of the line and span heights 0.05 to 1.80 m. They stop 0.05
        // m short of the panel's ends, where half of a 0.1 m post fills the gap.
        const glm::vec3 mid = from + along * (panel * (static_cast<float>(k) + 0.5f)) + side * 0.01f;
        m.Polygon(Pose::At(mid + glm::vec3(0, 0.925f, 0)).Facing(side),
                  {{-panel * 0.5f + 0.05f, -0.875f}, {panel * 0.5f - 0.05f, -0.875f}, {panel * 0.5f - 0.05f, 0.875f},
                   {-panel * 0.5f + 0.05f, 0.875f}},
                  kFenceBoards);
        // Two rails across the boards' face.
        for (float h : {0.35f, 1.45f})
            m.RoundedBox(Pose::At(mid + glm::vec3(0, h, 0) + side * 0.02f).Facing(side), {panel - 0.1f, 0.09f, 0.03f},
                         0.008f, kFencePost, 1, "+z+y-y");
    }
    // One more post than panels, since the run needs one at both ends: 8 panels take 9 posts.
    for (int k = 0; k <= panels; ++k) {
        const glm::vec3 p = from + along * (panel * static_cast<float>(k));
        m.RoundedBox(Pose::At(p + glm::vec3(0, 0.92f, 0) + side * 0.04f).Facing(side), {0.1f, 1.84f, 0.1f}, 0.012f,
                     kFencePost, 1, "+x-x+z-z+y");
    }
}

} // namespace

// Creating the objects is part of the call, as well as filling the Place, so a second call adds a
// second yard.
Place BuildBackYardPlace() {
    Place place;
    place.name = "Back Yard";

    // --- Ground, the house's back, fences all round, trees and roofs beyond -----------
    GroundPlane("Lawn", {17.0f, 22.0f}, kLawn, 4.0f, {0, 0, 4.0f});
    // 0.02 m lower than the lawn it runs under, so the two surfaces don't flicker through each
    // other.
    GroundPlane("Gardens Beyond", {60.0f, 60.0f}, {.finish = Finish::Grass, .base = {84, 126, 60, 255}}, 4.0f,
                {0, -0.02f, 4.0f});
    HouseFront("House Back", {0, 0, -6.0f}, 180.0f, {16.0f, 5.4f, 8.0f}, {168, 96, 70, 255}, HouseFloor::Windows);
    HouseFront("House Back West", {-16.0f, 0, -6.5f}, 180.0f, {16.0f, 5.4f, 8.0f}, {182, 160, 128, 255}, HouseFloor::Windows);
    HouseFront("House Back East", {16.0f, 0, -6.5f}, 180.0f, {16.0f, 5.4f, 8.0f}, {150, 84, 64, 255}, HouseFloor::Windows);
    HouseFront("Houses Behind", {0, 0, 28.0f}, 0.0f, {30.0f, 5.8f, 8.0f}, {176, 130, 100, 255}, HouseFloor::Windows);
    look::HorizonBackdrop({.centre = {0, 0, 4.0f}, .radius = 90.0f, .kind = look::Skyline::Suburb, .seed = 2});
    {
        Model m("Boundary Fences");
        FenceRun(m, {-7.8f, 0, -6.0f}, {-7.8f, 0, 14.6f}, 1.0f);  // west, boards facing the yard
        FenceRun(m, {-7.8f, 0, 14.6f}, {7.8f, 0, 14.6f}, 1.0f);   // the far end
        // Stops at z = -1.2, where the washable garden fence takes over at x = 7.7.
        FenceRun(m, {7.8f, 0, -6.0f}, {7.8f, 0, -1.2f}, -1.0f);   // east, by the house
        rw::GameObject* go = SceneryModel("Boundary Fences", BuildScenery(m, 24.0f), kWoodShine, {}, 0.0f, nullptr);
        BoxCollide(go, {-7.8f, 0.9f, 4.3f}, {0.2f, 1.8f, 20.6f}, "Wood");
        BoxCollide(go, {0.0f, 0.9f, 14.6f}, {15.8f, 1.8f, 0.2f}, "Wood");
        // Spans x 7.81 to 7.91 along the whole east side, 0.11 m behind the garden fence's line at
        // 7.7, so that it doesn't cover the boards to be washed.
        BoxCollide(go, {7.86f, 0.9f, 4.3f}, {0.1f, 1.8f, 20.6f}, "Wood");  // behind the washable fence
    }
    Tree("Tree Beyond West", {-11.0f, 0, 9.0f}, 7.0f, 1);
    Tree("Tree Beyond", {5.0f, 0, 19.0f}, 8.0f, 2);
    Tree("Tree Beyond East", {11.5f, 0, 2.0f}, 6.5f, 4);
    Tree("Apple Tree", {-5.6f, 0, 2.5f}, 4.2f, 5);
    Shrub("Border Shrub West", {-6.9f, 0, 9.5f}, 0.6f);
    Shrub("Border Shrub East", {6.8f, 0, 13.4f}, 0.7f, {78, 118, 58, 255});
    Shrub("Border Shrub Far", {1.5f, 0, 13.6f}, 0.55f);
    PlantPot("Patio Pot West", {-4.6f, 0, -5.4f}, 0.6f);
    PlantPot("Patio Pot East", {4.6f, 0, -5.4f}, 0.5f, {150, 150, 146, 255});

    // --- 1: the patio by the back door, in two halves -------------------------------------
    {
        Model m("Patio");
        const Surface slabs{.finish = Finish::Paving, .base = {196, 188, 170, 255}, .alt = {146, 140, 126, 255}, .cell = 0.6f};
        for (float x0 : {-3.9f, 0.0f})  // two halves side by side fill the 1024 mask at full density
            m.RoundedBox(Pose::At({x0 + 1.95f, -0.01f, -3.85f}), {3.9f, 0.02f, 4.2f}, 0.0f, slabs, 1, "+y");
        // The build also settles the mask's size, which must reach MakeWashable unchanged from
        // this same result.
        const Built d = BuildWashable(m);
        // The slabs' top face is modelled at y = 0, level with the lawn; the 0.006 m lift keeps
        // the two from coinciding.
        rw::GameObject* go = WashableModel("Patio", d, Dirt::Algae, kStoneShine, 3, {0.0f, 0.006f, 0.0f});
        place.washables.push_back(MakeWashable(go, {.name = "Patio", .surface = "Concrete", .target = 90.0f,
                                                    .maskWidth = d.maskWidth, .maskHeight = d.maskHeight, .seed = 61}));
    }

    // --- 2: the garden fence on the east side -------------------------------------------
    {
        Model m("Garden Fence");
        FenceRun(m, {7.7f, 0, -1.2f}, {7.7f, 0, 12.6f}, -1.0f);
        const Built d = BuildWashable(m);
        rw::GameObject* go = WashableModel("Garden Fence", d, Dirt::Moss, kWoodShine, 5, {});
        place.washables.push_back(MakeWashable(go, {.name = "Garden Fence", .surface = "Wood", .target = 90.0f,
                                                    .maskWidth = d.maskWidth, .maskHeight = d.maskHeight, .seed = 67}));
    }

    // --- 3: the shed in the far corner: walls, door and window (the felt roof is scenery)
    {
        // Walls and roof are both modelled about this origin, so changing this one value moves
        // them together.
        const glm::vec3 at{-4.6f, 0.0f, 11.6f};
        Model m("Shed");
        const Surface boards{.finish = Finish::Wood, .base = {118, 138, 110, 255}, .alt = {80, 96, 74, 255}, .cell = 0.14f};
        const Surface door{.finish = Finish::Wood, .base = {96, 114, 90, 255}, .alt = {66, 80, 60, 255}, .cell = 0.12f};
        const Surface glass{.finish = Finish::Glass, .base = {50, 62, 70, 255}};
        const Surface trim{.finish = Finish::Plastic, .base = {222, 222, 212, 255}};
        const Surface iron{.finish = Finish::PaintedMetal, .base = {40, 40, 40, 255}};
        // w and d are half sizes, so the shed is 2.4 by 1.8 m; eaves and ridge are heights above
        // its base.
        const float w = 1.2f, d = 0.9f, eaves = 1.95f, ridge = 2.4f;
        // Gable front and back, sides (shiplap boards run along: the charts are turned a
        // quarter so the planks lie level).
        const std::vector<glm::vec2> gable = {{-w, 0.02f}, {w, 0.02f}, {w, eaves}, {0, ridge}, {-w, eaves}};
        m.Polygon(Pose::At({0, 0, -d}).Facing({0, 0, -1}), gable, boards);
        m.Polygon(Pose::At({0, 0, d}).Facing({0, 0, 1}), gable, boards);
        const std::vector<glm::vec2> side = {{-d, 0.02f}, {d, 0.02f}, {d, eaves}, {-d, eaves}};
        m.Polygon(Pose::At({w, 0, 0}).Facing({1, 0, 0}), side, boards);
        m.Polygon(Pose::At({-w, 0, 0}).Facing({-1, 0, 0}), side, boards);
        // Facing -Z the pose's x runs towards -X: the door stands left of the window as seen.
        m.InsetPanel(Pose::At({-0.35f, 0.95f, -d - 0.02f}).Facing({0, 0, -1}), {0.82f, 1.86f}, 0.08f, 0.015f, door, door, 0.04f);
        m.InsetPanel(Pose::At({0.72f, 1.3f, -d - 0.01f}).Facing({0, 0, -1}), {0.6f, 0.52f}, 0.05f, 0.015f, trim, glass, 0.03f);
        // The door covers x -0.76 to 0.06, so this handle sits near its window-side edge. The +z
        // face, turned to the door, is left out.
        m.RoundedBox(Pose::At({-0.05f, 0.95f, -d - 0.07f}), {0.05f, 0.14f, 0.05f}, 0.015f, iron, 2, "+x-x+y-y-z");
        const Built sd = BuildWashable(m);
        rw::GameObject* go = WashableModel("Shed", sd, Dirt::Moss, kWoodShine, 7, at, 0.0f);
        place.washables.push_back(MakeWashable(go, {.name = "Shed", .surface = "Wood", .target = 90.0f,
                                                    .maskWidth = sd.maskWidth, .maskHeight = sd.maskHeight, .seed = 71}));
        Model roof("Shed Roof");
        const Surface felt{.finish = Finish::Tile, .base = {62, 62, 66, 255}, .alt = {46, 46, 50, 255}, .cell = 0.33f};
        // The slope is sqrt(1.2 x 1.2 + 0.45 x 0.45) = 1.28 m long; the extra 0.15 is shared
        // between both ends, so each slab passes the eaves and the ridge by 0.075 m.
        const float run = std::sqrt(w * w + (ridge - eaves) * (ridge - eaves)) + 0.15f;
        const float pitch = std::atan2(ridge - eaves, w);
        for (float sx : {-1.0f, 1.0f}) {
            // Centred halfway up the slope. The 0.03 m rise gives about 0.028 m square to the
            // slope, just over half the slab's 0.05 m thickness, so its underside clears the gable
            // tops.
            Pose p = Pose::At({sx * w * 0.5f, (eaves + ridge) * 0.5f + 0.03f, 0});
            // The pitch is about 20.6 degrees; the minus sign makes the outer end of each slab the
            // low one.
            p.rotation = glm::angleAxis(-sx * pitch, glm::vec3(0, 0, 1));
            roof.RoundedBox(p, {run, 0.05f, 2.0f * d + 0.3f}, 0.01f, felt, 1);
        }
        SceneryModel("Shed Roof", BuildScenery(roof), kWoodShine, at, 0.0f, nullptr);
    }

    // --- 4: the kettle barbecue at the patio's edge ------------------------------------------
    {
        Model m("Barbecue");
        const Surface enamel{.finish = Finish::PaintedMetal, .base = {36, 36, 40, 255}};
        const Surface steel{.finish = Finish::Chrome, .base = {160, 162, 166, 255}};
        const Surface shelf{.finish = Finish::Plastic, .base = {60, 60, 64, 255}};
        // A hooded grill on its cart: firebox, rounded hood, side shelves, the cabinet
        // with its door (boxes, so the mask stays tight; no underside to wash).
        m.RoundedBox(Pose::At({0, 0.86f, 0}), {0.9f, 0.22f, 0.52f}, 0.03f, enamel, 2, "+x-x+z-z");
        // The hood's bottom is at 0.96 m, 0.01 m below the firebox's top at 0.97, so no gap shows
        // between them.
        m.RoundedBox(Pose::At({0, 1.06f, 0}), {0.9f, 0.2f, 0.52f}, 0.09f, enamel, 3, "+x-x+y+z-z");
        for (float x : {-0.62f, 0.62f})
            m.RoundedBox(Pose::At({x, 0.95f, 0}), {0.34f, 0.03f, 0.46f}, 0.01f, shelf, 1, "+x-x+y+z-z");
        // Reaches from 0.05 to 0.75 m, meeting the firebox above and the stand's 0.05 m feet
        // below.
        m.RoundedBox(Pose::At({0, 0.4f, 0}), {0.82f, 0.7f, 0.46f}, 0.02f, enamel, 2, "+x-x+z-z");
        m.InsetPanel(Pose::At({0, 0.42f, -0.235f}).Facing({0, 0, -1}), {0.74f, 0.56f}, 0.04f, 0.012f, enamel, steel, 0.01f);
        const Built d = BuildWashable(m);
        rw::GameObject* go = WashableModel("Barbecue", d, Dirt::Soot, kPaintShine, 9, {3.4f, 0.01f, -3.0f}, 0.0f);
        // Its stand and handle (the soot is on the kettle) under it.
        Model stand("Barbecue Stand");
        stand.Tube(Pose::At({}), {{-0.3f, 1.0f, -0.26f}, {-0.28f, 1.04f, -0.34f}, {0.28f, 1.04f, -0.34f}, {0.3f, 1.0f, -0.26f}},
                   0.015f, 6, steel);
        // The axle's height equals the 0.06 given to WheelProfile, so the wheels just reach the
        // ground; change both together.
        stand.Tube(Pose::At({}), {{-0.42f, 0.06f, 0.2f}, {0.42f, 0.06f, 0.2f}}, 0.012f, 6, steel);
        for (float x : {-0.41f, 0.41f})
            stand.Lathe(Pose::At({x, 0.06f, 0.2f}).Aligned({x > 0 ? 1.0f : -1.0f, 0, 0}), modelling::WheelProfile(0.06f, 0.03f), 12,
                        modelling::WheelSurfaces({.finish = Finish::Rubber, .base = {30, 30, 32, 255}}, steel));
        for (float x : {-0.36f, 0.36f}) stand.RoundedBox(Pose::At({x, 0.025f, -0.18f}), {0.05f, 0.05f, 0.05f}, 0.01f, shelf, 1);
        // The stand is modelled about the barbecue's own origin, so it takes that object's
        // transform and no offset of its own.
        SceneryModel("Barbecue Stand", BuildScenery(stand), kPaintShine, {}, 0.0f, nullptr, go->transform());
        place.washables.push_back(MakeWashable(go, {.name = "Barbecue", .surface = "Metal", .target = 90.0f,
                                                    .maskWidth = d.maskWidth, .maskHeight = d.maskHeight, .seed = 73}));
    }

    // --- 5: the picnic table on the lawn --------------------------------------------------
    {
        Model m("Picnic Table");
        const Surface wood{.finish = Finish::Wood, .base = {166, 124, 82, 255}, .alt = {110, 80, 52, 255}, .cell = 0.14f};
        const Surface frame{.finish = Finish::Wood, .base = {140, 102, 66, 255}, .alt = {100, 72, 46, 255}, .cell = 0.07f};
        // -y is left out here and for the seats, so the undersides take up no mask.
        m.RoundedBox(Pose::At({0, 0.74f, 0}), {1.8f, 0.04f, 0.72f}, 0.01f, wood, 1, "+y+x-x+z-z");  // top
        for (float z : {-0.6f, 0.6f}) m.RoundedBox(Pose::At({0, 0.44f, z}), {1.8f, 0.04f, 0.28f}, 0.01f, wood, 1, "+y+x-x+z-z");  // seats
        for (float x : {-0.72f, 0.72f}) {
            m.RoundedBox(Pose::At({x, 0.42f, 0}), {0.06f, 0.06f, 1.5f}, 0.0f, frame, 1, "+x-x+y+z-z");  // seat bearer
            for (float z : {-1.0f, 1.0f}) {
                Pose leg = Pose::At({x, 0.37f, z * 0.27f});
                leg.rotation = glm::angleAxis(glm::radians(z * 30.0f), glm::vec3(1, 0, 0));
                m.RoundedBox(leg, {0.06f, 0.84f, 0.08f}, 0.0f, frame, 1, "+x-x+z-z");  // A-frame legs
            }
        }
        const Built d = BuildWashable(m);
        rw::GameObject* go = WashableModel("Picnic Table", d, Dirt::Algae, kWoodShine, 11, {-1.6f, 0.0f, 4.2f}, 15.0f);
        place.washables.push_back(MakeWashable(go, {.name = "Picnic Table", .surface = "Wood", .target = 90.0f,
                                                    .maskWidth = d.maskWidth, .maskHeight = d.maskHeight, .seed = 79}));
    }

    // wash holds indices into place.washables in push order: 0 patio, 1 fence, 2 shed, 3 barbecue,
    // 4 table. The angle after each start position turns from +Z towards +X: the fence task looks
    // along 90, and from (-3.2, 7.6) the shed at (-4.6, 11.6) lies at atan2(-1.4, 4) = -19
    // degrees, close to the -20 given. If an object moves, its start has to be worked out again.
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
