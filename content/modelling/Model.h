// The modelling kit: builds the game's meshes in code from shapes — bevelled and
// rounded boxes, extrusions of 2D profiles, lathes, sweeps along paths, panels with
// insets, arrays — with smooth normals on curves and creases on edges, ambient
// occlusion baked into the vertices, an atlas unwrap of even texel density (for the
// dirt mask) and metre UVs (for tiling textures), and a colour texture painted per
// chart from each part's Surface.
//
// Usage:
//   using namespace content::modelling;
//   Model van("Van");
//   Surface paint{.finish = Finish::PaintedMetal, .base = {230, 230, 235, 255}};
//   van.RoundedBox(Pose::At({0, 1.1f, 0}), {4.6f, 1.6f, 1.9f}, 0.12f, paint);
//   van.InsetPanel(Pose::At({2.3f, 1.4f, 0}).Facing({1, 0, 0}), {1.7f, 0.8f}, 0.05f, 0.02f,
//                  paint, {.finish = Finish::Glass, .base = {40, 50, 60, 255}});
//   van.Lathe(Pose::At({1.4f, 0.35f, 0.95f}).Aligned({0, 0, 1}), WheelProfile(0.35f, 0.22f), 24, rubber);
//   Built b = van.Build({.texelsPerMetre = 128, .bakeOcclusion = true});
//   // b.mesh: uv = atlas (unique), uv2 = metres, colors.a = occlusion; b.albedo: painted atlas
//
// Contract:
// - Parts are placed by a Pose (rigid: position and rotation, no scale). Each face of a
//   part becomes a chart: laid out in metres in its plane (curved bands unrolled),
//   packed without overlap with a gap of a few texels into a texture of
//   maskWidth x maskHeight (multiples of 64, at most maxSize: the density is lowered
//   only to fit), so a brush of one size covers the same area on every object.
// - Normals: faces meeting at less than `creaseDegrees` share smooth normals, sharper
//   edges keep a crease (split vertices). Curved shapes (lathes, sweeps, rounded
//   corners) come out smooth.
// - Occlusion: per vertex, the share of the hemisphere over the normal that is open
//   within `occlusionRadius` metres, against the model's own triangles and the ground
//   plane y = groundY when `groundOcclusion`; stored in colors().a (rgb = 1). Off:
//   all 1.
// - Every face is wound clockwise seen from outside (the engine's rule) and closed
//   shapes are closed; degenerate input (a profile of fewer than 3 points, zero sizes)
//   adds nothing and is logged once per model.
// - Build is deterministic and cached by content (same parts, surfaces and options:
//   the same shared mesh and texture, read-only); it may use the load-time workers.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "content/modelling/Surface.h"
#include "engine/Mesh.h"
#include "engine/Texture2D.h"

namespace content::modelling {

struct Pose {
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};

    static Pose At(glm::vec3 p) { return {p, glm::quat(1.0f, 0.0f, 0.0f, 0.0f)}; }
    // Turned about +Y by `degrees` (0 keeps the local axes).
    Pose Yaw(float degrees) const;
    // Rotated so the local +Z points along `forward` (its up kept near +Y).
    Pose Facing(glm::vec3 forward) const;
    // Rotated so the local +Y points along `axis` (lathes and tubes lying down).
    Pose Aligned(glm::vec3 axis) const;
    Pose Then(const Pose& local) const;  // `local` expressed in this pose's frame
    glm::mat4 Matrix() const;
};

struct BuildOptions {
    float texelsPerMetre = 96.0f;
    int maxSize = 1024;
    float creaseDegrees = 35.0f;
    bool bakeOcclusion = true;
    float occlusionRadius = 0.6f;
    int occlusionRays = 24;
    bool groundOcclusion = true;
    float groundY = 0.0f;
    bool paintAlbedo = true;  // false: no colour texture (the material's own texture tiles on uv2)
};

