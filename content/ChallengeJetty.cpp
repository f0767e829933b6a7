// Challenge 3: a wooden jetty off a harbour quay with a motor launch moored alongside.
// The player washes the jetty's planking, the launch's topsides facing the jetty (down
// to its antifouling, which the narrow gap lets them see from the edge) and the two
// mooring posts.
#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "content/ChallengePlaces.h"
#include "content/Bobbing.h"
#include "content/ChallengeProps.h"
#include "content/RipplingWater.h"
#include "content/modelling/Surface.h"
#include "content/ProceduralTextures.h"
#include "content/Props.h"
#include "engine/Mathf.h"
#include "engine/ProceduralMesh.h"

namespace content {

namespace {

using namespace ChallengeProps;
using rw::GameObject;

// Water at y = 0; the quay (x < 0) and the jetty (out along +X) stand kDeck above it.
// The launch lies on the jetty's +Z side, its topsides facing the sun.
constexpr float kDeck = 0.6f;
constexpr float kGangwayEnd = 4.0f, kJettyEnd = 16.0f, kHalfWidth = 1.5f;
constexpr float kBoatStern = 5.5f, kBoatLength = 8.0f, kHalfBeam = 1.3f, kBoatCentreZ = 3.05f;
constexpr float kKeel = -0.3f, kGunwale = 1.4f, kBootTop = 0.2f, kBandBottom = kBootTop;
constexpr float kPostZ = 0.95f;
const float kPostX[2] = {6.4f, 11.8f};

// The hull's surface: u along the length (0 stern, 1 stem), at height y.
float HalfBeam(float u, float y) {
    float plan = u < 0.7f ? 0.92f + 0.08f * std::min(u / 0.2f, 1.0f)
                          : std::sqrt(std::max(0.0f, 1.0f - ((u - 0.7f) / 0.3f) * ((u - 0.7f) / 0.3f)));
    const float flare = 0.88f + 0.12f * (y - kKeel) / (kGunwale - kKeel);
    return kHalfBeam * plan * flare;
}
glm::vec3 HullPoint(float u, float y, float side) {
    const float rake = kBoatLength * (0.94f + 0.06f * (y - kKeel) / (kGunwale - kKeel));
    return {kBoatStern + u * rake, y, kBoatCentreZ + side * HalfBeam(u, y)};
}
// Rows of hull points from y0 up to y1 on one side (-1: the jetty side); each row runs
// the way a viewer on that side sees as right.
std::vector<std::vector<glm::vec3>> HullRows(float side, float y0, float y1, int rows, int cols) {
    std::vector<std::vector<glm::vec3>> grid;
    for (int j = 0; j <= rows; ++j) {
        const float y = y0 + (y1 - y0) * static_cast<float>(j) / static_cast<float>(rows);
        std::vector<glm::vec3> row;
        for (int i = 0; i <= cols; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(cols);
            row.push_back(HullPoint(side < 0 ? t : 1.0f - t, y, side));
        }
        grid.push_back(std::move(row));
    }
    return grid;
}

rw::Color32 HullPaint(float, float v) {
    const float y = kBandBottom + v * (kGunwale - kBandBottom);
    if (y > 1.2f && y < 1.28f) return Rgb({0.08f, 0.2f, 0.42f});  // the sheer stripe
    if (y > 1.34f) return Rgb({0.55f, 0.4f, 0.26f});               // the rubbing strake
    return Rgb({0.95f, 0.95f, 0.93f});
}

// Planks 0.2 m wide; u runs along the jetty (one plank every 0.215 m), v across it.
rw::Color32 PlankPaint(float u, float v) {
    const float x = u * (kJettyEnd - kGangwayEnd);
    const int plank = static_cast<int>(x / 0.215f);
    const float tone = 0.85f + 0.15f * std::fmod(static_cast<float>(plank) * 0.618f, 1.0f);
    const float grain = ProceduralTextures::TilingNoise(x * 6.0f, v * 3.0f, 64, 5, 2);
    return Rgb(glm::vec3(0.62f, 0.48f, 0.33f) * tone * (0.88f + 0.2f * grain));
}

// A guard rail from a to b (along X or Z): posts, a top and a middle rail, one mesh,
// and the collider that keeps the player on the jetty.
void Rail(glm::vec3 a, glm::vec3 b, const std::shared_ptr<rw::Material>& wood) {
    const glm::vec3 d = b - a;
    const float length = glm::length(d);
    const float yaw = glm::degrees(std::atan2(d.x, d.z));
    const glm::vec3 mid = 0.5f * (a + b);
    std::vector<rw::ProceduralMesh::Part> parts;
    auto post = rw::ProceduralMesh::Box({0.1f, 1.0f, 0.1f});
    const int posts = std::max(1, static_cast<int>(std::round(length / 2.0f)));
    for (int i = 0; i <= posts; ++i)
        parts.push_back({post, glm::translate(glm::mat4(1.0f), {0.0f, 0.5f, -0.5f * length + length * i / posts})});
    auto rail = rw::ProceduralMesh::Box({0.08f, 0.08f, length});
    for (float y : {0.55f, 0.96f}) parts.push_back({rail, glm::translate(glm::mat4(1.0f), {0.0f, y, 0.0f})});
    Props::Solid("Jetty Rail", rw::ProceduralMesh::Combine(parts, false, "Jetty Rail"), wood, {mid.x, mid.y, mid.z}, yaw);
    Barrier("Rail Line", {0.12f, 1.4f, length}, mid + glm::vec3(0, 0.7f, 0), "Wood")->transform()->SetEulerAngles({0, yaw, 0});
}

// The launch: both topsides, the boot-top below, the transom, the deck and wheelhouse.
Paint3D_Activation* BuildBoat(rw::Transform* boat) {
    const auto white = Plain("Hull White", {0.95f, 0.95f, 0.93f, 1.0f}, 0.5f);
    const auto antifoul = Plain("Antifouling", {0.55f, 0.14f, 0.12f, 1.0f}, 0.2f);
    const auto teak = Plain("Boat Deck", {0.66f, 0.52f, 0.36f, 1.0f}, 0.2f);
    const auto navy = Plain("Boat Navy", {0.08f, 0.2f, 0.42f, 1.0f}, 0.4f);
    const auto hullTexture = Painted("Hull Paint", 8, 64, HullPaint);
    {
        Sketch far;
        AddGrid(far, HullRows(1.0f, kBandBottom, kGunwale, 4, 40));
        Shape("Boat Far Side", ToMesh(std::move(far), "Boat Far Side"), Textured("Hull Paint", hullTexture, 0.5f), {0, 0, 0}, boat);
        Sketch foul;
        AddGrid(foul, HullRows(1.0f, kKeel, kBootTop, 2, 40));
        AddGrid(foul, HullRows(-1.0f, kKeel, kBootTop, 2, 40));
        Shape("Boat Boot Top", ToMesh(std::move(foul), "Boat Boot Top"), antifoul, {0, 0, 0}, boat);
        // The transom, far side to near (right as seen from astern), and the deck.
        std::vector<std::vector<glm::vec3>> transom;
        for (float y : {kKeel, kBootTop, kGunwale}) transom.push_back({HullPoint(0, y, 1.0f), HullPoint(0, y, -1.0f)});
        Sketch t;
        AddGrid(t, transom);
        Shape("Boat Transom", ToMesh(std::move(t), "Boat Transom"), white, {0, 0, 0}, boat);
        std::vector<std::vector<glm::vec3>> deck(3);
        for (int i = 0; i <= 40; ++i) {
            const float u = static_cast<float>(i) / 40.0f;
            deck[0].push_back(HullPoint(u, kGunwale, -1.0f));
            deck[1].push_back({HullPoint(u, kGunwale, -1.0f).x, kGunwale, kBoatCentreZ});
            deck[2].push_back(HullPoint(u, kGunwale, 1.0f));
        }
        Sketch d;
        AddGrid(d, deck);
        Shape("Boat Deck", ToMesh(std::move(d), "Boat Deck"), teak, {0, 0, 0}, boat);
    }
    // Wheelhouse with its windows, a mast, a rail round the far side.
    const float whX = kBoatStern + 2.6f;
    Block("Wheelhouse", {2.6f, 1.5f, 1.8f}, {whX, kGunwale + 0.75f, kBoatCentreZ + 0.1f}, white, "", boat);
    Block("Wheelhouse Roof", {2.9f, 0.1f, 2.1f}, {whX, kGunwale + 1.55f, kBoatCentreZ + 0.1f}, navy, "", boat);
    const auto glass = Plain("Boat Glass", {0.14f, 0.2f, 0.28f, 1.0f}, 0.85f);
    Block("Wheelhouse Window", {2.2f, 0.55f, 0.02f}, {whX, kGunwale + 1.05f, kBoatCentreZ - 0.81f}, glass, "", boat);
    Block("Wheelhouse Window", {0.02f, 0.55f, 1.4f}, {whX + 1.31f, kGunwale + 1.05f, kBoatCentreZ + 0.1f}, glass, "", boat);
    Block("Mast", {0.08f, 1.6f, 0.08f}, {whX - 0.6f, kGunwale + 2.4f, kBoatCentreZ + 0.1f}, white, "", boat);
    Block("Boat Far Rail", {kBoatLength * 0.7f, 0.05f, 0.05f}, {kBoatStern + kBoatLength * 0.35f, kGunwale + 0.6f, kBoatCentreZ + 1.2f},
          Plain("Steel", {0.75f, 0.76f, 0.78f, 1}, 0.7f), "", boat);
    for (float x = kBoatStern + 0.3f; x < kBoatStern + kBoatLength * 0.7f; x += 1.4f)
        Block("Stanchion", {0.04f, 0.6f, 0.04f}, {x, kGunwale + 0.3f, kBoatCentreZ + 1.2f},
              Plain("Steel", {0.75f, 0.76f, 0.78f, 1}, 0.7f), "", boat);
    // Its volume, inside the hull's skin (deep enough that the swell never brings the
    // skin inside it): nobody climbs aboard, the water still meets the hull.
    Barrier("Boat Body", {kBoatLength * 0.72f, 3.0f, 2.0f * kHalfBeam - 0.5f},
            {kBoatStern + kBoatLength * 0.4f, 1.2f, kBoatCentreZ}, "Plastic");
    // The wheelhouse's volume, still while its skin rides the swell with the boat.
    Barrier("Wheelhouse Body", {2.6f, 1.5f, 1.8f}, {whX, kGunwale + 0.75f, kBoatCentreZ + 0.1f}, "Plastic");
    const auto rope = Plain("Rope", {0.86f, 0.8f, 0.62f, 1.0f}, 0.1f);
    for (float x : kPostX) {
        // A line from the post's head to a cleat on the gunwale.
        const glm::vec3 from{x, kDeck + 0.48f, kPostZ}, to{x + 0.3f, kGunwale + 0.05f, HullPoint((x + 0.3f - kBoatStern) / kBoatLength, kGunwale, -1.0f).z + 0.1f};
        const glm::vec3 d = to - from;
        GameObject* line = Block("Mooring Line", {0.035f, 0.035f, glm::length(d)}, 0.5f * (from + to), rope, "", boat);
        line->transform()->SetRotation(rw::Quat::LookRotation(glm::normalize(d)));
        Block("Cleat", {0.25f, 0.06f, 0.08f}, to + glm::vec3(0, 0.0f, 0.0f), Plain("Steel", {0.75f, 0.76f, 0.78f, 1}, 0.7f), "", boat);
    }

    Sketch band;
    AddGrid(band, HullRows(-1.0f, kBandBottom, kGunwale, 6, 48));
    const glm::vec2 size{kBoatLength, kGunwale - kBandBottom};
    GameObject* go = Props::Solid("Boat Hull", ToMesh(std::move(band), "Boat Hull"),
                                  GrimyPaint("Hull Topsides", hullTexture, {0.22f, 0.3f, 0.16f, 1.0f}, 0.5f, 51, size), {0, 0, 0}, 0.0f, boat);
    TintDirt(go, Dirt::Algae);
    const glm::ivec2 mask = MaskSize(size);
    return MakeWashable(go, {.name = "Boat Hull", .surface = "Plastic", .target = 90.0f, .maskWidth = mask.x,
                             .maskHeight = mask.y, .seed = 302});
}

void Shore() {
    const auto stone = Plain("Quay Stone", {0.58f, 0.56f, 0.52f, 1.0f}, 0.05f);
    const auto flags = Painted("Flagstones", 64, 64, [](float u, float v) {
        if (std::fmod(u * 4.0f, 1.0f) < 0.04f || std::fmod(v * 4.0f, 1.0f) < 0.04f) return Rgb(glm::vec3(0.42f));
        return Rgb(glm::vec3(0.62f, 0.6f, 0.56f) * (0.92f + 0.1f * ProceduralTextures::TilingNoise(u * 4, v * 4, 4, 9, 1)));
    });
    Shape("Quay Top", rw::ProceduralMesh::Plane(60.0f, 80.0f, 8), Textured("Quay Flags", flags, 0.05f, {15.0f, 20.0f}),
          {-30.0f, kDeck, 0.0f});
    Barrier("Quay Ground", {60.0f, 0.4f, 80.0f}, {-30.0f, kDeck - 0.2f, 0.0f}, "Concrete");
    Block("Quay Wall", {0.8f, 2.6f, 80.0f}, {-0.4f, kDeck - 1.3f, 0.0f}, stone, "Concrete");
    Block("Quay Coping", {0.5f, 0.12f, 80.0f}, {-0.25f, kDeck + 0.06f, 0.0f}, Plain("Coping", {0.7f, 0.68f, 0.64f, 1}, 0.05f), "");
    const auto chain = Plain("Quay Rail", {0.2f, 0.22f, 0.24f, 1.0f}, 0.4f);
    for (float side : {-1.0f, 1.0f}) {
        const float z0 = side * (kHalfWidth + 0.2f), z1 = side * 40.0f;
        Block("Quay Rail", {0.06f, 0.06f, std::abs(z1 - z0)}, {-0.4f, kDeck + 0.9f, 0.5f * (z0 + z1)}, chain, "");
        Barrier("Quay Edge", {0.3f, 1.4f, std::abs(z1 - z0)}, {-0.4f, kDeck + 0.7f, 0.5f * (z0 + z1)}, "Metal");
        for (float z = z0; std::abs(z) <= 40.0f; z += side * 2.5f)
            Block("Quay Post", {0.1f, 0.95f, 0.1f}, {-0.4f, kDeck + 0.47f, z}, chain, "");
    }
    // The back of the quay: boathouse, harbour office, crates, lamps, trees, a hill.
    const auto boards = Painted("Weatherboard", 16, 32, [](float, float v) {
        return Rgb(glm::vec3(0.55f, 0.2f, 0.16f) * (std::fmod(v * 8.0f, 1.0f) < 0.12f ? 0.7f : 1.0f));
    });
    Block("Boathouse", {8.0f, 4.5f, 7.0f}, {-10.0f, kDeck + 2.25f, 7.0f}, Textured("Weatherboard", boards, 0.08f, {4.0f, 3.0f}), "Wood");
    Shape("Boathouse Roof", GableRoof(8.6f, 7.8f, 2.4f), Plain("Roof Tar", {0.2f, 0.21f, 0.23f, 1.0f}, 0.15f),
          {-10.0f, kDeck + 4.5f, 7.0f}, nullptr, {0, 90.0f, 0});
    Block("Boathouse Doors", {0.05f, 3.2f, 4.0f}, {-5.98f, kDeck + 1.6f, 7.0f}, Plain("Boathouse Doors", {0.9f, 0.88f, 0.82f, 1}, 0.1f), "");
    Block("Harbour Office", {6.0f, 3.2f, 5.0f}, {-9.0f, kDeck + 1.6f, -7.5f}, Plain("Office Render", {0.9f, 0.88f, 0.8f, 1}, 0.05f), "Concrete");
    Shape("Office Roof", GableRoof(6.6f, 5.8f, 1.6f), Plain("Office Roof", {0.3f, 0.4f, 0.48f, 1}, 0.15f),
          {-9.0f, kDeck + 3.2f, -7.5f});
    Block("Office Window", {0.05f, 1.1f, 2.6f}, {-5.98f, kDeck + 1.7f, -7.5f}, Plain("Office Glass", {0.16f, 0.22f, 0.3f, 1}, 0.8f), "");
    const auto crate = Plain("Crate", {0.5f, 0.36f, 0.22f, 1.0f}, 0.1f);
    Block("Crate", {1.0f, 0.6f, 0.8f}, {-3.0f, kDeck + 0.3f, -4.0f}, crate, "Wood");
    Block("Crate", {1.0f, 0.6f, 0.8f}, {-3.1f, kDeck + 0.9f, -4.05f}, crate, "Wood");
    Block("Crate", {1.0f, 0.6f, 0.8f}, {-4.2f, kDeck + 0.3f, -3.8f}, crate, "Wood");
    Shape("Lifebuoy", rw::ProceduralMesh::Cylinder(0.35f, 0.1f, 16), Plain("Lifebuoy", {0.95f, 0.4f, 0.1f, 1}, 0.3f),
          {-1.2f, kDeck + 1.2f, 3.0f}, nullptr, {0, 0, 90.0f});
    Block("Lifebuoy Stand", {0.1f, 1.4f, 0.1f}, {-1.3f, kDeck + 0.7f, 3.0f}, chain, "Metal");
    for (float z : {-12.0f, 12.0f}) {
        Block("Lamp Post", {0.14f, 4.5f, 0.14f}, {-1.5f, kDeck + 2.25f, z}, chain, "Metal");
        Block("Lamp", {0.5f, 0.25f, 0.3f}, {-1.3f, kDeck + 4.5f, z}, chain, "");
    }
    // Keep the walk on the quay near the jetty.
    Barrier("Quay Back", {0.5f, 3.0f, 80.0f}, {-20.0f, kDeck + 1.5f, 0.0f}, "Wood");
    Block("Harbour Wall", {0.5f, 1.2f, 80.0f}, {-20.0f, kDeck + 0.6f, 0.0f}, stone, "");
    for (float z = -30.0f; z <= 30.0f; z += 7.5f) Tree({-23.0f, kDeck, z}, 7.0f, {0.25f, 0.42f, 0.2f, 1});
    for (float side : {-1.0f, 1.0f}) Barrier("Quay End", {20.0f, 3.0f, 0.5f}, {-10.0f, kDeck + 1.5f, side * 20.0f}, "Wood");
    Block("Quay Fence", {20.0f, 1.1f, 0.1f}, {-10.0f, kDeck + 0.55f, -20.0f}, Plain("Quay Fence", {0.35f, 0.28f, 0.2f, 1}, 0.05f), "");
    Block("Quay Fence", {20.0f, 1.1f, 0.1f}, {-10.0f, kDeck + 0.55f, 20.0f}, Plain("Quay Fence", {0.35f, 0.28f, 0.2f, 1}, 0.05f), "");
}

// Water to the horizon and far shores all round the bay.
void Bay() {
    // The bay, and near the jetty a swell on it; both drift on the tide.
    static const auto ripples = modelling::TilingTexture(
        "Harbour Water", {.finish = modelling::Finish::Water, .base = {38, 92, 112, 255}, .alt = {90, 150, 168, 255}}, 10.0f,
        256);
    auto waterMaterial = [&](const char* name) {
        auto m = Textured(name, ripples, 0.8f, {60.0f, 60.0f});
        m->SetFloat("_Reflectivity", 0.55f);
        m->SetFloat("_Specular", 1.0f);
        return m;
    };
    GameObject* bay = Shape("Water", rw::ProceduralMesh::Plane(600.0f, 600.0f, 12), waterMaterial("Water"),
                            {120.0f, -0.05f, 0.0f});
    bay->AddComponent<RipplingWater>();
    auto near = waterMaterial("Near Water");
    near->SetMainTextureScale({1.0f, 1.0f});
    GameObject* swell = Shape("Near Water", RipplingWater::MakeGrid(44.0f, 36.0f, 28), near, {20.0f, 0.0f, 2.0f});
    auto* waves = swell->AddComponent<RipplingWater>();
    waves->swell = 0.04f;
    Barrier("Water Bed", {600.0f, 0.4f, 600.0f}, {120.0f, -0.5f, 0.0f}, "Ground");
    struct Hill { glm::vec3 at, scale, colour; };
    const Hill hills[] = {
        {{-70, -6, 0}, {40, 24, 120}, {0.3f, 0.46f, 0.28f}},   {{170, -8, -40}, {70, 20, 60}, {0.42f, 0.54f, 0.5f}},
        {{190, -8, 60}, {80, 26, 70}, {0.46f, 0.56f, 0.56f}},  {{60, -8, -170}, {120, 22, 40}, {0.44f, 0.55f, 0.52f}},
        {{60, -8, 170}, {120, 18, 40}, {0.45f, 0.56f, 0.54f}},
    };
    for (const Hill& h : hills)
        Shape("Far Shore", rw::ProceduralMesh::Sphere(1.0f, 20, 10), Plain("Far Shore", {h.colour, 1.0f}, 0.02f), h.at,
              nullptr, {0, 0, 0}, h.scale);
    // Buoys and a dinghy out on its mooring.
    for (glm::vec3 at : {glm::vec3{28, 0, -10}, glm::vec3{40, 0, 14}, glm::vec3{22, 0, 24}})
        Shape("Buoy", rw::ProceduralMesh::Sphere(0.45f, 12, 8), Plain("Buoy", {0.92f, 0.2f, 0.12f, 1}, 0.4f), at);
    Block("Dinghy", {3.0f, 0.6f, 1.3f}, {34.0f, 0.15f, 4.0f}, Plain("Dinghy", {0.2f, 0.5f, 0.6f, 1}, 0.4f), "", nullptr, 25.0f);
}

} // namespace

Place BuildJettyPlace() {
    Place place;
    place.name = "Jetty";
    place.farClip = 320.0f;
    place.sky = {0.62f, 0.78f, 0.92f, 1.0f};
    Surroundings(look::Daylight::SunnyMorning, {.centre = {20, 0, 0}, .radius = 230.0f, .kind = look::Skyline::Harbour, .seed = 5});
    Shore();
    Bay();

    // The gangway: concrete from the quay to the timber.
    Block("Gangway", {kGangwayEnd, 2.6f, 2.0f * kHalfWidth}, {kGangwayEnd * 0.5f, kDeck - 1.3f, 0.0f},
          Plain("Gangway", {0.64f, 0.63f, 0.6f, 1.0f}, 0.05f), "Concrete");
    // Under the planks: a dark bed (what the gaps show, what the feet stand on), joists, piles.
    const auto timber = Plain("Old Timber", {0.34f, 0.26f, 0.2f, 1.0f}, 0.05f);
    const float timberLength = kJettyEnd - kGangwayEnd, timberMid = 0.5f * (kGangwayEnd + kJettyEnd);
    Block("Deck Bed", {timberLength, 0.08f, 2.0f * kHalfWidth}, {timberMid, kDeck - 0.05f, 0.0f},
          Plain("Deck Bed", {0.12f, 0.09f, 0.07f, 1.0f}, 0.0f), "Wood");
    for (float z : {-1.35f, 0.0f, 1.35f}) Block("Joist", {timberLength, 0.16f, 0.12f}, {timberMid, kDeck - 0.17f, z}, timber, "");
    for (float x = kGangwayEnd + 0.3f; x < kJettyEnd; x += 2.35f)
        for (float z : {-1.4f, 1.4f})
            Shape("Pile", rw::ProceduralMesh::Cylinder(0.13f, 2.3f, 10), timber, {x, kDeck - 1.25f, z});
    const auto railWood = Plain("Rail Wood", {0.5f, 0.38f, 0.26f, 1.0f}, 0.1f);
    // The rails stand just outside the planking, off its edge joists.
    const float railZ = kHalfWidth + 0.06f;
    Rail({kGangwayEnd, kDeck, -railZ}, {kJettyEnd + 0.06f, kDeck, -railZ}, railWood);
    Rail({kJettyEnd + 0.06f, kDeck, -railZ}, {kJettyEnd + 0.06f, kDeck, railZ}, railWood);
    Rail({0.0f, kDeck, railZ}, {kBoatStern - 0.2f, kDeck, railZ}, railWood);
    Rail({12.6f, kDeck, railZ}, {kJettyEnd + 0.06f, kDeck, railZ}, railWood);
    Rail({0.0f, kDeck, -railZ}, {kGangwayEnd, kDeck, -railZ}, railWood);

    // ---- the washables ---------------------------------------------------------------
    {
        Sketch s;
        for (float x = kGangwayEnd + 0.0075f; x + 0.2f <= kJettyEnd + 1e-3f; x += 0.215f)
            AddQuad(s, {x, kDeck, -kHalfWidth}, {0.2f, 0, 0}, {0, 0, 2.0f * kHalfWidth},
                    {(x - kGangwayEnd) / timberLength, 0.0f}, {(x + 0.2f - kGangwayEnd) / timberLength, 1.0f});
        const glm::vec2 size{timberLength, 2.0f * kHalfWidth};
        GameObject* go = Props::Solid("Jetty Deck", ToMesh(std::move(s), "Jetty Deck"),
                                      GrimyPaint("Planking", Painted("Planks", 1024, 64, PlankPaint), {0.2f, 0.24f, 0.14f, 1.0f},
                                                 0.08f, 61, size),
                                      {0, 0, 0});
        TintDirt(go, Dirt::Weathering);
    const glm::ivec2 mask = MaskSize(size);
        place.washables.push_back(MakeWashable(go, {.name = "Jetty Deck", .surface = "Wood", .target = 90.0f,
                                                    .maskWidth = mask.x, .maskHeight = mask.y, .seed = 301}));
    }
    // The launch rides the swell round its middle; the water moves past it.
    GameObject* boat = GameObject::Create("Boat");
    boat->transform()->SetPosition({kBoatStern + 0.5f * kBoatLength, 0.0f, kBoatCentreZ});
    place.washables.push_back(BuildBoat(boat->transform()));
    boat->AddComponent<Bobbing>();
    {
        const std::vector<glm::vec2> profile{{0.17f, 0.0f},  {0.17f, 0.05f}, {0.12f, 0.1f}, {0.11f, 0.36f},
                                             {0.19f, 0.42f}, {0.19f, 0.5f},  {0.1f, 0.54f}, {0.0f, 0.55f}};
        Sketch s;
        AddLathe(s, {kPostX[0], kDeck, kPostZ}, profile, 20, {0.0f, 0.0f}, {0.49f, 1.0f});
        AddLathe(s, {kPostX[1], kDeck, kPostZ}, profile, 20, {0.51f, 0.0f}, {1.0f, 1.0f});
        const glm::vec2 size{2.0f * 2.0f * rw::Mathf::PI * 0.19f, 0.8f};
        GameObject* go = Props::Solid("Mooring Posts", ToMesh(std::move(s), "Mooring Posts"),
                                      GrimyPaint("Post Iron", nullptr, {0.3f, 0.22f, 0.14f, 1.0f}, 0.35f, 63, size,
                                                 {0.16f, 0.17f, 0.19f, 1.0f}),
                                      {0, 0, 0});
        TintDirt(go, Dirt::Rust);
    const glm::ivec2 mask = MaskSize(size);
        place.washables.push_back(MakeWashable(go, {.name = "Mooring Posts", .surface = "Metal", .target = 95.0f,
                                                    .maskWidth = mask.x, .maskHeight = mask.y, .seed = 303}));
    }

    // On the gangway, short of the timber: planks ahead, the launch alongside on the right.
    const glm::vec3 feet{kGangwayEnd - 0.8f, kDeck + 0.02f, -0.8f};
    const glm::vec3 look = glm::vec3(10.0f, 0.0f, 1.8f) - feet;
    place.tasks.push_back({.wash = {0, 1, 2},
                           .start = {feet, glm::degrees(std::atan2(look.x, look.z)), 14.0f},
                           .gun = InventoryType::SmallAngle_Gun3});
    return place;
}

} // namespace content
