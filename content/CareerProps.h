// What the career places are built from: a sculpt that gathers flat faces, boxes,
// extrusions and lathes into one mesh whose UVs are laid out at one texel density
// over the whole surface (so a dirt mask costs the same per square metre everywhere,
// and the cleaned percentage is a share of the area), with a colour texture painted
// in the same layout (an object of several colours and patterns stays one renderer
// with one material).
//
// Usage:
//   CareerProps::Sculpt s("Bin");
//   s.Box({0, 0.5f, 0}, {0.6f, 1.0f, 0.7f}, {.base = {40, 90, 50, 255}});
//   CareerProps::Sculpted bin = s.Build(CareerProps::kWashDensity);
//   rw::GameObject* go = CareerProps::WashableSolid("Bin", bin, dirt, 0.3f, 7, {2, 0, 3});
//   place.washables.push_back(MakeWashable(go, {.name = "Bin", .maskWidth = bin.maskWidth, ...}));
//
// Contract:
// - Every face of a sculpt is a chart: its points are laid out in metres in the
//   face's plane (a box face, an extrusion's side, a lathe band unrolled at its
//   larger radius), the charts are packed without overlap with a gap of a few texels
//   and the UVs run 0..1 over a mask of maskWidth x maskHeight texels (multiples of
//   64, at most maxSize) at the density asked for (lowered only to fit maxSize).
// - Faces are given in the sculpt's local frame through `transform` (rigid: no
//   scale); points of a polygon are coplanar and in order round it (either way: the
//   winding follows the normal, which points away from the solid's inside or along
//   the `facing` given).
// - albedo is RGBA8 of the mask's size, each chart filled with its Look (and bled
//   into its gap so mip maps keep the colour); decalScale tiles the grime texture
//   once per metre or so in both directions.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/GameObject.h"
#include "engine/Material.h"
#include "engine/Mesh.h"
#include "engine/Texture2D.h"

namespace content::CareerProps {

inline constexpr float kWashDensity = 128.0f;    // texels per metre on washables
inline constexpr float kSceneryDensity = 48.0f;  // on scenery (colour only)

enum class Pattern {
    Plain,      // the base colour with a faint mottle
    Slabs,      // square slabs of `cell` metres, joints in `alt`
    Bricks,     // bricks `cell` long (0.225 m true to life; larger on far scenery so the
                // courses do not shimmer), a third as high, running bond, mortar in `alt`
    Boards,     // horizontal boards `cell` high (along the face's vertical)
    Slats,      // vertical boards `cell` wide
    Ribs,       // horizontal grooves every `cell` (a sectional door, a shutter)
    Stripes,    // horizontal stripes of `cell`, base and alt in turn (a shop awning)
};

struct Look {
    rw::Color32 base{200, 200, 200, 255};
    rw::Color32 alt{120, 120, 120, 255};
    Pattern pattern = Pattern::Plain;
    float cell = 0.5f;
    float joint = 0.012f;  // metres of joint line
    bool skip = false;     // leave this face out (an extrusion's side)
};

struct Sculpted {
    std::shared_ptr<rw::Mesh> mesh;
    std::shared_ptr<rw::Texture2D> albedo;
    int maskWidth = 64;
    int maskHeight = 64;
    glm::vec2 decalScale{1.0f};
    glm::vec2 sizeMetres{1.0f};  // what the 0..1 UV square spans
};

class Sculpt {
public:
    explicit Sculpt(std::string name);

    glm::mat4 transform{1.0f};

    // A flat polygon (3 or more coplanar points, in order round it). `facing` picks
    // which side is the front: the normal is turned to point along it.
    void Polygon(const std::vector<glm::vec3>& points, glm::vec3 facing, const Look& look);
    // An axis-aligned box (in the sculpt's frame) with the faces named in `faces`
    // ("+x-x+y-y+z-z" by default: all six).
    void Box(glm::vec3 center, glm::vec3 size, const Look& look, const std::string& faces = "+x-x+y-y+z-z");
    // A profile in the XY plane (in order round it), extruded from z0 to z1: the
    // sides and both caps (caps off with caps = false). sideLooks, when given, holds a
    // look per side edge (edge i runs from point i to point i+1).
    void Extrude(const std::vector<glm::vec2>& profile, float z0, float z1, const Look& side, const Look& cap,
                 bool caps = true, const std::vector<Look>& sideLooks = {});
    // A solid of revolution round the Y axis through `base`: profile points are
    // (radius, height), bottom to top; a radius of 0 closes the end.
    void Lathe(const std::vector<glm::vec2>& profile, int segments, glm::vec3 base, const Look& look);

    int triangleCount() const;
    // The mesh and colour texture are shared with every later build of the same
    // sculpt (same name, faces, looks and density): treat them as read-only.
    Sculpted Build(float texelsPerMetre, int maxSize = 1024) const;

private:
    struct Chart {
        std::vector<glm::vec3> pos;   // sculpt frame
        std::vector<glm::vec3> nrm;
        std::vector<glm::vec2> st;    // metres in the chart, from its own minimum
        std::vector<uint32_t> tri;
        glm::vec2 size{0.0f};
        Look look;
        glm::vec2 at{0.0f};           // packed position, metres
    };
    void AddChart(Chart chart);
    Sculpted BuildUncached(float texelsPerMetre, int maxSize) const;

    std::string m_name;
    std::vector<Chart> m_charts;
};

// A scenery object: the sculpt's mesh with a plain lit material carrying its colour
// texture, and a static mesh collider of the given washer surface (none: no collider).
// Under a parent, position and yaw are local.
rw::GameObject* ScenerySolid(const char* name, const Sculpted& s, float gloss, glm::vec3 position, float yaw,
                             const char* surface, rw::Transform* parent = nullptr);
// A washable's body before MakeWashable: a Grimy material (Props::Grimy) over the
// colour texture, its emission black, the grime tiled by decalScale.
rw::GameObject* WashableSolid(const char* name, const Sculpted& s, glm::vec4 dirt, float gloss, uint32_t seed,
                              glm::vec3 position, float yaw = 0.0f);
// A flat ground plane (top at y = position.y) with a box collider 0.2 m deep under it.
rw::GameObject* GroundPlane(const char* name, glm::vec2 size, const Look& look, glm::vec3 position,
                            const char* surface = "Ground");
// A static box collider on an existing object (local centre and size).
void BoxCollide(rw::GameObject* go, glm::vec3 center, glm::vec3 size, const char* surface);
// A plain block of scenery (box collider included) at a world centre.
// A brick house seen from the front: `front` is the middle of its front wall's foot,
// the front faces -Z turned by yaw, size is width, eaves height and depth; a pitched
// roof, upper windows and a ground floor as `floor` says (a garage gap on the left
// half, windows and a door, or bare for a shop front to go on).
enum class HouseFloor { Garage, Windows, Bare };
inline constexpr rw::Color32 kMortarColour{196, 188, 176, 255};
rw::GameObject* HouseFront(const char* name, glm::vec3 front, float yaw, glm::vec3 size, rw::Color32 brick,
                           HouseFloor floor);
rw::GameObject* Block(const char* name, glm::vec3 center, glm::vec3 size, const Look& look, const char* surface);

// A panel van 4.6 m long, 1.9 m wide, facing +X with its base on y = 0: the washable
// body (sides, front, back, windscreen, windows, lights; no roof, no underside)...
Sculpted VanShell(rw::Color32 paint, rw::Color32 stripe);
// ...and what goes with it, under `van`: the roof (clean, out of reach), wheels, bumpers.
void VanFittings(rw::GameObject* van, rw::Color32 paint);

} // namespace content::CareerProps
