// Challenge 2: the front of a brick town house behind its garden wall. The player
// washes the ground-floor brickwork, the front door, the steps and the garden path;
// the upper storey and the roof are out of reach and stay as they are.
#include <cmath>

#include "content/ChallengePlaces.h"
#include "content/ChallengeProps.h"
#include "content/ProceduralTextures.h"
#include "content/Props.h"
#include "engine/ProceduralMesh.h"

namespace content {

namespace {

using namespace ChallengeProps;
using rw::GameObject;

// The façade stands in z = 0 facing -Z (the sun's side), the house behind it.
constexpr float kHalfWidth = 4.5f, kStorey = 2.6f, kEaves = 5.6f, kDepth = 8.0f;
// The three steps are fixed at 0.15 m each to add up to kThreshold. The hole behind them in the
// wall panel is written as 0.95 either side of centre, half of kStepWidth, so changing either
// constant means changing those numbers too.
constexpr float kStepWidth = 1.9f, kThreshold = 0.45f;
// The path between these two is 7.2 m long, a length SlabPaint also has written into it.
constexpr float kPathEnd = -8.3f, kStepsFoot = -1.1f;

bool In(float v, float a, float b) { return v >= a && v <= b; }

// Stretcher-bond brick, one tile 0.9 m x 0.6 m (four bricks by eight courses).
rw::Color32 BrickPaint(float u, float v) {
    // One unit of x is a brick of 0.225 m and one unit of y a course of 0.075 m, so the whole part
    // names the brick or course and the fraction is the place within it.
    const float x = u * 4.0f, y = v * 8.0f;
    const int course = static_cast<int>(y);
    const float bx = x + (course % 2 ? 0.5f : 0.0f);
    // Seven per course is more than the bricks in a row, so no two bricks share a number across
    // courses and the tones don't line up in columns.
    const int brick = static_cast<int>(bx) + 7 * course;
    // The two limits differ because the units do: 0.14 of a course is 10.5 mm and 0.05 of a brick
    // is about 11 mm, so bed and upright joints look equally thick.
    if (std::fmod(y, 1.0f) < 0.14f || std::fmod(bx, 1.0f) < 0.05f) return Rgb({0.78f, 0.75f, 0.68f});  // mortar
    // The fraction of a multiple of 0.618 scatters neighbouring numbers over 0 to 1. Brick 23
    // gives 14.214, so 0.214, and a tone of about 0.906; the range is 0.88 to 1.
    const float tone = 0.88f + 0.12f * std::fmod(static_cast<float>(brick) * 0.618f, 1.0f);
    return Rgb(glm::vec3(0.66f, 0.33f, 0.23f) * tone);
}

// Works in metres on a door 1.0 wide and 1.95 high, the size of the washable panel it is painted
// on. The first match wins: the letterbox and the knob overlap the upper panels, so they have to
// be tested before them.
rw::Color32 DoorPaint(float u, float v) {
    const glm::vec3 green{0.08f, 0.32f, 0.24f};
    const float x = u * 1.0f, y = v * 1.95f;
    if (In(x, 0.42f, 0.58f) && In(y, 1.0f, 1.06f)) return Rgb({0.78f, 0.62f, 0.24f});               // letterbox
    if (glm::length(glm::vec2(x - 0.86f, y - 0.98f)) < 0.035f) return Rgb({0.85f, 0.7f, 0.3f});     // knob
    if (In(y, 1.35f, 1.85f) && In(x, 0.18f, 0.82f)) return Rgb({0.55f, 0.68f, 0.78f});              // glazing
    // Four panels, their edges picked out darker.
    for (float px : {0.12f, 0.55f})
        for (float py : {0.12f, 0.62f}) {
            // The lower panels run from 0.12 to 0.54 and the upper from 0.62 to 1.22, which leaves
            // a rail between them and another below the glazing at 1.35.
            const float w = 0.33f, h = py < 0.5f ? 0.42f : 0.6f;
            if (In(x, px, px + w) && In(y, py, py + h)) {
                const bool edge = x - px < 0.025f || px + w - x < 0.025f || y - py < 0.025f || py + h - y < 0.025f;
                return Rgb(edge ? green * 0.6f : green * 1.08f);
            }
        }
    return Rgb(green);
}

// The 1.2 by 7.2 here is the path's own size in metres. If the path's length changes, this has to
// follow or the slabs stop being square.
rw::Color32 SlabPaint(float u, float v) {
    const float x = u * 1.2f, z = v * 7.2f;  // 0.6 m slabs, two across
    if (std::fmod(x, 0.6f) < 0.015f || std::fmod(z, 0.6f) < 0.015f) return Rgb({0.42f, 0.4f, 0.37f});
    // With two slabs across, three per row keeps the numbers distinct. At x 0.7, z 2.0 the slab is
    // 1 + 3 * 3 = 10, and 10 * 0.37 leaves 0.7 for its tone.
    const int slab = static_cast<int>(x / 0.6f) + 3 * static_cast<int>(z / 0.6f);
    // The factors 8 and 48 keep the path's 1 to 6 proportions, so one noise step is 0.15 m both
    // ways and the mottling isn't stretched along the path.
    const float n = ProceduralTextures::TilingNoise(u * 8.0f, v * 48.0f, 8, 11, 2);
    return Rgb(glm::vec3(0.72f, 0.69f, 0.63f) * (0.9f + 0.08f * std::fmod(slab * 0.37f, 1.0f) + 0.06f * n));
}

rw::Color32 Glazing(float u, float v) {
    const float sheen = 0.5f + 0.5f * std::sin((u * 1.5f + v) * 5.0f);
    // Cubing the sheen narrows the bright diagonal bands: a halfway value of 0.5 drops to 0.125,
    // while the peak stays at 1.
    return Rgb(glm::vec3(0.16f, 0.22f, 0.3f) + glm::vec3(0.2f, 0.22f, 0.24f) * sheen * sheen * sheen);
}

using modelling::Finish;
using modelling::Model;
using modelling::Pose;
using modelling::Surface;

const Surface kWhitePaint{.finish = Finish::Plastic, .base = {242, 242, 236, 255}};
const Surface kStone{.finish = Finish::Concrete, .base = {206, 200, 186, 255}};

// A window in a hole of the façade: a white frame round glass set back in it, a
// glazing bar across and down, a stone sill (its collider stops the water).
void Window(Model& joinery, glm::vec3 bottomLeft, glm::vec2 size, bool sill) {
    // The sill takes its height out of the hole and the frame gets the rest; without one the frame
    // fills the hole. A 1.8 by 1.3 ground-floor window keeps a frame 1.22 high.
    const float sillH = sill ? 0.08f : 0.0f, h = size.y - sillH;
    // bottomLeft is the hole's low-x corner in the façade plane. The frame's centre is raised by
    // the sill and brought 2 cm forward, towards -Z.
    const glm::vec3 c = bottomLeft + glm::vec3(size.x * 0.5f, sillH + h * 0.5f, -0.02f);
    joinery.InsetPanel(Pose::At(c).Facing({0, 0, -1}), {size.x, h}, 0.07f, 0.03f, kWhitePaint,
                       {.finish = Finish::Glass, .base = {40, 56, 72, 255}});
    joinery.RoundedBox(Pose::At(c + glm::vec3(0, 0, -0.01f)), {0.05f, h - 0.1f, 0.03f}, 0.0f, kWhitePaint, 1);
    // The cross bar sits above the middle, at 68 % of the frame's height, making the upper panes
    // smaller. Both bars stop 0.05 short of the opening at each end, so they don't stick out past
    // the frame.
    joinery.RoundedBox(Pose::At(c + glm::vec3(0, h * 0.18f, -0.01f)), {size.x - 0.1f, 0.05f, 0.03f}, 0.0f, kWhitePaint, 1);
    if (!sill) return;
    const glm::vec3 at = bottomLeft + glm::vec3(size.x * 0.5f, sillH * 0.5f, -0.05f);
    joinery.RoundedBox(Pose::At(at), {size.x + 0.1f, sillH, 0.12f}, 0.015f, kStone, 2);
    // The collider repeats the size and centre of the sill drawn just above; change the two
    // together or the water will stop where no stone is seen.
    Barrier("Window Sill", {size.x + 0.1f, sillH, 0.12f}, at, "Concrete");
}

// The roof: tiled slopes from the eaves to the ridge, rendered gable ends, a ridge
// roll, the gutter along the front eaves and its downpipe at the corner.
void Roof(float width, float depth, float rise) {
    Model roof("House Roof");
    const Surface tiles{.finish = Finish::Tile, .base = {146, 72, 52, 255}, .alt = {98, 46, 34, 255}, .cell = 0.25f};
    // run is the horizontal reach of one slope, half the depth plus a 0.6 m overhang, and slope
    // its true length. For depth 8 and rise 3.2 they are 4.6 and about 5.6, with the lower edge at
    // z = -0.6.
    const float run = 0.5f * depth + 0.6f, slope = std::sqrt(run * run + rise * rise);
    for (float side : {-1.0f, 1.0f}) {
        const glm::vec3 centre{0.0f, kEaves + 0.5f * rise, 0.5f * depth + side * 0.5f * run};
        // The third argument is the slope's outward normal: swapping run and rise gives a vector
        // square to the line from eaves to ridge, tilted to the front or back by side.
        Rect(roof, centre, {0.0f, run, side * rise}, {width + 0.8f, slope}, tiles);
        // A second sheet 1 cm under the tiles, facing the other way, so the overhang has a wooden
        // underside that doesn't share a plane with the tiles.
        Rect(roof, centre - 0.01f * glm::normalize(glm::vec3(0.0f, run, side * rise)), -glm::vec3(0.0f, run, side * rise),
             {width + 0.8f, slope}, {.finish = Finish::Wood, .base = {200, 190, 170, 255}});  // the soffit
        // The apex height uses the slope's own gradient over half the house depth, 3.2 * 4 / 4.6 =
        // 2.78, so the gable's edges run parallel to the slopes and can't break through the tiles.
        // The triangle is symmetric, so the same points serve both ends.
        roof.Polygon(Pose::At({side * 0.5f * width, kEaves, 0.5f * depth}).Facing({side, 0, 0}),
                     {{-0.5f * depth, 0.0f}, {0.5f * depth, 0.0f}, {0.0f, rise * (0.5f * depth) / run}},
                     {.finish = Finish::Concrete, .base = {232, 226, 210, 255}});
    }
    roof.Tube(Pose::At({0, 0, 0}), {{-0.5f * width - 0.4f, kEaves + rise + 0.02f, 0.5f * depth},
                                    {0.5f * width + 0.4f, kEaves + rise + 0.02f, 0.5f * depth}},
              0.09f, 8, {.finish = Finish::Tile, .base = {120, 58, 42, 255}});
    const Surface pipe{.finish = Finish::Plastic, .base = {34, 34, 36, 255}};
    // The gutter hangs 6 cm outside the slope's lower edge. That edge comes from the 0.6 overhang
    // in run, so a change there has to be carried over here.
    const float gz = -0.66f, gy = kEaves - 0.1f;
    roof.Sweep(Pose::At({0, 0, 0}), {{-0.5f * width - 0.4f, gy, gz}, {0.5f * width + 0.4f, gy, gz}},
               {{-0.07f, -0.05f}, {0.07f, -0.05f}, {0.09f, 0.06f}, {-0.09f, 0.06f}}, pipe);
    // The pipe bends back from the gutter to near the wall, drops, and kicks out at the foot. Its
    // x is 0.25 beyond the house corner, which keeps it out of the way of the washable brickwork.
    roof.Tube(Pose::At({0, 0, 0}), {{0.5f * width + 0.25f, gy, gz}, {0.5f * width + 0.25f, gy - 0.3f, -0.12f},
                                    {0.5f * width + 0.25f, 0.15f, -0.12f}, {0.5f * width + 0.25f, 0.05f, -0.3f}},
              0.045f, 8, pipe);
    Scenery("House Roof", roof, nullptr, 0.35f, 0.1f);
}

// A house body with a roof, for the neighbours and the street opposite.
void OtherHouse(glm::vec3 frontCentre, float width, glm::vec3 wall, float facing, const std::shared_ptr<rw::Material>& glass) {
    const float d = facing;  // -1: front faces -Z, +1: faces +Z
    // frontCentre lies on the ground at the middle of the front, so the body is pushed half its
    // depth the other way: a house facing +Z at z = -21 has its centre at -25.
    Block("Neighbour House", {width, kEaves, kDepth}, frontCentre + glm::vec3(0, kEaves * 0.5f, -d * kDepth * 0.5f),
          Plain("Neighbour Wall", {wall, 1.0f}, 0.08f), "Concrete");
    Shape("Neighbour Roof", GableRoof(width + 0.6f, kDepth + 1.0f, 3.0f), Plain("Roof Tiles", {0.32f, 0.2f, 0.17f, 1}, 0.1f),
          frontCentre + glm::vec3(0, kEaves, -d * kDepth * 0.5f));
    // The panes float 12 mm in front of the wall so that the two surfaces don't flicker against
    // each other.
    const float z = frontCentre.z + d * 0.012f;
    for (float x : {-width * 0.3f, width * 0.3f})
        for (float y : {0.9f, 3.4f}) {
            Sketch s;
            // The starting corner and the direction along x swap with the facing, which turns the
            // quad's visible side to the street in both cases.
            if (d < 0) AddQuad(s, {frontCentre.x + x - 0.7f, y, z}, {1.4f, 0, 0}, {0, 1.3f, 0});
            else AddQuad(s, {frontCentre.x + x + 0.7f, y, z}, {-1.4f, 0, 0}, {0, 1.3f, 0});
            Shape("Neighbour Window", ToMesh(std::move(s), "Neighbour Window"), glass, {0, 0, 0});
        }
}

} // namespace

// Creates the scene objects as it goes and returns only what the game needs to run the challenge:
// the washables and a task. The scenery can be rearranged freely, but the task refers to washables
// by their position in the list.
Place BuildHouseFrontPlace() {
    Place place;
    place.name = "HouseFront";
    place.farClip = 220.0f;
    Surroundings(look::Daylight::SunnyMorning, {.centre = {0, 0, 0}, .radius = 100.0f, .kind = look::Skyline::Suburb, .seed = 3});

    const auto glass = Textured("Window Glass", Painted("Glazing", 32, 32, Glazing), 0.8f);
    const auto white = Plain("Paintwork", {0.95f, 0.95f, 0.93f, 1.0f}, 0.35f);
    const auto stone = Plain("Stone", {0.8f, 0.78f, 0.72f, 1.0f}, 0.1f);
    const auto render = Plain("Render", {0.93f, 0.9f, 0.83f, 1.0f}, 0.06f);

    // ---- the ground: lawn, gravel strip, the street ---------------------------------
    static const auto grass =
        modelling::TilingTexture("Lawn", {.finish = Finish::Grass, .base = {86, 132, 62, 255}, .alt = {60, 100, 44, 255}}, 4.0f, 256);
    // 75 repeats over 300 m give one tile of grass each 4 m, the figure the texture was made with.
    Shape("Lawn", rw::ProceduralMesh::Plane(300.0f, 300.0f, 8), Textured("Lawn", grass, 0.04f, {75.0f, 75.0f}),
          {0.0f, 0.0f, 0.0f});
    // The top of this slab is at y = 0, level with the lawn, and reaches 40 m each way.
    Barrier("Garden Ground", {80.0f, 0.4f, 80.0f}, {0.0f, -0.2f, 0.0f}, "Ground");
    Block("Gravel Strip", {2.0f * kHalfWidth, 0.01f, 0.5f}, {0.0f, 0.005f, -0.25f},
          Plain("Gravel", {0.62f, 0.6f, 0.56f, 1.0f}, 0.05f), "");
    // The flat layers are stacked by millimetres: lawn 0, street 0.006, pavements 0.008, garden
    // path 0.012. The nearer pavement overlaps the street by 5 cm, so at equal heights they would
    // flicker.
    Shape("Street", rw::ProceduralMesh::Plane(300.0f, 7.0f, 8), Plain("Street", {0.26f, 0.26f, 0.28f, 1.0f}, 0.05f),
          {0.0f, 0.006f, -13.5f});
    Shape("Pavement", rw::ProceduralMesh::Plane(300.0f, 1.5f, 8), Plain("Pavement", {0.6f, 0.6f, 0.58f, 1}, 0.05f),
          {0.0f, 0.008f, -9.3f});
    Shape("Pavement", rw::ProceduralMesh::Plane(300.0f, 1.5f, 8), Plain("Pavement", {0.6f, 0.6f, 0.58f, 1}, 0.05f),
          {0.0f, 0.008f, -17.8f});

    // ---- the house --------------------------------------------------------------------
    Block("House", {2.0f * kHalfWidth, kEaves, kDepth}, {0.0f, kEaves * 0.5f, kDepth * 0.5f}, render, "Concrete");
    Roof(2.0f * kHalfWidth, kDepth, 3.2f);
    // It spans y 7.3 to 9.1 across a ridge at 8.8, so its foot is buried in the roof and 0.3 m
    // shows above the ridge.
    Block("Chimney", {0.8f, 1.8f, 0.7f}, {2.8f, kEaves + 2.6f, kDepth * 0.5f}, Plain("Chimney", {0.6f, 0.32f, 0.24f, 1}, 0.1f), "");
    // Its underside is at kStorey, where the washable brickwork ends, so it caps the panel's top
    // edge.
    Block("String Course", {2.0f * kHalfWidth + 0.1f, 0.15f, 0.07f}, {0.0f, kStorey + 0.075f, -0.035f}, stone, "Concrete");
    Block("Fascia", {2.0f * kHalfWidth + 0.8f, 0.2f, 0.05f}, {0.0f, kEaves - 0.05f, -0.62f}, white, "");
    Model joinery("Windows");
    for (float x : {-2.7f, 0.0f, 2.7f}) Window(joinery, {x - 0.7f, 3.3f, 0.0f}, {1.4f, 1.6f}, true);
    // Ground floor: two windows and the door in the brickwork.
    const Hole windows[] = {{0.9f, 0.8f, 2.7f, 2.1f}, {6.3f, 0.8f, 8.1f, 2.1f}};
    for (const Hole& h : windows) Window(joinery, {h.x0 - kHalfWidth, h.y0, 0.0f}, {h.x1 - h.x0, h.y1 - h.y0}, true);
    Scenery("Windows", joinery, nullptr, 0.6f, 0.35f);
    // Each post fills the gap from the door's edge at 0.5 to the edge of the doorway hole at 0.6;
    // the head does the same between 2.4 and 2.45.
    for (float x : {-0.55f, 0.55f}) Block("Door Frame", {0.1f, 2.0f, 0.04f}, {x, kThreshold + 1.0f, -0.03f}, white, "");
    Block("Door Head", {1.2f, 0.05f, 0.04f}, {0.0f, 2.425f, -0.03f}, white, "");
    Block("Door Canopy", {1.8f, 0.08f, 0.7f}, {0.0f, 2.72f, -0.35f}, white, "");
    for (float x : {-0.8f, 0.8f}) Block("Canopy Bracket", {0.06f, 0.3f, 0.06f}, {x, 2.55f, -0.62f}, white, "");

    // Step ends, the path's edging and the garden round it.
    {
        Sketch ends;
        // Each row is a riser's z and the height of its tread. The same positions appear again in
        // the washable steps further down, and the two must agree or the ends won't meet the
        // treads.
        const float risers[3][2] = {{kStepsFoot, 0.15f}, {-0.8f, 0.3f}, {-0.5f, kThreshold}};
        float y0 = 0.0f;
        for (const auto& r : risers) {
            const float z = r[0], y1 = r[1];
            // Each band runs from the wall out to its riser and starts at the height the last one
            // reached, so the bands stack without overlapping. The right-hand quad starts from the
            // riser instead, so that it faces outwards too.
            AddQuad(ends, {-kStepWidth * 0.5f, y0, 0.0f}, {0, 0, z}, {0, y1 - y0, 0});
            AddQuad(ends, {kStepWidth * 0.5f, y0, z}, {0, 0, -z}, {0, y1 - y0, 0});
            y0 = y1;
        }
        Shape("Step Ends", ToMesh(std::move(ends), "Step Ends"), stone, {0, 0, 0});
    }
    const auto edging = Plain("Edging", {0.5f, 0.48f, 0.45f, 1.0f}, 0.05f);
    for (float x : {-0.66f, 0.66f})
        Block("Path Edging", {0.08f, 0.04f, kStepsFoot - kPathEnd}, {x, 0.02f, 0.5f * (kStepsFoot + kPathEnd)}, edging, "");

    // ---- the garden's bounds: a low wall with a gate, hedges, side gates ------------
    const auto brick = Textured("Garden Wall Brick", Painted("Garden Brick", 64, 64, BrickPaint), 0.08f, {2.0f, 1.0f});
    const float wallZ = kPathEnd - 0.3f;
    for (float side : {-1.0f, 1.0f}) {
        // The wall starts at 0.7 from the middle and the piers cover 0.605 to 0.955, so each pier
        // hides a wall end and leaves an opening about as wide as the path.
        Block("Garden Wall", {5.4f, 0.9f, 0.25f}, {side * 3.4f, 0.45f, wallZ}, brick, "Concrete");
        Block("Gate Pier", {0.35f, 1.15f, 0.35f}, {side * 0.78f, 0.575f, wallZ}, brick, "Concrete");
        Block("Hedge", {0.9f, 1.7f, 9.0f}, {side * 6.5f, 0.85f, wallZ * 0.5f + 0.2f},
              Plain("Hedge", {0.2f, 0.38f, 0.17f, 1.0f}, 0.04f), "Wood");
        // Fills the passage from the house corner at 4.5 to the hedge's inner face at 6.05,
        // closing the garden beside the house.
        Block("Side Gate", {1.5f, 1.8f, 0.08f}, {side * 5.3f, 0.9f, 0.6f}, Plain("Gate Wood", {0.45f, 0.32f, 0.2f, 1}, 0.1f),
              "Wood");
    }
    const auto picket = Plain("Gate Paint", {0.96f, 0.96f, 0.94f, 1.0f}, 0.3f);
    // The limit is slightly over 0.5 so that the last picket is included, nine in total.
    for (float x = -0.5f; x <= 0.51f; x += 0.125f) Block("Gate Picket", {0.07f, 0.95f, 0.03f}, {x, 0.55f, wallZ}, picket, "");
    Block("Gate Rail", {1.2f, 0.08f, 0.04f}, {0.0f, 0.3f, wallZ - 0.03f}, picket, "");
    Block("Gate Rail", {1.2f, 0.08f, 0.04f}, {0.0f, 0.8f, wallZ - 0.03f}, picket, "");
    // One collider stands in for the whole gate. At 1.3 wide it runs into both piers, leaving no
    // gap, and it is taller than the pickets.
    Barrier("Gate", {1.3f, 1.4f, 0.2f}, {0.0f, 0.7f, wallZ}, "Wood");
    // Flowers by the wall, well away from the brickwork.
    const glm::vec4 blooms[] = {{0.9f, 0.3f, 0.45f, 1}, {0.98f, 0.85f, 0.25f, 1}, {0.7f, 0.45f, 0.9f, 1}};
    Block("Flower Bed", {3.6f, 0.1f, 1.0f}, {-3.6f, 0.05f, wallZ + 0.8f}, Plain("Soil", {0.3f, 0.22f, 0.15f, 1}, 0.02f), "");
    Block("Flower Bed", {3.6f, 0.1f, 1.0f}, {3.6f, 0.05f, wallZ + 0.8f}, Plain("Soil", {0.3f, 0.22f, 0.15f, 1}, 0.02f), "");
    int k = 0;
    for (float x = -5.2f; x <= 5.3f; x += 0.5f) {
        // Leaves the path and the gate clear. k counts only planted flowers, so colours and the
        // two staggered rows carry on in turn across the gap.
        if (std::abs(x) < 1.9f) continue;
        ++k;
        Shape("Flower", rw::ProceduralMesh::Sphere(0.16f, 8, 5), Plain("Bloom", blooms[k % 3], 0.1f),
              {x, 0.2f, wallZ + 0.6f + 0.35f * static_cast<float>(k % 2)});
    }

    // ---- the street: the neighbours, the houses opposite, trees ------------------------
    OtherHouse({-11.3f, 0.0f, 0.0f}, 9.0f, {0.86f, 0.8f, 0.66f}, -1.0f, glass);
    OtherHouse({11.3f, 0.0f, 0.0f}, 9.0f, {0.78f, 0.84f, 0.86f}, -1.0f, glass);
    OtherHouse({-22.6f, 0.0f, 0.0f}, 9.0f, {0.66f, 0.4f, 0.3f}, -1.0f, glass);
    OtherHouse({22.6f, 0.0f, 0.0f}, 9.0f, {0.9f, 0.88f, 0.8f}, -1.0f, glass);
    for (float x : {-24.0f, -12.0f, 0.0f, 12.0f, 24.0f})
        OtherHouse({x + 2.0f, 0.0f, -21.0f}, 10.0f, {0.7f + 0.04f * std::sin(x), 0.62f, 0.55f}, 1.0f, glass);
    for (float x : {-17.0f, -6.0f, 6.0f, 17.0f}) Tree({x, 0.0f, -10.6f}, 6.5f, {0.26f, 0.45f, 0.21f, 1.0f});
    for (float x : {-40.0f, -32.0f, 32.0f, 40.0f}) Tree({x, 0.0f, -3.0f}, 8.0f, {0.24f, 0.42f, 0.2f, 1.0f});

    // ---- the washables -----------------------------------------------------------------
    {
        const glm::vec2 size{2.0f * kHalfWidth, kStorey};
        // Two holes are needed because the steps are wider than the doorway. They meet at
        // kThreshold, and brick covered by the steps is left out as no water could reach it.
        std::vector<Hole> holes{{kHalfWidth - 0.95f, 0.0f, kHalfWidth + 0.95f, kThreshold},  // behind the steps
                                {kHalfWidth - 0.6f, kThreshold, kHalfWidth + 0.6f, 2.45f}};   // the doorway
        holes.insert(holes.end(), std::begin(windows), std::end(windows));
        Sketch s;
        AddPanel(s, {-kHalfWidth, 0.0f, -0.01f}, {1, 0, 0}, {0, 1, 0}, size, holes);
        auto mat = GrimyPaint("Brickwork", Painted("Brick", 128, 128, BrickPaint), {0.24f, 0.26f, 0.18f, 1.0f}, 0.05f, 41, size);
        // Repeats the 0.9 by 0.6 tile at its real size over the panel: 10 times across 9 m and
        // about 4.3 times up 2.6 m.
        mat->SetMainTextureScale({size.x / 0.9f, size.y / 0.6f});
        GameObject* go = Props::Solid("House Wall", ToMesh(std::move(s), "House Wall"), mat, {0, 0, 0});
        TintDirt(go, Dirt::Moss);
        const glm::ivec2 mask = MaskSize(size);
        place.washables.push_back(MakeWashable(go, {.name = "House Wall", .surface = "Concrete", .target = 90.0f,
                                                    .maskWidth = mask.x, .maskHeight = mask.y, .seed = 201}));
    }
    {
        // Must match the measurements in DoorPaint, and with kThreshold it puts the door's top at
        // 2.4, just under the head.
        const glm::vec2 size{1.0f, 1.95f};
        Sketch s;
        AddPanel(s, {-0.5f, kThreshold, -0.02f}, {1, 0, 0}, {0, 1, 0}, size);
        GameObject* go = Props::Solid("Front Door", ToMesh(std::move(s), "Front Door"),
                                      GrimyPaint("Door Paint", Painted("Door", 128, 256, DoorPaint),
                                                 {0.3f, 0.27f, 0.2f, 1.0f}, 0.45f, 42, size),
                                      {0, 0, 0});
        TintDirt(go, Dirt::Weathering);
        const glm::ivec2 mask = MaskSize(size);
        place.washables.push_back(MakeWashable(go, {.name = "Front Door", .surface = "Wood", .target = 92.0f,
                                                    .maskWidth = mask.x, .maskHeight = mask.y, .seed = 202}));
    }
    {
        // Risers and treads as one strip from the pavement side up to the door.
        struct Face { float z, y, rise, go; };
        // Each tread ends where the next riser stands, -1.1 + 0.3 = -0.8 and so on, and the last
        // reaches the wall at z = 0 level with the threshold.
        const Face steps[] = {{kStepsFoot, 0.0f, 0.15f, 0.3f}, {-0.8f, 0.15f, 0.15f, 0.3f}, {-0.5f, 0.3f, 0.15f, 0.5f}};
        float total = 0.0f;
        // The full unrolled length, 0.45 of risers plus 1.1 of treads = 1.55, has to be known
        // before the first quad because the texture coordinates are divided by it.
        for (const Face& f : steps) total += f.rise + f.go;
        Sketch s;
        float v = 0.0f;
        const float x0 = -kStepWidth * 0.5f;
        for (const Face& f : steps) {
            // v is the distance travelled up the unrolled strip, so a face gets texture in
            // proportion to its length: the first riser takes 0 to 0.097, its tread 0.097 to 0.29.
            // Dirt is then equally fine on both, and no two faces share a patch of it.
            AddQuad(s, {x0, f.y, f.z}, {kStepWidth, 0, 0}, {0, f.rise, 0}, {0, v / total}, {1, (v + f.rise) / total});
            v += f.rise;
            AddQuad(s, {x0, f.y + f.rise, f.z}, {kStepWidth, 0, 0}, {0, 0, f.go}, {0, v / total}, {1, (v + f.go) / total});
            v += f.go;
        }
        // The size of the strip laid flat, not of the steps' outline, so the dirt and mask fit the
        // coordinates above.
        const glm::vec2 size{kStepWidth, total};
        GameObject* go = Props::Solid("Front Steps", ToMesh(std::move(s), "Front Steps"),
                                      GrimyPaint("Step Stone", nullptr, {0.25f, 0.27f, 0.2f, 1.0f}, 0.08f, 43, size,
                                                 {0.82f, 0.8f, 0.75f, 1.0f}),
                                      {0, 0, 0});
        TintDirt(go, Dirt::Moss);
        const glm::ivec2 mask = MaskSize(size);
        place.washables.push_back(MakeWashable(go, {.name = "Front Steps", .surface = "Concrete", .target = 95.0f,
                                                    .maskWidth = mask.x, .maskHeight = mask.y, .seed = 203}));
    }
    {
        const glm::vec2 size{1.2f, kStepsFoot - kPathEnd};
        Sketch s;
        AddQuad(s, {-0.6f, 0.012f, kPathEnd}, {1.2f, 0, 0}, {0, 0, size.y});
        GameObject* go = Props::Solid("Garden Path", ToMesh(std::move(s), "Garden Path"),
                                      GrimyPaint("Paving", Painted("Paving", 64, 384, SlabPaint), {0.2f, 0.22f, 0.14f, 1.0f},
                                                 0.05f, 44, size),
                                      {0, 0, 0});
        TintDirt(go, Dirt::Algae);
        const glm::ivec2 mask = MaskSize(size);
        place.washables.push_back(MakeWashable(go, {.name = "Garden Path", .surface = "Concrete", .target = 91.0f,
                                                    .maskWidth = mask.x, .maskHeight = mask.y, .seed = 204}));
    }

    // On the lawn beside the path, the whole ground floor in view.
    const glm::vec3 feet{1.5f, 0.02f, -6.4f};
    // Points from the player to the foot of the wall below the door. The yaw is measured from +Z
    // towards +X: (-1.5, 6.4) gives about -13 degrees.
    const glm::vec3 look = glm::vec3(0.0f, 0.0f, 0.0f) - feet;
    // The numbers are positions in place.washables, in the order pushed above: wall, door, steps,
    // path. Inserting or moving a washable means renumbering here.
    place.tasks.push_back({.wash = {0, 1, 2, 3},
                           .start = {feet, glm::degrees(std::atan2(look.x, look.z)), 12.0f},
                           .gun = InventoryType::SmallAngle_Gun3});
    return place;
}

} // namespace content
