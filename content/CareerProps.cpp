// The career places' pieces: kit models made into washables and scenery, the dirt
// by kind, the houses, the van and the garden and street things.
#include "content/CareerProps.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "content/ProceduralTextures.h"
#include "content/Props.h"
#include "content/WasherGuns.h"
#include "engine/BoxCollider.h"
#include "engine/Mathf.h"
#include "engine/MeshCollider.h"
#include "engine/MeshRenderer.h"
#include "engine/ProceduralMesh.h"
#include "engine/Transform.h"

namespace content::CareerProps {

using modelling::ArrayOf;
using modelling::BuildOptions;

namespace {

// Runs after the material is made, so the gloss given to Props::Grimy or Props::Coloured is
// replaced here, together with the specular and reflectivity that go with it. The same three
// values hold for the whole material; differences between glass and paint come from the colour
// texture's alpha.
void ApplyShine(rw::Material& m, Shine shine) {
    m.SetFloat("_Glossiness", shine.gloss);
    m.SetFloat("_Specular", shine.specular);
    m.SetFloat("_Reflectivity", shine.reflectivity);
}

} // namespace

// At 128 texels per metre a 1024 square atlas holds at most 8 x 8 m of surface, less what packing
// wastes. A model that needs more gets a lower density, so keep unreachable faces out of washable
// models.
Built BuildWashable(const Model& model) {
    return model.Build({.texelsPerMetre = kWashDensity, .maxSize = 1024});
}

// The density is a request and maxSize the cap. Small props pass 256 with a lower density, since
// their colour texture carries no dirt mask.
Built BuildScenery(const Model& model, float texelsPerMetre, int maxSize) {
    return model.Build({.texelsPerMetre = texelsPerMetre, .maxSize = maxSize, .occlusionRays = 8});
}

// Starts from a white Grimy material, so the painted albedo shows unchanged, then lays the dirt
// over it in two parts: DirtColour is the tint and DirtTexture the pattern that multiplies it. The
// pattern texture is shared by every washable of the same kind, while the material belongs to this
// object alone.
rw::GameObject* WashableModel(const char* name, const Built& built, Dirt dirt, Shine shine, uint32_t seed,
                              glm::vec3 position, float yaw) {
    auto material = Props::Grimy(std::string(name) + " Paint", {1, 1, 1, 1}, DirtColour(dirt), shine.gloss, seed, 1.0f);
    ApplyShine(*material, shine);
    if (built.albedo) material->SetMainTexture(built.albedo);
    material->SetTexture("_DecalTex", DirtTexture(dirt));
    // The dirt pattern tiles in metres (uv2) where the mesh has them, else over the atlas.
    const bool metres = built.mesh && !built.mesh->uv2().empty();
    // With uv2 in metres, a scale of 0.7 repeats the pattern every 1 / 0.7 = 1.43 m, whatever the
    // size of the object. Without uv2 the scale worked out for the built atlas is used instead.
    material->SetTextureScale("_DecalTex", metres ? glm::vec2(0.7f) : built.decalScale);
    material->SetColor("_EmissionColor", {0.0f, 0.0f, 0.0f, 1.0f});  // the shine glows up from black
    return Props::Solid(name, built.mesh, material, position, yaw);
}

// Position and yaw are set again after Props::Solid when there is a parent, which makes them local
// to it whatever Solid did with them. A null surface skips the collider; callers that pass null
// either add a simple box through BoxCollide or leave the piece without one, as the van's fittings
// do.
rw::GameObject* SceneryModel(const char* name, const Built& built, Shine shine, glm::vec3 position, float yaw,
                             const char* surface, rw::Transform* parent) {
    auto material = Props::Coloured(std::string(name), {1, 1, 1, 1}, shine.gloss);
    ApplyShine(*material, shine);
    if (built.albedo) material->SetMainTexture(built.albedo);
    rw::GameObject* go = Props::Solid(name, built.mesh, material, position, yaw, parent);
    if (parent) {
        go->transform()->SetLocalPosition(position);
        go->transform()->SetLocalEulerAngles({0.0f, yaw, 0.0f});
    }
    if (surface) {
        auto* collider = go->AddComponent<rw::MeshCollider>();
        collider->SetSharedMesh(built.mesh);
        collider->SetStatic(true);
        collider->sharedMaterial = WasherSurface(surface);
    }
    return go;
}

// Builds a new material and plane on each call but takes the pattern texture from a cache that
// lasts as long as the program. The repeat count sits on the material, so planes of different
// sizes can share one texture.
rw::GameObject* GroundPlane(const char* name, glm::vec2 size, const Surface& surface, float tileMetres,
                            glm::vec3 position, const char* collider) {
    // One tile of the pattern repeated over the plane: the ground stays sharp
    // underfoot at a small texture's cost, painted once per session (the next task
    // of a place reloads its scene).
    static std::map<std::string, std::shared_ptr<rw::Texture2D>> tiles;
    char key[160];
    // The key has to hold whatever changes the painted tile, or two different grounds would get
    // the same texture. If callers start to vary another Surface field, add it here. The plane's
    // size is left out on purpose, because it only affects the repeat count.
    std::snprintf(key, sizeof key, "%s|%d|%02x%02x%02x|%02x%02x%02x|%g|%u|%g", name, static_cast<int>(surface.finish),
                  surface.base.r, surface.base.g, surface.base.b, surface.alt.r, surface.alt.g, surface.alt.b,
                  static_cast<double>(surface.cell), surface.seed, static_cast<double>(tileMetres));
    // Looking up a new key inserts an empty pointer, and the reference lets the next line fill
    // that same slot.
    std::shared_ptr<rw::Texture2D>& texture = tiles[key];
    if (!texture) texture = modelling::TilingTexture(std::string(name) + " Tile", surface, tileMetres, 256);
    auto material = Props::Coloured(std::string(name), {1, 1, 1, 1}, 0.08f);
    ApplyShine(*material, kStoneShine);
    material->SetMainTexture(texture);
    // This is the number of repeats along each side: a 20 x 10 m plane with 2 m tiles gets 10 x 5.
    // A size that isn't a whole multiple of tileMetres cuts the last tile at the edge.
    material->SetMainTextureScale(size / tileMetres);
    rw::GameObject* go = Props::Solid(name, rw::ProceduralMesh::Plane(size.x, size.y, 4), material, position);
    // Centred 0.1 m down and 0.2 m deep, the box spans -0.2 to 0, so its top is flush with the
    // visible plane.
    BoxCollide(go, {0.0f, -0.1f, 0.0f}, {size.x, 0.2f, size.y}, collider);
    return go;
}

// Centre and size are in the object's own space, so a box added to a turned house follows its yaw.
// The calls for standing props use half the box's height as the centre's y, which puts the bottom
// on the ground.
void BoxCollide(rw::GameObject* go, glm::vec3 center, glm::vec3 size, const char* surface) {
    auto* box = go->AddComponent<rw::BoxCollider>();
    box->SetSize(size);
    box->SetCenter(center);
    box->SetStatic(true);
    box->sharedMaterial = WasherSurface(surface);
}

// The model is built round its own origin and then placed at `center`, so the collider needs no
// offset. The underside is left out of the mesh, so a block raised above eye level would show no
// bottom face.
rw::GameObject* Block(const char* name, glm::vec3 center, glm::vec3 size, float radius, const Surface& surface,
                      const char* collider) {
    Model m(name);
    m.RoundedBox(Pose::At({}), size, radius, surface, radius > 0.0f ? 2 : 1, "+x-x+y+z-z");
    // The second term works out to 400 / longest side. Blocks up to about 8.3 m keep the full 48
    // texels per metre; a 20 m wall drops to 20, so its long side takes 400 texels and leaves
    // atlas room for the other faces. The 1.0 in the max keeps a tiny or zero size from dividing
    // by almost nothing.
    const float density = std::min(kSceneryDensity, 1000.0f / std::max({size.x, size.y, size.z, 1.0f}) / 2.5f);
    rw::GameObject* go = SceneryModel(name, BuildScenery(m, density), kStoneShine, center, 0.0f, nullptr);
    BoxCollide(go, {}, size, collider);
    return go;
}

// ---- houses ---------------------------------------------------------------------------

rw::GameObject* HouseFront(const char* name, glm::vec3 front, float yaw, glm::vec3 size, rw::Color32 brick,
                           HouseFloor floor) {
    // Local space has the origin at the middle of the front wall's foot, the front at z = 0 and
    // the house running back to z = depth. Details on the front therefore sit at small negative z.
    Model m(name);
    const float width = size.x, depth = size.z, height = size.y;
    const Surface wall{.finish = Finish::Brick, .base = brick, .alt = kMortarColour, .cell = 0.3f, .seed = 3};
    const Surface glass{.finish = Finish::Glass, .base = {60, 78, 96, 255}};
    const Surface frame{.finish = Finish::Plastic, .base = {238, 238, 234, 255}};
    const Surface stone{.finish = Finish::Concrete, .base = {214, 208, 196, 255}};
    const Surface tiles{.finish = Finish::Tile, .base = {120, 70, 58, 255}, .alt = {84, 48, 40, 255}, .cell = 0.26f};
    const Surface gutter{.finish = Finish::Plastic, .base = {44, 44, 46, 255}};
    const glm::vec3 toFront{0, 0, -1};
    m.RoundedBox(Pose::At({0, height * 0.5f, depth * 0.5f}), {width, height, depth}, 0.0f, wall, 1, "+x-x-z+z");
    // A pitched roof, ridge along X, over the walls with eaves all round.
    const float rise = std::min(2.4f, depth * 0.32f);
    // The triangle is drawn across the depth and the 90 degree yaw turns its extrusion along X. It
    // overhangs the walls by 0.35 m at the eaves and 0.2 m at each gable, and starts 0.1 m below
    // the wall tops so no gap shows. The rise is 0.32 of the depth: 1.92 m for a 6 m house, capped
    // at 2.4 m from 7.5 m on.
    m.Extrude(Pose::At({0, 0, depth * 0.5f}).Yaw(90.0f),
              {{-depth * 0.5f - 0.35f, height - 0.1f}, {depth * 0.5f + 0.35f, height - 0.1f}, {0.0f, height + rise}},
              width + 0.4f, 0.02f, tiles, wall);
    // Gutters along both eaves, a downpipe at the front right.
    for (float z : {-0.42f, depth + 0.42f})
        m.Tube(Pose::At({0, height - 0.16f, z}), {{-width * 0.5f - 0.2f, 0, 0}, {width * 0.5f + 0.2f, 0, 0}}, 0.06f, 8,
               gutter);
    // Runs up just in front of the wall, then bends out to z = -0.34 near the top to meet the
    // front gutter, whose centre is at z = -0.42.
    m.Tube(Pose::At({width * 0.5f - 0.25f, 0, -0.09f}),
           {{0, 0.05f, 0}, {0, height - 0.3f, 0}, {0, height - 0.18f, -0.25f}}, 0.04f, 8, gutter);
    // A chimney on the ridge.
    m.RoundedBox(Pose::At({-width * 0.25f, height + rise + 0.1f, depth * 0.5f}), {0.7f, 1.4f, 0.6f}, 0.02f, wall, 1,
                 "+x-x+y+z-z");
    // w and h are the size of the glass: the panel is 0.16 m larger each way to make room for a
    // 0.08 m frame on every side. The sill hangs below that frame and is a little wider than it.
    auto window = [&](float cx, float cy, float w, float h) {
        const Pose at = Pose::At({cx, cy, -0.01f}).Facing(toFront);
        m.InsetPanel(at, {w + 0.16f, h + 0.16f}, 0.08f, 0.05f, frame, glass, 0.06f);
        m.RoundedBox(Pose::At({cx, cy - h * 0.5f - 0.12f, -0.06f}), {w + 0.3f, 0.07f, 0.14f}, 0.01f, stone, 1);
    };
    // Measured down from the eaves, while the ground floor's heights are fixed. A 5 m house puts
    // the upper centres at 3.65 m and their sills just under 3 m, clear of the 2.28 m top of the
    // porch canopy; much lower eaves would bring the two rows together.
    const float upper = height - 1.35f;
    // The row starts 1.6 m in from the -X end and steps 2.8 m, so it isn't centred. For a 9 m wide
    // house the centres are -2.9, -0.1 and 2.7; the next, 5.5, is past the limit of 3.5. The limit
    // keeps a pane's edge at least 0.4 m from the corner.
    for (float wx = -width * 0.5f + 1.6f; wx < width * 0.5f - 1.0f; wx += 2.8f) window(wx, upper, 1.2f, 1.1f);
    const Surface door{.finish = Finish::PaintedMetal, .base = {40, 70, 110, 255}};
    // Positions here are fixed, not scaled to the width. The canopy reaches x = 4.3, so a Garage
    // house must be wider than 8.6 m, and everything below x = 0 stays bare wall. Bare matches
    // neither branch and gets no ground floor openings.
    if (floor == HouseFloor::Garage) {
        window(1.2f, 1.5f, 1.6f, 1.2f);
        m.InsetPanel(Pose::At({3.6f, 1.05f, -0.01f}).Facing(toFront), {1.0f, 2.1f}, 0.12f, 0.03f, door, door, 0.08f);
        m.RoundedBox(Pose::At({3.6f, 2.25f, -0.25f}), {1.4f, 0.06f, 0.5f}, 0.01f, stone, 1);  // porch canopy
    } else if (floor == HouseFloor::Windows) {
        window(-1.4f, 1.5f, 1.6f, 1.2f);
        window(1.4f, 1.5f, 1.6f, 1.2f);
        const Surface red{.finish = Finish::PaintedMetal, .base = {124, 40, 40, 255}};
        m.InsetPanel(Pose::At({0.0f, 1.05f, -0.01f}).Facing(toFront), {1.0f, 2.1f}, 0.12f, 0.03f, red, red, 0.08f);
    }
    rw::GameObject* go = SceneryModel(name, BuildScenery(m), kStoneShine, front, yaw, nullptr);
    // Only the walls collide; the roof, chimney, gutters and sills are outside the box.
    BoxCollide(go, {0, height * 0.5f, depth * 0.5f}, {width, height, depth}, "Concrete");
    return go;
}

// ---- the panel van ------------------------------------------------------------------

namespace {

// Shared by VanShell and VanFittings, which are built as separate objects: the roof, wheels and
// bumpers line up with the body only while both use the same values. Several coordinates in
// VanShell are plain numbers chosen to fit these, so changing one means checking those too.
constexpr float kVanHalfWidth = 0.95f;
constexpr float kWheelX = 1.45f, kWheelRadius = 0.36f;
constexpr float kSill = 0.32f, kRoof = 2.08f;

} // namespace

// Everything goes into one model because a washable has to be a single renderer with one dirt
// mask. The load box runs from x = -2.3 to 1.1, the bonnet from 1.75 to 2.3, and flat side
// polygons with the windscreen close the space between.
Model VanShell(rw::Color32 paint, rw::Color32 stripe) {
    Model m("Van Shell");
    const Surface body{.finish = Finish::PaintedMetal, .base = paint, .alt = {150, 150, 156, 255}};
    const Surface glass{.finish = Finish::Glass, .base = {36, 48, 60, 255}};
    const Surface trim{.finish = Finish::Plastic, .base = {40, 40, 44, 255}};
    const Surface band{.finish = Finish::PaintedMetal, .base = stripe};
    const Surface lamp{.finish = Finish::Glass, .base = {236, 232, 214, 255}};
    const Surface rear{.finish = Finish::Glass, .base = {176, 32, 28, 255}};
    const float w = 2.0f * kVanHalfWidth;
    // The load box: sides and back, its edges rounded; no roof or floor to wash.
    m.RoundedBox(Pose::At({-0.6f, (kSill + kRoof) * 0.5f, 0}), {3.4f, kRoof - kSill, w}, 0.12f, body, 3, "-x+z-z");
    // The cab: the bonnet and the front, rounded, the sloped windscreen from the
    // bonnet to the roof.
    m.RoundedBox(Pose::At({2.025f, 0.71f, 0}), {0.55f, 0.78f, w}, 0.12f, body, 3, "+x+y+z-z");
    // The centre, slope and length are tied to the cab's side polygons. Half of 1.23 m along the
    // slope (-0.6, 0.8) goes from the centre to about (1.9, 1.1) below and (1.16, 2.08) above,
    // which are the polygon's own corners. Move one and the other must follow, or a gap opens.
    m.InsetPanel(Pose::At({1.53f, 1.59f, 0}).Facing({0.8f, 0.6f, 0}), {w - 0.04f, 1.23f}, 0.07f, 0.015f, body, glass, 0.03f);
    for (float side : {-1.0f, 1.0f}) {
        const glm::vec3 out{0, 0, side};
        // Facing -Z the polygon's x runs along -X.
        auto at = [side](float x, float y) { return glm::vec2(side > 0 ? x : -x, y); };
        // Two layers for each side: `flank` lies in the plane of the body and `proud` 3 mm outside
        // it, because trim drawn in the same plane as the paint would flicker. `at` takes van
        // coordinates and flips x for the -Z side, so one set of points serves both sides.
        const Pose flank = Pose::At({0, 0, side * kVanHalfWidth}).Facing(out);
        const Pose proud = Pose::At({0, 0, side * (kVanHalfWidth + 0.003f)}).Facing(out);
        // The cab's side between the load box and the bonnet, its door window, the
        // load box's window, the stripe, the wheel arches, a mirror.
        m.Polygon(flank, {at(1.1f, kSill), at(1.76f, kSill), at(1.76f, 1.1f), at(1.9f, 1.1f), at(1.16f, kRoof), at(1.1f, kRoof)},
                  body);
        m.Polygon(proud, {at(1.14f, 1.22f), at(1.74f, 1.22f), at(1.3f, 1.84f), at(1.14f, 1.84f)}, glass);
        m.InsetPanel(Pose::At({0.45f, 1.55f, side * (kVanHalfWidth + 0.004f)}).Facing(out), {0.9f, 0.66f}, 0.05f,
                     0.01f, trim, glass, 0.01f);
        m.RoundedBox(Pose::At({-0.55f, 1.05f, side * (kVanHalfWidth + 0.004f)}), {3.4f, 0.18f, 0.01f}, 0.0f, band, 1,
                     side > 0 ? "+z" : "-z");
        // Thirteen points trace a half ellipse from the sill up to y = 0.76 and back down, and the
        // closing edge runs along the sill. The front arch spans x = 0.99 to 1.91, across the
        // joins between load box, cab side and bonnet, which is why it is drawn on the proud
        // layer.
        for (float wx : {-kWheelX, kWheelX}) {
            std::vector<glm::vec2> arch;
            for (int k = 0; k <= 12; ++k) {
                const float a = 3.14159265f * static_cast<float>(k) / 12.0f;
                arch.push_back(at(wx + 0.46f * std::cos(a), kSill + 0.44f * std::sin(a)));
            }
            m.Polygon(proud, arch, trim);
        }
        // The mirrors belong to this washable mesh, so their surface counts towards the body's
        // cleaned share.
        m.RoundedBox(Pose::At({1.6f, 1.45f, side * (kVanHalfWidth + 0.1f)}), {0.1f, 0.18f, 0.2f}, 0.03f, trim, 2);
    }
    // Front: grille, headlamps; back: lamps and the rear doors' windows and seam.
    const Pose front = Pose::At({2.3f + 0.005f, 0, 0}).Facing({1, 0, 0});
    // `Then` places a panel in the frame of the front face, where local x runs across the van.
    // That is why the lamps below pass their z as x; the pairs are symmetrical, so the direction
    // of that axis doesn't matter.
    m.InsetPanel(front.Then(Pose::At({0, 0.72f, 0})), {1.0f, 0.24f}, 0.03f, 0.02f, trim, trim, 0.02f);
    for (float z : {-0.68f, 0.68f}) {
        m.InsetPanel(front.Then(Pose::At({z, 0.82f, 0})), {0.3f, 0.16f}, 0.02f, 0.01f, trim, lamp, 0.02f);
        m.RoundedBox(Pose::At({-2.3f - 0.01f, 0.85f, z * 1.2f}), {0.03f, 0.4f, 0.16f}, 0.01f, rear, 1, "-x+y+z-z");
    }
    const Pose back = Pose::At({-2.3f - 0.004f, 0, 0}).Facing({-1, 0, 0});
    for (float z : {-0.44f, 0.44f})
        m.InsetPanel(back.Then(Pose::At({z, 1.62f, 0})), {0.7f, 0.48f}, 0.04f, 0.01f, trim, glass, 0.01f);
    m.RoundedBox(Pose::At({-2.3f - 0.006f, 1.15f, 0}), {0.01f, 1.6f, 0.025f}, 0.0f, trim, 1, "-x");
    return m;
}

// Adds two scenery objects as children of the van, so they travel with it when it moves. They take
// no dirt and have no colliders. Call it once per van, since each call adds another set.
void VanFittings(rw::GameObject* van, rw::Color32 paint) {
    rw::Transform* parent = van->transform();
    const Surface body{.finish = Finish::PaintedMetal, .base = paint};
    const Surface tyre{.finish = Finish::Rubber, .base = {30, 30, 32, 255}};
    const Surface rim{.finish = Finish::Chrome, .base = {190, 192, 196, 255}};
    const Surface bumper{.finish = Finish::Plastic, .base = {46, 46, 50, 255}};
    const Surface rack{.finish = Finish::Chrome, .base = {150, 152, 156, 255}};
    Model roof("Van Roof");
    // Only the top face is made. It lies at y = 2.09, 1 cm above the shell's upper edge, and
    // covers the same 3.4 m length as the load box.
    roof.RoundedBox(Pose::At({-0.6f, kRoof - 0.06f, 0}), {3.4f, 0.14f, 2.0f * kVanHalfWidth}, 0.06f, body, 2, "+y");
    for (float z : {-0.7f, 0.7f})
        roof.Tube(Pose::At({0, kRoof + 0.08f, z}), {{-2.1f, 0, 0}, {0.9f, 0, 0}}, 0.025f, 6, rack);
    for (float x : {-1.8f, -0.6f, 0.6f})
        roof.Tube(Pose::At({x, kRoof + 0.08f, 0}), {{0, 0, -0.75f}, {0, 0, 0.75f}}, 0.02f, 6, rack);
    SceneryModel("Van Roof", BuildScenery(roof), kPaintShine, {}, 0.0f, nullptr, parent);
    Model fit("Van Wheels");
    for (float wx : {-kWheelX, kWheelX})
        for (float side : {-1.0f, 1.0f}) {
            // The axle's height equals the wheel's radius, so the tyres just touch y = 0. Aligning
            // it to `side` points the lathe's axis outwards on both sides, so the rim, set 0.115 m
            // along it, ends up on the outer face each time.
            const Pose axle = Pose::At({wx, kWheelRadius, side * 0.8f}).Aligned({0, 0, side});
            fit.Lathe(axle, modelling::WheelProfile(kWheelRadius, 0.24f), 24, tyre);
            fit.Lathe(axle.Then(Pose::At({0, 0.115f, 0})), {{0.0f, 0.01f}, {0.2f, 0.0f}, {0.24f, -0.01f}}, 16, rim);
        }
    // The bumpers overlap the body ends at x = 2.3 and -2.3 by 5 cm to hide the joint, and bring
    // the full length to 4.82 m.
    fit.RoundedBox(Pose::At({2.33f, 0.42f, 0.0f}), {0.16f, 0.24f, 2.0f * kVanHalfWidth + 0.04f}, 0.06f, bumper, 3);
    fit.RoundedBox(Pose::At({-2.33f, 0.42f, 0.0f}), {0.16f, 0.24f, 2.0f * kVanHalfWidth + 0.04f}, 0.06f, bumper, 3);
    fit.RoundedBox(Pose::At({-0.2f, 0.3f, 0.0f}), {3.6f, 0.12f, 2.0f * kVanHalfWidth - 0.1f}, 0.0f, bumper, 1,
                   "+x-x+z-z-y");  // the floor pan under the body
    SceneryModel("Van Wheels", BuildScenery(fit), kPlasticShine, {}, 0.0f, nullptr, parent);
}

// ---- garden and street things ---------------------------------------------------------

void Tree(const char* name, glm::vec3 at, float height, uint32_t seed) {
    Model m(name);
    const Surface bark{.finish = Finish::Wood, .base = {92, 70, 52, 255}, .alt = {70, 52, 38, 255}, .cell = 0.08f};
    const Surface leaves{.finish = Finish::Grass, .base = {62, 108, 50, 255}, .alt = {46, 86, 40, 255}, .seed = seed};
    m.Lathe(Pose::At({}), {{0.2f, 0.0f}, {0.14f, height * 0.3f}, {0.1f, height * 0.6f}, {0.0f, height * 0.62f}}, 10,
            bark);
    // A crown of a few rounded clumps round the top of the trunk.
    const float r = height * 0.26f;
    const glm::vec3 crown{0, height * 0.68f, 0};
    auto blob = [&](glm::vec3 c, float s) {
        m.Lathe(Pose::At(crown + c), {{0.0f, -s}, {s * 0.7f, -s * 0.75f}, {s, -s * 0.1f}, {s * 0.85f, s * 0.55f}, {0.0f, s}},
                12, leaves);
    };
    blob({0, 0, 0}, r);
    // The seed turns the three side clumps so that neighbouring trees differ. There are only seven
    // turns, so seeds 1 and 8 give the same outline, though their leaf patterns are seeded apart.
    // The 2.1 radian step is close to a third of a circle.
    const float turn = static_cast<float>(seed % 7) * 0.9f;
    for (int k = 0; k < 3; ++k) {
        const float a = turn + static_cast<float>(k) * 2.1f;
        blob({std::cos(a) * r * 0.7f, r * (0.1f + 0.2f * static_cast<float>(k % 2)), std::sin(a) * r * 0.7f}, r * 0.72f);
    }
    rw::GameObject* go = SceneryModel(name, BuildScenery(m, 16.0f, 512), kWoodShine, at, 0.0f, nullptr);
    // Covers the trunk up to 2 m; the crown has no collider.
    BoxCollide(go, {0, 1.0f, 0}, {0.4f, 2.0f, 0.4f}, "Wood");
}

// The shrub stands 1.5 times its radius high. Its box is slightly smaller than the leaves: a
// radius of 0.5 m gives a 0.75 m shrub in a box 0.8 m wide and 0.7 m high.
void Shrub(const char* name, glm::vec3 at, float radius, rw::Color32 leaves) {
    Model m(name);
    const Surface s{.finish = Finish::Grass, .base = leaves, .alt = {40, 76, 36, 255}};
    m.Lathe(Pose::At({}), {{0.0f, 0.0f}, {radius * 0.9f, radius * 0.15f}, {radius, radius * 0.7f},
                           {radius * 0.7f, radius * 1.3f}, {0.0f, radius * 1.5f}},
            12, s);
    rw::GameObject* go = SceneryModel(name, BuildScenery(m, 24.0f, 256), kWoodShine, at, 0.0f, nullptr);
    BoxCollide(go, {0, radius * 0.7f, 0}, glm::vec3(radius * 1.6f, radius * 1.4f, radius * 1.6f), "Wood");
}

void PlantPot(const char* name, glm::vec3 at, float height, rw::Color32 pot) {
    Model m(name);
    const Surface clay{.finish = Finish::Concrete, .base = pot};
    const Surface soil{.finish = Finish::Gravel, .base = {70, 54, 40, 255}};
    const Surface leaves{.finish = Finish::Grass, .base = {70, 120, 56, 255}, .alt = {48, 90, 40, 255}};
    const float r = height * 0.45f;
    m.Lathe(Pose::At({}), {{0.0f, 0.0f}, {r * 0.72f, 0.0f}, {r, height * 0.9f}, {r * 1.08f, height * 0.92f},
                           {r * 1.08f, height}, {r * 0.95f, height}, {r * 0.92f, height * 0.9f}, {0.0f, height * 0.88f}},
            16, clay);
    m.Lathe(Pose::At({0, height * 0.88f, 0}), {{0.0f, 0.0f}, {r * 0.92f, 0.0f}, {r * 0.92f, 0.01f}, {0.0f, 0.01f}}, 12,
            soil);
    m.Lathe(Pose::At({0, height * 0.85f, 0}), {{0.0f, 0.0f}, {r * 1.2f, height * 0.3f}, {r, height * 0.9f},
                                               {0.0f, height * 1.2f}},
            10, leaves);
    rw::GameObject* go = SceneryModel(name, BuildScenery(m, 32.0f, 256), kStoneShine, at, 0.0f, nullptr);
    BoxCollide(go, {0, height * 0.5f, 0}, {r * 2.0f, height, r * 2.0f}, "Concrete");
}

// The arm always reaches towards -Z and there is no yaw, so choose the position with that in mind.
// The arm starts inside the post and ends inside the lamp head to hide both joints. The head is
// only a pale glass surface; no light is created.
void LampPost(const char* name, glm::vec3 at) {
    Model m(name);
    const Surface iron{.finish = Finish::PaintedMetal, .base = {30, 34, 38, 255}};
    const Surface lamp{.finish = Finish::Glass, .base = {240, 226, 180, 255}};
    m.Lathe(Pose::At({}), {{0.0f, 0.0f}, {0.14f, 0.0f}, {0.14f, 0.5f}, {0.07f, 0.7f}, {0.06f, 4.2f}, {0.0f, 4.2f}}, 12,
            iron);
    m.Tube(Pose::At({}), {{0, 4.1f, 0}, {0, 4.5f, -0.2f}, {0, 4.55f, -0.7f}}, 0.04f, 8, iron);
    m.Lathe(Pose::At({0, 4.3f, -0.75f}), {{0.0f, 0.0f}, {0.16f, 0.12f}, {0.2f, 0.2f}, {0.0f, 0.26f}}, 12, lamp);
    rw::GameObject* go = SceneryModel(name, BuildScenery(m, 32.0f, 256), kPaintShine, at, 0.0f, nullptr);
    BoxCollide(go, {0, 1.0f, 0}, {0.28f, 2.0f, 0.28f}, "Metal");
}

void Bollard(const char* name, glm::vec3 at) {
    Model m(name);
    const Surface iron{.finish = Finish::PaintedMetal, .base = {28, 30, 34, 255}};
    const Surface band{.finish = Finish::PaintedMetal, .base = {200, 170, 70, 255}};
    m.Lathe(Pose::At({}), {{0.0f, 0.0f}, {0.12f, 0.0f}, {0.11f, 0.75f}, {0.13f, 0.8f}, {0.08f, 0.95f}, {0.0f, 0.98f}}, 12,
            iron);
    // The post tapers from 0.12 to 0.11 m over its first 0.75 m, so at this height its radius is
    // about 0.112. At 0.115 the band stands some 3 mm proud and stays visible; a smaller radius
    // would sink it into the iron.
    m.Lathe(Pose::At({0, 0.62f, 0}), {{0.115f, 0.0f}, {0.115f, 0.06f}}, 12, band);
    rw::GameObject* go = SceneryModel(name, BuildScenery(m, 32.0f, 256), kPaintShine, at, 0.0f, nullptr);
    BoxCollide(go, {0, 0.5f, 0}, {0.26f, 1.0f, 0.26f}, "Metal");
}

} // namespace content::CareerProps

