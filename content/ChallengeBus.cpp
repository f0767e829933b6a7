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
constexpr float kPanelBottom = 0.45f, kPanelTop = 2.55f;  // the dirty band; the roof is above reach
constexpr float kFrontAxle = 3.0f, kRearAxle = -2.6f, kArch = 0.65f, kArchTop = 1.1f;
constexpr float kWheelRadius = 0.5f;

const glm::vec3 kRed{0.74f, 0.11f, 0.1f}, kCream{0.95f, 0.94f, 0.9f}, kGold{0.98f, 0.68f, 0.12f};
const glm::vec3 kGlass{0.1f, 0.14f, 0.19f};

bool In(float v, float a, float b) { return v >= a && v <= b; }

// Dark glass with a soft diagonal sheen.
glm::vec3 Glass(float x, float y) {
    const float sheen = 0.5f + 0.5f * std::sin((x * 0.6f + y) * 2.2f);
    return kGlass + glm::vec3(0.08f, 0.1f, 0.12f) * sheen * sheen;
}

// The livery, in metres from the rear bottom corner of the panel (x along the bus).
rw::Color32 SidePaint(float u, float v) {
    const float x = -kHalfLength + u * 2.0f * kHalfLength, y = kPanelBottom + v * (kPanelTop - kPanelBottom);
    if (In(x, 3.75f, 4.85f) && In(y, 0.5f, 2.4f)) {  // the folding door, two glazed leaves
        if (std::abs(x - 4.3f) < 0.025f || x < 3.8f || x > 4.8f || y > 2.35f) return Rgb({0.3f, 0.3f, 0.32f});
        return Rgb(y < 0.9f ? glm::vec3(0.3f, 0.3f, 0.32f) : Glass(x, y));
    }
    if (In(y, 1.3f, 2.3f) && In(x, -4.85f, 3.6f)) {  // the window band and its pillars
        const float bay = std::fmod(x + 4.85f, 1.7f);
        if (bay < 0.1f) return Rgb(kCream * 0.92f);
        return Rgb(Glass(x, y));
    }
    if (y < 0.8f) return Rgb(kRed);
    if (In(y, 1.05f, 1.18f)) return Rgb(kGold);
    if (y > 2.38f) return Rgb(kRed);
    return Rgb(kCream);
}

// The front, u across from the kerb side (-Z) to the far side.
rw::Color32 FrontPaint(float u, float v) {
    const float z = -kHalfWidth + u * 2.0f * kHalfWidth, y = kPanelBottom + v * (kPanelTop - kPanelBottom);
    if (In(y, 1.25f, 2.45f) && std::abs(z) < 1.13f) {
        if (std::abs(z) < 0.02f) return Rgb({0.2f, 0.2f, 0.2f});  // the screen's divider
        return Rgb(Glass(z, y));
    }
    if (In(y, 0.6f, 0.74f) && In(std::abs(z), 0.78f, 1.1f)) return Rgb({1.0f, 0.97f, 0.8f});  // headlamps
    if (In(y, 0.49f, 0.58f) && std::abs(z) < 0.26f) return Rgb({0.98f, 0.85f, 0.15f});       // number plate
    if (In(y, 0.62f, 0.9f) && std::abs(z) < 0.55f)                                          // grille
        return Rgb(std::fmod(y * 25.0f, 1.0f) < 0.5f ? glm::vec3(0.12f) : glm::vec3(0.22f));
    if (y < 0.8f) return Rgb(kRed);
    if (In(y, 1.05f, 1.18f)) return Rgb(kGold);
    return Rgb(kCream);
}

// Two wheels side by side: tyre, rim, hub and its nuts.
rw::Color32 WheelPaint(float u, float v) {
    const glm::vec2 d{(std::fmod(u, 0.5f) - 0.25f) * 4.0f, (v - 0.5f) * 2.0f};  // -1..1 over one wheel
    const float r = glm::length(d);
    if (r > 0.66f) return Rgb(glm::vec3(0.11f) + glm::vec3(std::fmod(r * 40.0f, 1.0f) < 0.5f ? 0.03f : 0.0f));
    if (r > 0.6f) return Rgb({0.35f, 0.35f, 0.37f});
    for (int i = 0; i < 8; ++i) {
        const float b = static_cast<float>(i) * rw::Mathf::PI / 4.0f;
        if (glm::length(d - 0.34f * glm::vec2(std::cos(b), std::sin(b))) < 0.05f) return Rgb({0.45f, 0.45f, 0.47f});
    }
    if (r < 0.18f) return Rgb({0.55f, 0.56f, 0.58f});
    return Rgb({0.72f, 0.73f, 0.75f});
}