struct Built {
    std::shared_ptr<rw::Mesh> mesh;
    std::shared_ptr<rw::Texture2D> albedo;  // painted atlas, maskWidth x maskHeight (null when not painted)
    int maskWidth = 64;
    int maskHeight = 64;
    float texelsPerMetre = 0.0f;            // after fitting maxSize
    float surfaceArea = 0.0f;               // square metres of all charts
    glm::vec2 decalScale{1.0f};             // atlas UV to ~1 grime tile per metre
};

class Model {
public:
    explicit Model(std::string name);

    // A box `size` centred on the pose, edges rounded with `radius` (0: sharp box;
    // segments 1: a flat bevel). faces: which of "+x-x+y-y+z-z" to keep.
    void RoundedBox(const Pose& pose, glm::vec3 size, float radius, const Surface& surface, int segments = 3,
                    const std::string& faces = "+x-x+y-y+z-z");
    // A closed profile in the pose's XY plane (in order round it, either way) from
    // z = -depth/2 to +depth/2, its front and back edges bevelled by `bevel`.
    void Extrude(const Pose& pose, const std::vector<glm::vec2>& profile, float depth, float bevel,
                 const Surface& side, const Surface& caps);
    // A solid of revolution round the pose's Y axis: profile points (radius, height)
    // bottom to top; radius 0 closes an end. `degrees` < 360 leaves it open.
    void Lathe(const Pose& pose, const std::vector<glm::vec2>& profile, int segments, const Surface& surface,
               float degrees = 360.0f);
    // The same with a surface per profile segment (band i runs from point i to i + 1;
    // the last surface serves any band past the list's end).
    void Lathe(const Pose& pose, const std::vector<glm::vec2>& profile, int segments,
               const std::vector<Surface>& bandSurfaces, float degrees = 360.0f);
    // A closed 2D profile (in the plane across the path) swept along a path of points
    // (in the pose's frame); `closed` joins the last point to the first; open ends are
    // capped. Tube: a round profile of `radius` with `sides` sides.
    void Sweep(const Pose& pose, const std::vector<glm::vec3>& path, const std::vector<glm::vec2>& profile,
               const Surface& surface, bool closed = false);
    void Tube(const Pose& pose, const std::vector<glm::vec3>& path, float radius, int sides, const Surface& surface,
              bool closed = false);
    // A flat panel of `size` (x right, y up, facing the pose's +Z) `thickness` deep with
    // a rectangular inset: the frame `border` wide in `frame`, the inner panel set back
    // by `depth` (negative: raised) in `inner`. Doors, windows, vents, signs.
    void InsetPanel(const Pose& pose, glm::vec2 size, float border, float depth, const Surface& frame,
                    const Surface& inner, float thickness = 0.04f);
    // A flat polygon (3+ coplanar points in the pose's XY plane) facing the pose's +Z.
    void Polygon(const Pose& pose, const std::vector<glm::vec2>& points, const Surface& surface);
    // Another model's parts, placed by pose (arrays: call once per copy).
    void Add(const Model& other, const Pose& pose);

    int triangleCount() const;
    Built Build(const BuildOptions& options = {}) const;

    const std::string& name() const { return m_name; }

    struct Impl;

private:
    void SweepShape(const Pose& pose, const std::vector<glm::vec3>& path, const std::vector<glm::vec2>& profile,
                    const Surface& surface, bool closed, bool smooth);

    std::string m_name;
    std::shared_ptr<Impl> m_impl;  // parts, shared on copy until changed
};

// Profiles for lathes: a tyre with a rim (radius, width), centred on y = 0; the rim's
// dish is at the top (+Y), so lathe it Aligned() with the wheel's outward side.
std::vector<glm::vec2> WheelProfile(float radius, float width);
// Band surfaces for a lathed WheelProfile: the tyre from bead to bead, the rim and hub
// in `rim` (pass to the Lathe overload that takes a surface per band).
std::vector<Surface> WheelSurfaces(const Surface& tyre, const Surface& rim);
// Rows of copies: `count` poses from `first`, each `step` further (in first's frame).
std::vector<Pose> ArrayOf(const Pose& first, glm::vec3 step, int count);

} // namespace content::modelling
