// Challenge 1: a single-deck bus in the wash bay of a depot yard. The player washes its
// kerb side, its front and its near wheels; clean, it parks in a marked bay.
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "content/ChallengePlaces.h"
#include "content/ChallengeProps.h"
#include "content/ProceduralTextures.h"
#include "content/Props.h"
#include "engine/Mathf.h"
#include "engine/ProceduralMesh.h"

namespace content {

namespace {

using namespace ChallengeProps;
using rw::GameObject;

// The bus stands in its own frame: length along X (front +X), width along Z, the kerb
// side (washed) facing -Z, towards the sun.
constexpr float kHalfLength = 5.0f, kHalfWidth = 1.25f;
// Both the side and the front skins are built between these two heights, so their rows line up at
// the corner.
constexpr float kPanelBottom = 0.45f, kPanelTop = 2.55f;  // the dirty band; the roof is above reach
// kArch is half an arch's width, so the arches run from -3.25 to -1.95 and from 2.35 to 3.65. With
// a wheel radius of 0.5 that leaves 0.15 at either side and 0.1 above the tyre.
constexpr float kFrontAxle = 3.0f, kRearAxle = -2.6f, kArch = 0.65f, kArchTop = 1.1f;
// Also the height of the axles, which puts the tyres' lowest point on the ground at y = 0.
constexpr float kWheelRadius = 0.5f;

using modelling::Finish;
using modelling::Model;
using modelling::Pose;
using modelling::Surface;

// The body and the washable skins draw on the same paints, so the far side matches the washed one.
const Surface kRedPaint{.finish = Finish::PaintedMetal, .base = {188, 30, 26, 255}};
const Surface kCreamPaint{.finish = Finish::PaintedMetal, .base = {240, 238, 228, 255}};
const Surface kGoldPaint{.finish = Finish::PaintedMetal, .base = {250, 172, 32, 255}};
const Surface kBusGlass{.finish = Finish::Glass, .base = {30, 40, 52, 255}};
const Surface kDoorFrame{.finish = Finish::Plastic, .base = {62, 62, 66, 255}};
const Surface kTyre{.finish = Finish::Rubber, .base = {28, 28, 30, 255}};
const Surface kHub{.finish = Finish::PaintedMetal, .base = {196, 198, 202, 255}};
// Used both to bevel the body and to inset the skins. A larger bevel thus shortens the skins too,
// and they stay on the flat part of the panels.
constexpr float kBodyBevel = 0.06f;
// The skins stand 1 cm proud of the body, inside its bevelled edges.
constexpr float kSkinEnd = kHalfLength - kBodyBevel, kSkinSide = kHalfWidth - kBodyBevel;

// An interval from a to b with a below b: along x for the sides, along z for the front.
struct Span {
    float a, b;
};

// One row of rectangles on a side of the bus (z = `side` * (half width + 1 cm)).
void Row(Model& m, float side, float y0, float y1, const std::vector<Span>& xs, const Surface& s) {
    // Spans are given in bus x for either side. Only z and the facing change with `side`, so one
    // list serves both.
    const float z = side * (kHalfWidth + 0.01f);
    // Spans of 1 mm or less, or with b below a, are dropped, so callers may pass one that has
    // shrunk to nothing.
    for (const Span& x : xs)
        if (x.b - x.a > 1e-3f) Rect(m, {0.5f * (x.a + x.b), 0.5f * (y0 + y1), z}, {0, 0, side}, {x.b - x.a, y1 - y0}, s);
}

// A side's livery: red skirt round the arches, a gold line, the window band and its
// pillars, a red cant rail; the kerb side has the folding door behind the front axle.
void Livery(Model& m, float side, bool door) {
    // The door takes 3.75 to 4.85, in the front overhang between the arch's end at 3.65 and the
    // skin's end at 4.94.
    const float e = kSkinEnd, d0 = 3.75f, d1 = 4.85f;
    const float rearArch0 = kRearAxle - kArch, rearArch1 = kRearAxle + kArch;
    const float frontArch0 = kFrontAxle - kArch, frontArch1 = kFrontAxle + kArch;
    // The skirt is the one row below the arch tops, so it alone is broken at both arches, and on
    // the door side at the door as well.
    const std::vector<Span> skirt = door ? std::vector<Span>{{-e, rearArch0}, {rearArch1, frontArch0}, {frontArch1, d0}, {d1, e}}
                                         : std::vector<Span>{{-e, rearArch0}, {rearArch1, frontArch0}, {frontArch1, e}};
    // From kArchTop upwards there are no arches to avoid, so these rows break only for the door.
    const std::vector<Span> band = door ? std::vector<Span>{{-e, d0}, {d1, e}} : std::vector<Span>{{-e, e}};
    Row(m, side, kPanelBottom, kArchTop, skirt, kRedPaint);
    Row(m, side, kArchTop, 1.22f, band, kGoldPaint);
    Row(m, side, 1.22f, 1.32f, band, kCreamPaint);
    // Five bays of glass from the rear, a pillar between each.
    std::vector<Span> glass, pillars{{-e, -4.75f}};
    // Each bay is 1.6 of glass and 0.1 of pillar, starting at -4.75, -3.05, -1.35, 0.35 and 2.05.
    // The last glass ends at 3.65 and its pillar at 3.75, just where the door begins. The min
    // calls hold those ends if the bay sizes change.
    for (int k = 0; k < 5; ++k) {
        const float x0 = -4.75f + 1.7f * static_cast<float>(k);
        glass.push_back({x0, std::min(x0 + 1.6f, 3.65f)});
        pillars.push_back({std::min(x0 + 1.6f, 3.65f), std::min(x0 + 1.7f, d0)});
    }
    // The stretch from 3.75 to 4.85 is left to the door on one side and becomes a sixth window on
    // the other. Both sides finish with a narrow pillar to 4.94.
    if (door) pillars.push_back({d1, e});
    else glass.push_back({d0, d1}), pillars.push_back({d1, e});
    // Glass and pillars share the same heights and touch without overlapping. They lie in one
    // plane, so an overlap would flicker.
    Row(m, side, 1.32f, 2.28f, glass, kBusGlass);
    Row(m, side, 1.32f, 2.28f, pillars, kCreamPaint);
    // Unbroken on both sides, because the door stops at 2.28.
    Row(m, side, 2.28f, kPanelTop, {{-e, e}}, kRedPaint);
    if (!door) return;
    // The door fills the gap left in the rows above: a solid foot to 0.9, then three uprights with
    // two panes of 0.475 between them, then a thin head.
    Row(m, side, kPanelBottom, 0.9f, {{d0, d1}}, kDoorFrame);
    Row(m, side, 0.9f, 2.23f, {{d0, 3.8f}, {4.275f, 4.325f}, {4.8f, d1}}, kDoorFrame);
    Row(m, side, 2.23f, 2.28f, {{d0, d1}}, kDoorFrame);
    Row(m, side, 0.9f, 2.23f, {{3.8f, 4.275f}, {4.325f, 4.8f}}, kBusGlass);
}

// The face of a wheel (tyre wall, dished rim, hub) looking along `out` (+-Z).
void WheelFace(Model& m, float axle, float z, float out) {
    // Turns the lathe's axis to point out of the bus, so the second number of each profile point
    // is how far it stands out from z.
    const Pose pose = Pose::At({axle, kWheelRadius, z}).Aligned({0, 0, out});
    // The outer 0.5 is the wheel radius and has to follow kWheelRadius. The tyre ends on the point
    // (0.36, 0.03) where the hub begins, which closes the joint.
    m.Lathe(pose, {{0.5f, 0.0f}, {0.485f, 0.022f}, {0.43f, 0.034f}, {0.36f, 0.03f}}, 28, kTyre);
    m.Lathe(pose, {{0.36f, 0.03f}, {0.34f, 0.012f}, {0.2f, 0.018f}, {0.13f, 0.034f}, {0.11f, 0.058f}, {0.0f, 0.062f}}, 28,
            kHub);
}

// The bus: body, glass, wheels, and its three washables (returned in order).
std::vector<Paint3D_Activation*> BuildBus(rw::Transform* bus) {
    // The body: its side outline (wheel arches cut out, the roof's ends rounded)
    // drawn out across the bus's width.
    Model body("Bus Body");
    {
        // The outline is one continuous loop: forward along the bottom, up the front, back over
        // the roof, and closed down the rear. Points have to be added in that order or the shape
        // crosses itself.
        std::vector<glm::vec2> outline{{-kHalfLength, 0.35f}};
        // Rear axle first, as the bottom edge runs from -X to +X.
        for (float axle : {kRearAxle, kFrontAxle}) {
            outline.push_back({axle - kArch, 0.35f});
            // Half an ellipse in eight steps, the angle falling from pi to 0 so that x rises. For
            // the front axle it goes from (2.35, 0.48) over (3.0, 1.1) to (3.65, 0.48).
            for (int k = 0; k <= 8; ++k) {
                const float a = rw::Mathf::PI * (1.0f - static_cast<float>(k) / 8.0f);
                outline.push_back({axle + kArch * std::cos(a), 0.48f + (kArchTop - 0.48f) * std::sin(a)});
            }
            outline.push_back({axle + kArch, 0.35f});
        }
        outline.push_back({kHalfLength, 0.35f});
        // A quarter circle of radius 0.3, from (5.0, 2.68) to (4.7, 2.98). The rear one picks up
        // at (-4.7, 2.98), and the edge between them is the flat roof.
        for (int k = 0; k <= 4; ++k) {  // the front dome, then the rear one
            const float a = 0.5f * rw::Mathf::PI * static_cast<float>(k) / 4.0f;
            outline.push_back({kHalfLength - 0.3f + 0.3f * std::cos(a), 2.68f + 0.3f * std::sin(a)});
        }
        for (int k = 0; k <= 4; ++k) {
            const float a = 0.5f * rw::Mathf::PI * (1.0f + static_cast<float>(k) / 4.0f);
            outline.push_back({-kHalfLength + 0.3f + 0.3f * std::cos(a), 2.68f + 0.3f * std::sin(a)});
        }
        body.Extrude(Pose::At({0, 0, 0}), outline, 2.0f * kHalfWidth, kBodyBevel, kCreamPaint, kCreamPaint);
    }
    // Its underside is at 2.96, 2 cm inside the roof at 2.98, so no gap can show.
    body.RoundedBox(Pose::At({-1.2f, 3.06f, 0}), {2.4f, 0.2f, 1.6f}, 0.07f, kCreamPaint);  // the cooling pod
    const Surface bumper{.finish = Finish::Plastic, .base = {40, 40, 44, 255}};
    // Centred 6 cm beyond the ends with a depth of 0.16, so the bumpers sink 2 cm into the body.
    // The bumper barriers further down repeat this position.
    for (float x : {-1.0f, 1.0f})
        body.RoundedBox(Pose::At({x * (kHalfLength + 0.06f), 0.35f, 0}), {0.16f, 0.2f, 2.0f * kHalfWidth + 0.04f}, 0.05f,
                        bumper);
    // Both sides get a full wheel, but only the far side gets its outer face here. The near faces
    // belong to the wheels washable and would be doubled if they were added to the body.
    for (float axle : {kRearAxle, kFrontAxle}) {
        body.RoundedBox(Pose::At({axle, 0.8f, 0}), {2.0f * kArch, 0.7f, 1.5f}, 0.0f, bumper, 1, "-y");  // the wells' roofs
        for (float side : {-1.0f, 1.0f})
            body.Lathe(Pose::At({axle, kWheelRadius, side * 1.06f}).Aligned({0, 0, side}),
                       modelling::WheelProfile(kWheelRadius, 0.24f), 28,
                       modelling::WheelSurfaces(kTyre, kHub));
        WheelFace(body, axle, kSkinSide + 0.07f, 1.0f);  // the far wheels' faces
    }
    // The far side is part of the body model and carries no dirt mask. The kerb side is left bare
    // here, as its skin is made below as a washable.
    Livery(body, 1.0f, false);
    // The back: the rear window, the lamps; the front's destination blind and mirrors.
    Rect(body, {-kHalfLength - 0.01f, 1.95f, 0}, {-1, 0, 0}, {2.1f, 0.95f}, kBusGlass);
    const Surface tail{.finish = Finish::Plastic, .base = {220, 28, 20, 255}};
    const Surface amber{.finish = Finish::Plastic, .base = {250, 150, 20, 255}};
    for (float z : {-0.95f, 0.95f}) {
        body.RoundedBox(Pose::At({-kHalfLength - 0.02f, 0.78f, z}), {0.06f, 0.32f, 0.22f}, 0.02f, tail);
        body.RoundedBox(Pose::At({-kHalfLength - 0.02f, 1.12f, z}), {0.06f, 0.14f, 0.22f}, 0.02f, amber);
    }
    // Lies at 2.61 to 2.87, above the front skin's top at 2.55, so it is part of the body and not
    // of what is washed.
    Rect(body, {kHalfLength + 0.012f, 2.74f, 0}, {1, 0, 0}, {1.9f, 0.26f}, {.finish = Finish::Glass, .base = {18, 18, 20, 255}});
    const Surface mirror{.finish = Finish::Plastic, .base = {24, 24, 26, 255}};
    // The arms start inside the body at x = 4.95 and z = 1.2, then reach out and forward to the
    // mirror heads at z = 1.5.
    for (float z : {-1.0f, 1.0f}) {
        body.Tube(Pose::At({0, 0, 0}), {{kHalfLength - 0.05f, 2.5f, z * 1.2f}, {kHalfLength + 0.12f, 2.55f, z * 1.35f},
                                        {kHalfLength + 0.16f, 2.45f, z * 1.48f}}, 0.02f, 6, mirror);
        body.RoundedBox(Pose::At({kHalfLength + 0.16f, 2.25f, z * 1.5f}), {0.07f, 0.36f, 0.16f}, 0.03f, mirror);
    }
    // Everything is parented to the bus, so it can be written in the bus's own frame and moves off
    // with it.
    Scenery("Bus Body", body, bus, 0.55f, 0.25f);

    // What stops the water and the player: the body's boxes, cut round the arches.
    const float lowMid = 0.5f * (0.35f + kArchTop), lowH = kArchTop - 0.35f;
    // Reaches from 1.1 to 3.0 and rests on the lower boxes, which run from 0.35 to 1.1.
    Barrier("Bus Upper Body", {10.0f, 1.9f, 2.5f}, {0.0f, 2.05f, 0.0f}, "Metal", bus);
    // Three boxes fill the lower body between the arches: -5 to -3.25, -1.95 to 2.35 and 3.65 to
    // 5. A single box would block the wheels.
    for (const Span& s : {Span{-kHalfLength, kRearAxle - kArch}, Span{kRearAxle + kArch, kFrontAxle - kArch},
                          Span{kFrontAxle + kArch, kHalfLength}})
        Barrier("Bus Lower Body", {s.b - s.a, lowH, 2.5f}, {0.5f * (s.a + s.b), lowMid, 0.0f}, "Metal", bus);
    // Only 1.6 wide against the body's 2.5, so it stops at z = 0.8 and stays behind the wheels,
    // whose inner edge is at 0.94.
    for (float axle : {kRearAxle, kFrontAxle})
        Barrier("Bus Wheel Well", {2.0f * kArch, lowH, 1.6f}, {axle, lowMid, 0.0f}, "Metal", bus);
    for (float x : {-1.0f, 1.0f})
        Barrier("Bus Bumper", {0.16f, 0.2f, 2.56f}, {x * (kHalfLength + 0.06f), 0.35f, 0.0f}, "Plastic", bus);

    // The order side, front, wheels is what the place's task counts on with its indices 0, 1 and
    // 2.
    std::vector<Paint3D_Activation*> washables;
    {
        // A model apart from the body, so that the skin gets its own mask and target.
        Model side("Bus Side");
        Livery(side, -1.0f, true);
        washables.push_back(KitWashable("Bus Side", side, {.name = "Bus Side", .surface = "Metal", .target = 90.0f, .seed = 101},
                                        Dirt::RoadFilm, bus, 0.55f, 0.25f));
    }
    {
        // The front: screen in two halves, headlamps either side of the grille, the plate.
        Model front("Bus Front");
        // The skin stands 1 cm in front of the body and stops at the bevel, 1.19 to either side.
        const float x = kHalfLength + 0.01f, w = kSkinSide;
        // The front's counterpart to Row: x is fixed and the spans run along z. It has no test for
        // thin spans, so they must have a real width.
        auto row = [&](float y0, float y1, const std::vector<Span>& zs, const Surface& s) {
            for (const Span& z : zs) Rect(front, {x, 0.5f * (y0 + y1), 0.5f * (z.a + z.b)}, {1, 0, 0}, {z.b - z.a, y1 - y0}, s);
        };
        const Surface plate{.finish = Finish::Plastic, .base = {250, 214, 40, 255}};
        const Surface lamp{.finish = Finish::Chrome, .base = {250, 246, 220, 255}};
        const Surface grille{.finish = Finish::PaintedMetal, .base = {36, 36, 40, 255}, .alt = {12, 12, 14, 255}, .cell = 0.05f};
        // The rows stack from 0.45 up to 2.55, and within a row the spans meet edge to edge. From
        // the middle out, the lamp row is grille to 0.55, red to 0.78, lamp to 1.08 and red to
        // 1.19. Moving an edge means changing the span on its other side too.
        row(kPanelBottom, 0.62f, {{-w, -0.26f}, {0.26f, w}}, kRedPaint);
        row(kPanelBottom, 0.62f, {{-0.26f, 0.26f}}, plate);
        row(0.62f, 0.92f, {{-w, -1.08f}, {-0.78f, -0.55f}, {0.55f, 0.78f}, {1.08f, w}}, kRedPaint);
        row(0.62f, 0.92f, {{-1.08f, -0.78f}, {0.78f, 1.08f}}, lamp);
        row(0.62f, 0.92f, {{-0.55f, 0.55f}}, grille);
        row(0.92f, kArchTop, {{-w, w}}, kRedPaint);
        // The same heights as the gold row in Livery, so the line carries on round the corner.
        row(kArchTop, 1.22f, {{-w, w}}, kGoldPaint);
        row(1.22f, 1.3f, {{-w, w}}, kCreamPaint);
        // Two cream posts at the edges and a 4 cm one in the middle, which splits the windscreen
        // into the two panes of the next row.
        row(1.3f, 2.42f, {{-w, -1.1f}, {-0.02f, 0.02f}, {1.1f, w}}, kCreamPaint);
        row(1.3f, 2.42f, {{-1.1f, -0.02f}, {0.02f, 1.1f}}, kBusGlass);
        row(2.42f, kPanelTop, {{-w, w}}, kRedPaint);
        washables.push_back(KitWashable("Bus Front", front, {.name = "Bus Front", .surface = "Metal", .target = 92.0f, .seed = 102},
                                        Dirt::RoadFilm, bus, 0.55f, 0.25f));
    }
    {
        Model wheels("Bus Wheels");
        // Only the -Z faces, placed as the mirror image of the far ones. Both wheels are in one
        // model, so they share a mask and a target.
        for (float axle : {kRearAxle, kFrontAxle}) WheelFace(wheels, axle, -kSkinSide - 0.07f, -1.0f);
        washables.push_back(KitWashable("Bus Wheels", wheels, {.name = "Bus Wheels", .surface = "Metal", .target = 95.0f, .seed = 103},
                                        Dirt::Soot, bus, 0.35f, 0.1f));
    }
    return washables;
}

// A run of palisade fence from a to b: a concrete plinth, bars and two rails, one mesh.
void Fence(const char* name, glm::vec3 a, glm::vec3 b) {
    // Static, so the materials are made on the first call and shared by every run of fence.
    static const auto steel = Plain("Fence Steel", {0.22f, 0.32f, 0.26f, 1.0f}, 0.3f);
    static const auto plinth = Plain("Fence Plinth", {0.62f, 0.61f, 0.58f, 1.0f}, 0.05f);
    const glm::vec3 d = b - a;
    const float length = glm::length(d);
    // A run along +X, such as the south fence, gives 90 degrees; one along +Z, such as the west,
    // gives 0.
    const float yaw = glm::degrees(std::atan2(d.x, d.z));  // the run's local +Z along a→b
    const glm::vec3 mid = 0.5f * (a + b);
    std::vector<rw::ProceduralMesh::Part> parts;
    auto bar = rw::ProceduralMesh::Box({0.05f, 2.1f, 0.05f});
    // Positions are shifted by half the length because the mesh is placed at the run's midpoint. A
    // 48 m run gets 218 bars, the last at 47.84. The bars start at 0.25, 5 cm inside the plinth.
    for (float t = 0.1f; t < length; t += 0.22f)
        parts.push_back({bar, glm::translate(glm::mat4(1.0f), {0.0f, 1.3f, t - 0.5f * length})});
    auto rail = rw::ProceduralMesh::Box({0.04f, 0.06f, length});
    // Set 4 cm to one side, so the rails pass along the face of the bars and not through their
    // centres.
    for (float y : {0.6f, 2.1f}) parts.push_back({rail, glm::translate(glm::mat4(1.0f), {0.04f, y, 0.0f})});
    Props::Solid(name, rw::ProceduralMesh::Combine(parts, false, name), steel, {mid.x, 0, mid.z}, yaw);
    Block("Fence Plinth", {0.25f, 0.3f, length}, {mid.x, 0.15f, mid.z}, plinth, "Concrete", nullptr, yaw);
    // Block takes the yaw as an argument, but the barrier is turned through its transform
    // afterwards. Without that, the south run's box would lie across the yard.
    Barrier("Fence Line", {0.3f, 2.4f, length}, {mid.x, 1.2f, mid.z}, "Metal")->transform()->SetEulerAngles({0, yaw, 0});
}

// Town blocks beyond the fence, windows in rows.
void Backdrop() {
    // Four by four windows to a tile. The wall is pure white so that each building's own colour
    // shows through when it is tinted.
    const auto windows = Painted("Town Windows", 64, 64, [](float u, float v) {
        const bool pane = std::fmod(u * 4.0f, 1.0f) > 0.3f && std::fmod(v * 4.0f, 1.0f) > 0.35f;
        return Rgb(pane ? glm::vec3(0.42f, 0.52f, 0.62f) : glm::vec3(1.0f));
    });
    struct Building { glm::vec3 at, size, colour; };
    const Building town[] = {
        {{-30, 0, -34}, {16, 12, 10}, {0.78f, 0.7f, 0.6f}},   {{-10, 0, -36}, {18, 8, 10}, {0.66f, 0.46f, 0.38f}},
        {{12, 0, -35}, {20, 15, 10}, {0.82f, 0.8f, 0.74f}},   {{34, 0, -33}, {14, 10, 10}, {0.6f, 0.62f, 0.66f}},
        {{-44, 0, -8}, {10, 9, 20}, {0.72f, 0.62f, 0.5f}},    {{-44, 0, 20}, {10, 14, 24}, {0.58f, 0.6f, 0.64f}},
        {{44, 0, -6}, {10, 11, 22}, {0.76f, 0.72f, 0.64f}},   {{44, 0, 22}, {10, 7, 22}, {0.64f, 0.44f, 0.36f}},
        {{0, 0, 44}, {60, 16, 10}, {0.7f, 0.7f, 0.68f}},
    };
    for (const Building& b : town) {
        // Made anew for each building, since tint and tiling differ. Dividing the size by 3 keeps
        // the windows at one scale on every block: 16 by 12 gets 5.33 by 4 tiles.
        auto m = Textured("Town Block", windows, 0.1f, {b.size.x / 3.0f, b.size.y / 3.0f});
        m->SetColor(glm::vec4(b.colour, 1.0f));
        // The listed positions are on the ground, so half the height is added to stand the block
        // on it.
        Block("Town Block", b.size, b.at + glm::vec3(0, b.size.y * 0.5f, 0), m, "");
    }
    // The size varies with x without random numbers, so the row is the same on each run. fmod
    // keeps the sign of its first argument: x = 0 gives 6 + 1 = 7, and x = -40 gives 6 - 1.8 =
    // 4.2.
    for (float x = -40.0f; x <= 40.0f; x += 8.0f) Tree({x + 1.5f, 0, -19.0f}, 6.0f + std::fmod(x * 0.37f + 9.0f, 2.0f), {0.27f, 0.46f, 0.22f, 1});
    for (float z = -12.0f; z <= 10.0f; z += 7.0f) {
        Tree({-30.0f, 0, z}, 7.0f, {0.25f, 0.44f, 0.2f, 1});
        Tree({30.0f, 0, z + 3.0f}, 6.5f, {0.3f, 0.48f, 0.24f, 1});
    }
}

// The depot: yard, shed with open bays, markings, fence, lamps, cones.
void Depot() {
    const auto tarmac = Painted("Tarmac", 128, 128, [](float u, float v) {
        const float n = ProceduralTextures::TilingNoise(u * 16.0f, v * 16.0f, 16, 7, 3);
        return Rgb(glm::vec3(0.3f + 0.08f * n));
    });
    Shape("Depot Yard", rw::ProceduralMesh::Plane(50.0f, 30.0f, 10), Textured("Tarmac", tarmac, 0.08f, {12.0f, 7.0f}),
          {0.0f, 0.0f, -0.5f});
    // Its top is exactly at y = 0, level with the yard. The verge at -0.02 and the street at -0.01
    // lie lower, so each surface shows over the one below it.
    Barrier("Yard Ground", {60.0f, 0.4f, 80.0f}, {0.0f, -0.2f, 0.0f}, "Ground");
    Shape("Verge", rw::ProceduralMesh::Plane(300.0f, 300.0f, 8), Plain("Verge", {0.38f, 0.5f, 0.3f, 1.0f}, 0.03f),
          {0.0f, -0.02f, 0.0f});
    Shape("Street", rw::ProceduralMesh::Plane(300.0f, 10.0f, 8), Plain("Street", {0.25f, 0.25f, 0.27f, 1.0f}, 0.05f),
          {0.0f, -0.01f, -24.0f});

    // Markings: the wash bay round the bus, the parking bays along the shed.
    const auto paint = Plain("Road Paint", {0.92f, 0.9f, 0.82f, 1.0f}, 0.1f);
    const auto yellow = Plain("Bay Paint", {0.95f, 0.78f, 0.12f, 1.0f}, 0.1f);
    // Lines are laid as boxes along x or z only; a slanting one would come out as a filled
    // rectangle. The 0.12 added both ways gives the line its width and lengthens its ends by 0.06,
    // which closes the corners. From (-6.5, -2.4) to (6.5, -2.4) makes a box of 13.12 by 0.12.
    auto line = [&](glm::vec3 a, glm::vec3 b, const std::shared_ptr<rw::Material>& m) {
        const glm::vec3 mid = 0.5f * (a + b), d = b - a;
        Block("Marking", {std::abs(d.x) + 0.12f, 0.01f, std::abs(d.z) + 0.12f}, {mid.x, 0.005f, mid.z}, m, "");
    };
    line({-6.5f, 0, -2.4f}, {6.5f, 0, -2.4f}, yellow);
    line({-6.5f, 0, 2.4f}, {6.5f, 0, 2.4f}, yellow);
    line({-6.5f, 0, -2.4f}, {-6.5f, 0, 2.4f}, yellow);
    line({6.5f, 0, -2.4f}, {6.5f, 0, 2.4f}, yellow);
    Block("Wash Bay Drain", {10.0f, 0.012f, 0.3f}, {0.0f, 0.006f, -1.9f}, Plain("Drain", {0.15f, 0.15f, 0.16f, 1}, 0.3f), "");
    // The first two lines, at z = 5.2 and 8.6, enclose the bay that the bus is moved to. Its
    // target position has to change along with them.
    for (float z = 5.2f; z <= 12.0f; z += 3.4f) line({-20.0f, 0, z}, {4.0f, 0, z}, paint);
    line({-20.0f, 0, 5.2f}, {-20.0f, 0, 11.8f}, paint);
    line({4.0f, 0, 5.2f}, {4.0f, 0, 11.8f}, paint);
    line({-8.0f, 0, 5.2f}, {-8.0f, 0, 11.8f}, paint);

    // The shed: corrugated cladding, three open bays, a gable roof.
    const auto cladding = Painted("Cladding", 32, 32, [](float u, float) {
        // The shade depends on u alone and completes one full cosine per tile, from 0.7 to 1.0 in
        // brightness, so the 60 repeats join without a seam.
        return Rgb(glm::vec3(0.46f, 0.55f, 0.64f) * (0.85f + 0.15f * std::cos(u * 2.0f * rw::Mathf::PI)));
    });
    // Fills z = 13 to 30, so its front wall is at 13. The bays, the frames and the sign are placed
    // by that number.
    Block("Depot Shed", {44.0f, 9.0f, 17.0f}, {0.0f, 4.5f, 21.5f}, Textured("Cladding", cladding, 0.25f, {60.0f, 1.0f}),
          "Metal");
    Shape("Depot Roof", GableRoof(45.0f, 18.0f, 2.6f), Plain("Shed Roof", {0.36f, 0.38f, 0.42f, 1.0f}, 0.2f),
          {0.0f, 9.0f, 21.5f});
    const auto inside = Plain("Shed Inside", {0.06f, 0.06f, 0.07f, 1.0f}, 0.0f);
    const auto frame = Plain("Door Frame", {0.95f, 0.55f, 0.1f, 1.0f}, 0.3f);
    // The openings are dark panels 1.5 cm in front of the wall, not holes in it. The frames come
    // further out, to 12.9, and the 7.45 lintel spans the outer edges of both posts.
    for (float x : {-13.0f, 0.0f, 13.0f}) {
        Block("Bay Opening", {7.0f, 5.6f, 0.02f}, {x, 2.8f, 12.995f}, inside, "");
        Block("Bay Frame", {0.25f, 5.8f, 0.1f}, {x - 3.6f, 2.9f, 12.95f}, frame, "");
        Block("Bay Frame", {0.25f, 5.8f, 0.1f}, {x + 3.6f, 2.9f, 12.95f}, frame, "");
        Block("Bay Frame", {7.45f, 0.25f, 0.1f}, {x, 5.8f, 12.95f}, frame, "");
    }
    Block("Depot Sign", {14.0f, 1.4f, 0.15f}, {0.0f, 7.4f, 12.92f}, Plain("Sign", {0.12f, 0.3f, 0.62f, 1.0f}, 0.3f), "");
    // Its back touches the sign's front at z = 12.845, so it stands out as raised lettering would.
    Block("Depot Sign Stripe", {13.0f, 0.22f, 0.05f}, {0.0f, 7.4f, 12.82f}, Plain("Sign Stripe", {0.95f, 0.95f, 0.95f, 1}, 0.3f), "");

    // Fence on three sides (the shed closes the fourth).
    Fence("Fence South", {-24.0f, 0, -14.0f}, {24.0f, 0, -14.0f});
    Fence("Fence West", {-24.0f, 0, -14.0f}, {-24.0f, 0, 13.0f});
    Fence("Fence East", {24.0f, 0, -14.0f}, {24.0f, 0, 13.0f});

    // Lamps and the odd cone.
    const auto pole = Plain("Lamp Pole", {0.4f, 0.42f, 0.44f, 1.0f}, 0.4f);
    for (glm::vec3 at : {glm::vec3{-18, 0, -10}, glm::vec3{18, 0, -10}, glm::vec3{-18, 0, 3}, glm::vec3{18, 0, 3}}) {
        Block("Lamp Post", {0.18f, 7.0f, 0.18f}, at + glm::vec3(0, 3.5f, 0), pole, "Metal");
        Block("Lamp Head", {0.5f, 0.18f, 1.2f}, at + glm::vec3(0, 7.0f, at.x > 0 ? -0.5f : 0.5f), pole, "");
    }
    const auto orange = Plain("Cone", {0.98f, 0.42f, 0.08f, 1.0f}, 0.3f);
    // The sketch is declared inside the loop because it is moved into the mesh, which leaves
    // nothing to reuse for the next cone.
    for (glm::vec3 at : {glm::vec3{-8.2f, 0, -3.4f}, glm::vec3{8.6f, 0, 3.1f}, glm::vec3{-8.4f, 0, 2.8f}}) {
        Sketch cone;
        AddLathe(cone, {0, 0, 0}, {{0.2f, 0.0f}, {0.17f, 0.05f}, {0.03f, 0.7f}, {0.0f, 0.72f}}, 12);
        Shape("Cone", ToMesh(std::move(cone), "Cone"), orange, at);
        Barrier("Cone Body", {0.35f, 0.7f, 0.35f}, at + glm::vec3(0, 0.35f, 0), "Plastic");
    }
    // Steel bollards off the wash bay's corners, yellow with a black collar, one model.
    {
        Model bollards("Bollards");
        // Within this block the name hides the marking material `yellow` declared earlier; this
        // one is a modelling surface.
        const Surface yellow{.finish = Finish::PaintedMetal, .base = {236, 184, 26, 255}};
        const Surface black{.finish = Finish::PaintedMetal, .base = {30, 30, 32, 255}};
        // The collar from 0.72 to 0.84 has the same radius as the post, so it is marked by colour
        // alone.
        const std::vector<glm::vec2> profile{{0.11f, 0.0f}, {0.11f, 0.72f}, {0.11f, 0.84f}, {0.125f, 0.88f}, {0.09f, 0.97f}, {0.0f, 0.99f}};
        // Three corners only. The fourth, at the front on the kerb side, stays open towards the
        // player's start.
        for (glm::vec3 at : {glm::vec3{-7.3f, 0, -3.0f}, glm::vec3{-7.3f, 0, 3.0f}, glm::vec3{7.5f, 0, 3.0f}}) {
            bollards.Lathe(Pose::At(at), profile, 16, std::vector<Surface>{yellow, black, yellow});
            Barrier("Bollard", {0.25f, 1.0f, 0.25f}, at + glm::vec3(0, 0.5f, 0), "Metal");
        }
        // The positions are already in the model, so it needs no parent or placement of its own.
        Scenery("Bollards", bollards, nullptr, 0.5f, 0.15f);
    }
    // A hose reel and a pump box by the wash bay: the depot washes its buses here.
    Block("Pump Box", {1.2f, 1.1f, 0.8f}, {-9.0f, 0.55f, -6.5f}, Plain("Pump", {0.85f, 0.2f, 0.15f, 1.0f}, 0.4f), "Metal");
    // Rolled 90 degrees about z to lay the cylinder on its side. At y = 1.6 its rim comes down to
    // 1.15, just above the pump box's top at 1.1.
    Shape("Hose Reel", rw::ProceduralMesh::Cylinder(0.45f, 0.3f, 16), Plain("Hose", {0.1f, 0.1f, 0.1f, 1}, 0.3f),
          {-9.0f, 1.6f, -6.5f}, nullptr, {0.0f, 0.0f, 90.0f});
}

} // namespace

// Sets up the depot and its surroundings, then the bus under one parent, then the single task that
// washes all three of its parts.
Place BuildBusDepotPlace() {
    Place place;
    place.name = "BusDepot";
    // Has to exceed the backdrop's radius of 110 plus the player's distance from the centre, or
    // the far skyline would be cut off.
    place.farClip = 220.0f;
    Depot();
    Backdrop();
    Surroundings(look::Daylight::BrightNoon, {.centre = {0, 0, 0}, .radius = 110.0f, .kind = look::Skyline::Town, .seed = 7});

    // An empty parent for all of the bus. Its meshes, washables and barriers hang from it, so
    // moving this one transform parks the whole vehicle.
    GameObject* bus = GameObject::Create("Bus");
    place.washables = BuildBus(bus->transform());
    GameObject* bay = GameObject::Create("Bus Bay");
    // The middle of the bay between x = -20 and -8 and z = 5.2 and 8.6. The bus, 10 by 2.5, fits
    // into its 12 by 3.4.
    bay->transform()->SetPosition({-14.0f, 0.0f, 6.9f});  // between the markings
    place.vehicle = bus->transform();
    place.vehicleAfter = bay->transform();
    // An index into place.tasks, so the move belongs to the one task pushed below.
    place.moveAfterTask = 0;

    // Off the bus's front corner: the kerb side and the front both in view.
    const glm::vec3 feet{7.8f, 0.02f, -5.6f};
    // The yaw is taken from a point on the kerb side rather than typed in. The difference is
    // (-6.6, 5.0) in x and z, which gives about -53 degrees; the pitch is set separately.
    const glm::vec3 look = glm::vec3(1.2f, 0.0f, -0.6f) - feet;
    place.tasks.push_back({.wash = {0, 1, 2},
                           .start = {feet, glm::degrees(std::atan2(look.x, look.z)), 10.0f},
                           .gun = InventoryType::MediumAngle_Gun2});
    return place;
}

} // namespace content