std::vector<Hole> ArchHoles(bool kerbSide) {
    // Panel x runs rear to front on the kerb side, front to rear on the far side.
    auto at = [&](float axle) { return kerbSide ? axle + kHalfLength : kHalfLength - axle; };
    const float h = kArchTop - kPanelBottom;
    return {{at(kRearAxle) - kArch, 0.0f, at(kRearAxle) + kArch, h},
            {at(kFrontAxle) - kArch, 0.0f, at(kFrontAxle) + kArch, h}};
}

// The bus: body, glass, wheels, and its three washables (returned in order).
std::vector<Paint3D_Activation*> BuildBus(rw::Transform* bus) {
    const auto white = Plain("Bus Roof", {0.93f, 0.93f, 0.91f, 1.0f}, 0.4f);
    const auto dark = Plain("Bus Underside", {0.08f, 0.08f, 0.09f, 1.0f}, 0.05f);
    const auto rubber = Plain("Tyre", {0.1f, 0.1f, 0.11f, 1.0f}, 0.1f);
    const auto red = Plain("Bus Red", {kRed, 1.0f}, 0.4f);

    // Body boxes, cut round the wheel arches so the tyres show.
    const float lowMid = 0.5f * (0.35f + kArchTop), lowH = kArchTop - 0.35f;
    Block("Bus Upper Body", {10.0f, 1.9f, 2.5f}, {0.0f, 2.05f, 0.0f}, white, "Metal", bus);
    struct Span { float x0, x1; };
    for (const Span& s : {Span{-kHalfLength, kRearAxle - kArch}, Span{kRearAxle + kArch, kFrontAxle - kArch},
                          Span{kFrontAxle + kArch, kHalfLength}})
        Block("Bus Lower Body", {s.x1 - s.x0, lowH, 2.5f}, {0.5f * (s.x0 + s.x1), lowMid, 0.0f}, red, "Metal", bus);
    for (float axle : {kRearAxle, kFrontAxle}) {
        Block("Bus Wheel Well", {2.0f * kArch, lowH, 1.6f}, {axle, lowMid, 0.0f}, dark, "Metal", bus);
        for (float side : {-1.0f, 1.0f})
            Shape("Tyre", rw::ProceduralMesh::Cylinder(kWheelRadius, 0.3f, 20), rubber,
                  {axle, kWheelRadius, side * 1.05f}, bus, {90.0f, 0.0f, 0.0f});
    }
    Block("Bus Bumper", {0.14f, 0.2f, 2.56f}, {kHalfLength + 0.05f, 0.35f, 0.0f}, dark, "Plastic", bus);
    Block("Bus Rear Bumper", {0.14f, 0.2f, 2.56f}, {-kHalfLength - 0.05f, 0.35f, 0.0f}, dark, "Plastic", bus);

    // Far side and rear: the same livery, clean (out of this job).
    const auto sidePaint = Painted("Bus Livery", 512, 128, SidePaint);
    {
        Sketch far;
        AddPanel(far, {kHalfLength, kPanelBottom, kHalfWidth + 0.01f}, {-1, 0, 0}, {0, 1, 0},
                 {2.0f * kHalfLength, kPanelTop - kPanelBottom}, ArchHoles(false), {1, 0}, {0, 1});
        Shape("Bus Far Side", ToMesh(std::move(far), "Bus Far Side"), Textured("Bus Livery", sidePaint, 0.45f),
              {0, 0, 0}, bus);
        Sketch rear;
        AddQuad(rear, {-kHalfLength - 0.01f, 1.5f, kHalfWidth - 0.15f}, {0, 0, -2.2f}, {0, 1.05f, 0});
        Shape("Bus Rear Window", ToMesh(std::move(rear), "Bus Rear Window"), Plain("Bus Glass", {kGlass, 1}, 0.8f),
              {0, 0, 0}, bus);
        Sketch lamps;
        for (float z : {-1.0f, 0.8f}) AddQuad(lamps, {-kHalfLength - 0.012f, 0.6f, z + 0.2f}, {0, 0, -0.2f}, {0, 0.3f, 0});
        Shape("Bus Tail Lamps", ToMesh(std::move(lamps), "Bus Tail Lamps"), Plain("Tail Lamp", {0.9f, 0.1f, 0.08f, 1}, 0.7f),
              {0, 0, 0}, bus);
        Sketch sign;
        AddQuad(sign, {kHalfLength + 0.01f, 2.62f, -0.95f}, {0, 0, 1.9f}, {0, 0.28f, 0});
        const auto blind = Painted("Destination", 128, 16, [](float u, float v) {
            const bool lit = std::fmod(u * 37.0f, 1.0f) < 0.6f && v > 0.25f && v < 0.8f && std::fmod(u * 5.0f, 1.0f) < 0.8f;
            return Rgb(lit ? glm::vec3(1.0f, 0.62f, 0.08f) : glm::vec3(0.04f));
        });
        Shape("Bus Destination", ToMesh(std::move(sign), "Bus Destination"), Textured("Destination", blind, 0.6f),
              {0, 0, 0}, bus);
        const auto mirror = Plain("Mirror", {0.1f, 0.1f, 0.1f, 1.0f}, 0.5f);
        for (float z : {-1.0f, 1.0f}) {
            Block("Mirror Arm", {0.06f, 0.06f, 0.3f}, {kHalfLength + 0.05f, 2.45f, z * 1.41f}, mirror, "", bus);
            Block("Mirror", {0.05f, 0.32f, 0.14f}, {kHalfLength + 0.05f, 2.25f, z * 1.52f}, mirror, "", bus);
        }
    }

    std::vector<Paint3D_Activation*> washables;
    // The kerb side: the whole livery band, windows and door included.
    {
        const glm::vec2 size{2.0f * kHalfLength, kPanelTop - kPanelBottom};
        Sketch s;
        AddPanel(s, {-kHalfLength, kPanelBottom, -kHalfWidth - 0.01f}, {1, 0, 0}, {0, 1, 0}, size, ArchHoles(true));
        GameObject* go = Props::Solid("Bus Side", ToMesh(std::move(s), "Bus Side"),
                                      GrimyPaint("Bus Side Paint", Painted("Bus Side Livery", 1024, 256, SidePaint),
                                                 {0.36f, 0.3f, 0.2f, 1.0f}, 0.5f, 31, size),
                                      {0, 0, 0}, 0.0f, bus);
        const glm::ivec2 mask = MaskSize(size);
        washables.push_back(MakeWashable(go, {.name = "Bus Side", .surface = "Metal", .target = 90.0f,
                                              .maskWidth = mask.x, .maskHeight = mask.y, .seed = 101}));
    }
    {
        const glm::vec2 size{2.0f * kHalfWidth, kPanelTop - kPanelBottom};
        Sketch s;
        AddPanel(s, {kHalfLength + 0.01f, kPanelBottom, -kHalfWidth}, {0, 0, 1}, {0, 1, 0}, size);
        GameObject* go = Props::Solid("Bus Front", ToMesh(std::move(s), "Bus Front"),
                                      GrimyPaint("Bus Front Paint", Painted("Bus Front Livery", 256, 256, FrontPaint),
                                                 {0.34f, 0.3f, 0.22f, 1.0f}, 0.55f, 32, size),
                                      {0, 0, 0}, 0.0f, bus);
        const glm::ivec2 mask = MaskSize(size);
        washables.push_back(MakeWashable(go, {.name = "Bus Front", .surface = "Metal", .target = 92.0f,
                                              .maskWidth = mask.x, .maskHeight = mask.y, .seed = 102}));
    }
    {
        const auto wheelPaint = Painted("Bus Wheel", 256, 128, WheelPaint);
        Sketch s;
        AddDisc(s, {kRearAxle, kWheelRadius, -kHalfWidth + 0.04f}, {1, 0, 0}, {0, 1, 0}, kWheelRadius, 28, {0.25f, 0.5f},
                {0.25f, 0.5f});
        AddDisc(s, {kFrontAxle, kWheelRadius, -kHalfWidth + 0.04f}, {1, 0, 0}, {0, 1, 0}, kWheelRadius, 28, {0.75f, 0.5f},
                {0.25f, 0.5f});
        const glm::vec2 size{4.0f * kWheelRadius, 2.0f * kWheelRadius};
        GameObject* go = Props::Solid("Bus Wheels", ToMesh(std::move(s), "Bus Wheels"),
                                      GrimyPaint("Bus Wheel Paint", wheelPaint, {0.3f, 0.24f, 0.16f, 1.0f}, 0.3f, 33, size),
                                      {0, 0, 0}, 0.0f, bus);
        const glm::ivec2 mask = MaskSize(size);
        washables.push_back(MakeWashable(go, {.name = "Bus Wheels", .surface = "Metal", .target = 95.0f,
                                              .maskWidth = mask.x, .maskHeight = mask.y, .seed = 103}));
        Sketch far;
        for (float axle : {kRearAxle, kFrontAxle})
            AddDisc(far, {axle, kWheelRadius, kHalfWidth - 0.04f}, {-1, 0, 0}, {0, 1, 0}, kWheelRadius, 28, {0.25f, 0.5f},
                    {0.25f, 0.5f});
        Shape("Bus Far Wheels", ToMesh(std::move(far), "Bus Far Wheels"), Textured("Bus Wheel", wheelPaint, 0.3f),
              {0, 0, 0}, bus);
    }
    return washables;
}