// ---- dirt by kind --------------------------------------------------------------------

namespace content::CareerProps {

// Grime leaves the switch and shares the final return, which also gives any value outside the enum
// a usable colour.
glm::vec4 DirtColour(Dirt dirt) {
    switch (dirt) {
    case Dirt::Mud: return {0.40f, 0.30f, 0.19f, 1.0f};
    case Dirt::RoadFilm: return {0.33f, 0.31f, 0.28f, 1.0f};
    case Dirt::Moss: return {0.30f, 0.38f, 0.16f, 1.0f};
    case Dirt::Algae: return {0.22f, 0.30f, 0.20f, 1.0f};
    case Dirt::Soot: return {0.13f, 0.12f, 0.11f, 1.0f};
    case Dirt::Grime: break;
    }
    return {0.34f, 0.30f, 0.25f, 1.0f};
}

// Painted on the first request for a kind and then handed out again, so writing to the returned
// texture would change every material using that kind.
std::shared_ptr<rw::Texture2D> DirtTexture(Dirt dirt) {
    static std::map<Dirt, std::shared_ptr<rw::Texture2D>> made;
    if (auto it = made.find(dirt); it != made.end()) return it->second;
    using ProceduralTextures::TilingNoise;
    constexpr int kSize = 128;
    // Patterns add at most 9 to this seed, and a step of 17 keeps each kind's seeds apart: mud
    // uses 401 to 410, road film starts at 418. The number comes from the enum's order, so
    // reordering Dirt changes every pattern.
    const uint32_t seed = 401u + 17u * static_cast<uint32_t>(dirt);
    auto t = std::make_shared<rw::Texture2D>(std::string("Dirt ") + std::to_string(static_cast<int>(dirt)), kSize, kSize);
    std::vector<rw::Color32>& px = t->MutablePixels();
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const float u = (x + 0.5f) / kSize, v = (y + 0.5f) / kSize;
            const float broad = TilingNoise(u, v, 4, seed, 3), fine = TilingNoise(u, v, 32, seed + 9, 2);
            glm::vec3 rgb(1.0f);
            float alpha = 1.0f;  // how thickly the dirt covers where the mask says it lies
            switch (dirt) {
            case Dirt::Mud: {
                // Splashes: dark wet clots in a lighter dried film.
                const float clot = glm::smoothstep(0.55f, 0.7f, TilingNoise(u, v, 12, seed + 3, 3));
                // The narrow smoothstep gives clots a fairly crisp edge. Inside one the colour
                // falls to 0.62 of the film's and the alpha reaches 1; outside, the film stays at
                // 0.82 and lets a little of the surface through.
                rgb = glm::vec3(0.78f + 0.35f * broad) * glm::mix(1.0f, 0.62f, clot) * (0.92f + 0.16f * fine);
                alpha = 0.82f + 0.18f * clot;
                break;
            }
            case Dirt::RoadFilm: {
                // A fine even film, streaked downwards by rain.
                const float streak = TilingNoise(u * 0.25f, v, 16, seed + 5, 2);
                rgb = glm::vec3(0.85f + 0.25f * streak) * (0.95f + 0.1f * fine);
                alpha = 0.7f + 0.25f * streak;
                break;
            }
            case Dirt::Moss: {
                // Cushions of green with yellow tips and dark hollows.
                const float clump = glm::smoothstep(0.35f, 0.75f, TilingNoise(u, v, 10, seed + 3, 3));
                // Blue rises less than red and green towards the tips, which is what turns them
                // yellow. Values over 1 are cut by the clamp below, so the tips end at the full
                // tint in red and green.
                rgb = glm::mix(glm::vec3(0.55f, 0.6f, 0.5f), glm::vec3(1.25f, 1.2f, 0.85f), clump) * (0.85f + 0.3f * fine);
                alpha = 0.8f + 0.2f * clump;
                break;
            }
            case Dirt::Algae: {
                // Green-black runs down the surface.
                const float run = TilingNoise(u * 0.2f, v, 20, seed + 7, 2);
                // Where `run` is 0 the factors are 0.6, 0.7, 0.6, so the thin parts lean green; at
                // 1 they are 1.2, 1.2, 1.05 and the tint shows at full strength.
                rgb = glm::vec3(0.6f + 0.6f * run, 0.7f + 0.5f * run, 0.6f + 0.45f * run) * (0.9f + 0.2f * broad);
                alpha = 0.78f + 0.22f * run;
                break;
            }
            case Dirt::Soot: {
                const float smudge = TilingNoise(u, v, 6, seed + 3, 4);
                // From a smudge of 0.5 upwards the factor reaches 1 and is clamped, so the
                // variation shows only as darker patches in the lower half.
                rgb = glm::vec3(0.7f + 0.6f * smudge);
                alpha = 0.85f + 0.15f * smudge;
                break;
            }
            case Dirt::Grime:
                // Leaves alpha at 1, so grime covers fully wherever the mask has dirt and varies
                // in colour alone.
                rgb = glm::vec3(0.75f + 0.5f * broad) * (0.94f + 0.12f * fine);
                break;
            }
            // The clamp must come before the scaling: a factor of 1.25 would give 318, which
            // doesn't fit a byte. It also means the pattern can darken DirtColour but not brighten
            // it. Adding 0.5 makes the casts below round to nearest.
            rgb = glm::clamp(rgb, 0.0f, 1.0f) * 255.0f + 0.5f;
            px[static_cast<size_t>(y) * kSize + x] = {static_cast<uint8_t>(rgb.r), static_cast<uint8_t>(rgb.g),
                                                      static_cast<uint8_t>(rgb.b),
                                                      static_cast<uint8_t>(std::clamp(alpha, 0.0f, 1.0f) * 255.0f + 0.5f)};
        }
    // The pixels were written directly, so the whole square is marked as changed before Apply. The
    // texture enters the cache only after that, when it is complete.
    t->MarkDirty({0, 0, kSize, kSize});
    t->Apply();
    made[dirt] = t;
    return t;
}

} // namespace content::CareerProps