// A run of palisade fence from a to b: a concrete plinth, bars and two rails, one mesh.
void Fence(const char* name, glm::vec3 a, glm::vec3 b) {
    static const auto steel = Plain("Fence Steel", {0.22f, 0.32f, 0.26f, 1.0f}, 0.3f);
    static const auto plinth = Plain("Fence Plinth", {0.62f, 0.61f, 0.58f, 1.0f}, 0.05f);
    const glm::vec3 d = b - a;
    const float length = glm::length(d);
    const float yaw = glm::degrees(std::atan2(d.x, d.z));  // the run's local +Z along a→b
    const glm::vec3 mid = 0.5f * (a + b);
    std::vector<rw::ProceduralMesh::Part> parts;
    auto bar = rw::ProceduralMesh::Box({0.05f, 2.1f, 0.05f});
    for (float t = 0.1f; t < length; t += 0.22f)
        parts.push_back({bar, glm::translate(glm::mat4(1.0f), {0.0f, 1.3f, t - 0.5f * length})});
    auto rail = rw::ProceduralMesh::Box({0.04f, 0.06f, length});
    for (float y : {0.6f, 2.1f}) parts.push_back({rail, glm::translate(glm::mat4(1.0f), {0.04f, y, 0.0f})});
    Props::Solid(name, rw::ProceduralMesh::Combine(parts, false, name), steel, {mid.x, 0, mid.z}, yaw);
    Block("Fence Plinth", {0.25f, 0.3f, length}, {mid.x, 0.15f, mid.z}, plinth, "Concrete", nullptr, yaw);
    Barrier("Fence Line", {0.3f, 2.4f, length}, {mid.x, 1.2f, mid.z}, "Metal")->transform()->SetEulerAngles({0, yaw, 0});
}

// Town blocks beyond the fence, windows in rows.
void Backdrop() {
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
        auto m = Textured("Town Block", windows, 0.1f, {b.size.x / 3.0f, b.size.y / 3.0f});
        m->SetColor(glm::vec4(b.colour, 1.0f));
        Block("Town Block", b.size, b.at + glm::vec3(0, b.size.y * 0.5f, 0), m, "");
    }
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
    Barrier("Yard Ground", {60.0f, 0.4f, 80.0f}, {0.0f, -0.2f, 0.0f}, "Ground");
    Shape("Verge", rw::ProceduralMesh::Plane(300.0f, 300.0f, 8), Plain("Verge", {0.38f, 0.5f, 0.3f, 1.0f}, 0.03f),
          {0.0f, -0.02f, 0.0f});
    Shape("Street", rw::ProceduralMesh::Plane(300.0f, 10.0f, 8), Plain("Street", {0.25f, 0.25f, 0.27f, 1.0f}, 0.05f),
          {0.0f, -0.01f, -24.0f});

    // Markings: the wash bay round the bus, the parking bays along the shed.
    const auto paint = Plain("Road Paint", {0.92f, 0.9f, 0.82f, 1.0f}, 0.1f);
    const auto yellow = Plain("Bay Paint", {0.95f, 0.78f, 0.12f, 1.0f}, 0.1f);
    auto line = [&](glm::vec3 a, glm::vec3 b, const std::shared_ptr<rw::Material>& m) {
        const glm::vec3 mid = 0.5f * (a + b), d = b - a;
        Block("Marking", {std::abs(d.x) + 0.12f, 0.01f, std::abs(d.z) + 0.12f}, {mid.x, 0.005f, mid.z}, m, "");
    };
    line({-6.5f, 0, -2.4f}, {6.5f, 0, -2.4f}, yellow);
    line({-6.5f, 0, 2.4f}, {6.5f, 0, 2.4f}, yellow);
    line({-6.5f, 0, -2.4f}, {-6.5f, 0, 2.4f}, yellow);
    line({6.5f, 0, -2.4f}, {6.5f, 0, 2.4f}, yellow);
    Block("Wash Bay Drain", {10.0f, 0.012f, 0.3f}, {0.0f, 0.006f, -1.9f}, Plain("Drain", {0.15f, 0.15f, 0.16f, 1}, 0.3f), "");
    for (float z = 5.2f; z <= 12.0f; z += 3.4f) line({-20.0f, 0, z}, {4.0f, 0, z}, paint);
    line({-20.0f, 0, 5.2f}, {-20.0f, 0, 11.8f}, paint);
    line({4.0f, 0, 5.2f}, {4.0f, 0, 11.8f}, paint);
    line({-8.0f, 0, 5.2f}, {-8.0f, 0, 11.8f}, paint);

    // The shed: corrugated cladding, three open bays, a gable roof.
    const auto cladding = Painted("Cladding", 32, 32, [](float u, float) {
        return Rgb(glm::vec3(0.46f, 0.55f, 0.64f) * (0.85f + 0.15f * std::cos(u * 2.0f * rw::Mathf::PI)));
    });
    Block("Depot Shed", {44.0f, 9.0f, 17.0f}, {0.0f, 4.5f, 21.5f}, Textured("Cladding", cladding, 0.25f, {60.0f, 1.0f}),
          "Metal");
    Shape("Depot Roof", GableRoof(45.0f, 18.0f, 2.6f), Plain("Shed Roof", {0.36f, 0.38f, 0.42f, 1.0f}, 0.2f),
          {0.0f, 9.0f, 21.5f});
    const auto inside = Plain("Shed Inside", {0.06f, 0.06f, 0.07f, 1.0f}, 0.0f);
    const auto frame = Plain("Door Frame", {0.95f, 0.55f, 0.1f, 1.0f}, 0.3f);
    for (float x : {-13.0f, 0.0f, 13.0f}) {
        Block("Bay Opening", {7.0f, 5.6f, 0.02f}, {x, 2.8f, 12.995f}, inside, "");
        Block("Bay Frame", {0.25f, 5.8f, 0.1f}, {x - 3.6f, 2.9f, 12.95f}, frame, "");
        Block("Bay Frame", {0.25f, 5.8f, 0.1f}, {x + 3.6f, 2.9f, 12.95f}, frame, "");
        Block("Bay Frame", {7.45f, 0.25f, 0.1f}, {x, 5.8f, 12.95f}, frame, "");
    }
    Block("Depot Sign", {14.0f, 1.4f, 0.15f}, {0.0f, 7.4f, 12.92f}, Plain("Sign", {0.12f, 0.3f, 0.62f, 1.0f}, 0.3f), "");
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
    for (glm::vec3 at : {glm::vec3{-8.2f, 0, -3.4f}, glm::vec3{8.6f, 0, 3.1f}, glm::vec3{-8.4f, 0, 2.8f}}) {
        Sketch cone;
        AddLathe(cone, {0, 0, 0}, {{0.2f, 0.0f}, {0.17f, 0.05f}, {0.03f, 0.7f}, {0.0f, 0.72f}}, 12);
        Shape("Cone", ToMesh(std::move(cone), "Cone"), orange, at);
        Barrier("Cone Body", {0.35f, 0.7f, 0.35f}, at + glm::vec3(0, 0.35f, 0), "Plastic");
    }
    // A hose reel and a pump box by the wash bay: the depot washes its buses here.
    Block("Pump Box", {1.2f, 1.1f, 0.8f}, {-9.0f, 0.55f, -6.5f}, Plain("Pump", {0.85f, 0.2f, 0.15f, 1.0f}, 0.4f), "Metal");
    Shape("Hose Reel", rw::ProceduralMesh::Cylinder(0.45f, 0.3f, 16), Plain("Hose", {0.1f, 0.1f, 0.1f, 1}, 0.3f),
          {-9.0f, 1.6f, -6.5f}, nullptr, {0.0f, 0.0f, 90.0f});
}

} // namespace

Place BuildBusDepotPlace() {
    Place place;
    place.name = "BusDepot";
    place.farClip = 220.0f;
    Depot();
    Backdrop();

    GameObject* bus = GameObject::Create("Bus");
    place.washables = BuildBus(bus->transform());
    GameObject* bay = GameObject::Create("Bus Bay");
    bay->transform()->SetPosition({-14.0f, 0.0f, 6.9f});  // between the markings
    place.vehicle = bus->transform();
    place.vehicleAfter = bay->transform();
    place.moveAfterTask = 0;

    // Off the bus's front corner: the kerb side and the front both in view.
    const glm::vec3 feet{7.8f, 0.02f, -5.6f};
    const glm::vec3 look = glm::vec3(1.2f, 0.0f, -0.6f) - feet;
    place.tasks.push_back({.wash = {0, 1, 2},
                           .start = {feet, glm::degrees(std::atan2(look.x, look.z)), 10.0f},
                           .gun = InventoryType::MediumAngle_Gun2});
    return place;
}

} // namespace content
