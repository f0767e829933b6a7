// Pieces the challenge places share: surfaces sketched face by face with the UVs a dirt
// mask needs, textures painted in code, materials, and solid scenery blocks.
//
// Usage:
//   content::ChallengeProps::Sketch side;
//   ChallengeProps::AddPanel(side, {-5, 0.45f, -1.26f}, {1, 0, 0}, {0, 1, 0}, {10, 2.1f},
//                            {{1.75f, 0.0f, 3.05f, 0.65f}});          // a wheel arch left out
//   auto mesh = ChallengeProps::ToMesh(std::move(side), "Bus Side");
//   auto paint = ChallengeProps::Painted("Livery", 512, 128, [](float u, float v) { ... });
//   auto mat = ChallengeProps::GrimyPaint("Bus Paint", paint, {0.3f, 0.25f, 0.2f, 1}, 0.5f, 7, {10, 2.1f});
//   auto mask = ChallengeProps::MaskSize({10, 2.1f});              // {1024, 224}
//
// Contract:
// - A face is seen from the side its normal points to: normal = cross(up, right), with
//   `right` what a viewer in front of it sees as right. Sketch faces wind clockwise seen
//   from the front, as every engine mesh does. UV u runs along `right`, v along `up`.
// - AddPanel lays planar UVs over the whole panel (uv0 at the origin corner, uv1 at
//   the opposite one); holes (rectangles in panel metres, x along right, y along up)
//   are left out, so their texels stay empty (they hold no dirt and count for nothing).
// - AddGrid joins rows of points (each row the same length, rows running along `up`,
//   points along `right`) with smooth normals; UVs follow the arc length of the first
//   row and the middle column, scaled into uv0..uv1.
// - ToMesh moves the arrays into a mesh; an empty sketch gives an empty mesh.
// - MaskSize gives a mask of kTexelsPerMetre over a surface of `metres` (less, the
//   same both ways, when the longer side would pass 1024), each side a multiple of 32
//   in 64..1024, so every washable's dirt is about equally fine.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "content/Place.h"
#include "content/look/Environment.h"
#include "content/modelling/Model.h"
#include "engine/GameObject.h"
#include "engine/Material.h"
#include "engine/Mesh.h"
#include "engine/Texture2D.h"
#include "engine/Transform.h"

namespace content::ChallengeProps {

inline constexpr float kTexelsPerMetre = 110.0f;

// Vertex arrays being filled.
struct Sketch {
    std::vector<glm::vec3> positions, normals;
    std::vector<glm::vec2> uvs;
    std::vector<uint32_t> triangles;
};

struct Hole {
    float x0, y0, x1, y1;  // metres on the panel
};

void AddQuad(Sketch& s, glm::vec3 origin, glm::vec3 right, glm::vec3 up, glm::vec2 uv0 = {0, 0},
             glm::vec2 uv1 = {1, 1});
void AddPanel(Sketch& s, glm::vec3 origin, glm::vec3 right, glm::vec3 up, glm::vec2 size,
              const std::vector<Hole>& holes = {}, glm::vec2 uv0 = {0, 0}, glm::vec2 uv1 = {1, 1});
// A disc facing cross(up, right), its UVs a circle of `uvRadius` round `uvCentre`.
void AddDisc(Sketch& s, glm::vec3 centre, glm::vec3 right, glm::vec3 up, float radius, int segments,
             glm::vec2 uvCentre = {0.5f, 0.5f}, glm::vec2 uvRadius = {0.5f, 0.5f});
void AddGrid(Sketch& s, const std::vector<std::vector<glm::vec3>>& rows, glm::vec2 uv0 = {0, 0},
             glm::vec2 uv1 = {1, 1});
// A surface of revolution round +Y: profile points (radius, height) from the bottom up.
void AddLathe(Sketch& s, glm::vec3 base, const std::vector<glm::vec2>& profile, int segments,
              glm::vec2 uv0 = {0, 0}, glm::vec2 uv1 = {1, 1});
std::shared_ptr<rw::Mesh> ToMesh(Sketch&& s, std::string name);

glm::ivec2 MaskSize(glm::vec2 metres);

// A texture of w x h texels, each the colour `paint` gives for its centre (u, v in 0..1).
std::shared_ptr<rw::Texture2D> Painted(std::string name, int w, int h,
                                       const std::function<rw::Color32(float u, float v)>& paint);
rw::Color32 Rgb(glm::vec3 c);  // 0..1 to bytes, opaque

std::shared_ptr<rw::Material> Plain(const std::string& name, glm::vec4 color, float gloss = 0.15f);
std::shared_ptr<rw::Material> Textured(const std::string& name, std::shared_ptr<rw::Texture2D> texture,
                                       float gloss = 0.15f, glm::vec2 scale = {1, 1});
// A washable's material: `texture` (may be null) under a grime layer whose texture
// tiles about once every 1.5 m of a surface of `metres`; the shine glows up from black.
std::shared_ptr<rw::Material> GrimyPaint(const std::string& name, std::shared_ptr<rw::Texture2D> texture,
                                         glm::vec4 dirt, float gloss, uint32_t seed, glm::vec2 metres,
                                         glm::vec4 color = {1, 1, 1, 1});

// A solid box of scenery: a box mesh of `size` at world `centre` with a box collider of
// the washer surface `surface` ("" for none), under `parent`.
rw::GameObject* Block(const char* name, glm::vec3 size, glm::vec3 centre, std::shared_ptr<rw::Material> material,
                      const char* surface, rw::Transform* parent = nullptr, float yaw = 0.0f);
// A scenery object of any mesh, with no collider.
rw::GameObject* Shape(const char* name, std::shared_ptr<rw::Mesh> mesh, std::shared_ptr<rw::Material> material,
                      glm::vec3 position, rw::Transform* parent = nullptr, glm::vec3 euler = {0, 0, 0},
                      glm::vec3 scale = {1, 1, 1});
// An invisible collider (keeps the player in, or stands for a shape's volume).
rw::GameObject* Barrier(const char* name, glm::vec3 size, glm::vec3 centre, const char* surface,
                        rw::Transform* parent = nullptr);
// A tree: a trunk and a round crown of `height` metres standing at `foot`.
void Tree(glm::vec3 foot, float height, glm::vec4 leaves, rw::Transform* parent = nullptr);
// A gable roof: a prism `width` (along X) by `depth` (Z), ridge `rise` above `eaves`
// centre, with eaves overhang; its two slopes and two gable ends.
std::shared_ptr<rw::Mesh> GableRoof(float width, float depth, float rise, bool endsToo = true);

// ---- built with the modelling kit ---------------------------------------------------

// What the dirt on a washable is: its tint ("_DecalColor") and its pattern ("_DecalTex",
// one tile about every 1.5 m): grey road film, black soot, green moss and algae,
// weathered grey-brown on wood, orange-brown rust running down in streaks.
enum class Dirt { RoadFilm, Soot, Moss, Algae, Weathering, Rust };
// `scale` tiles the pattern: the kit's meshes carry metre UVs (one tile per 1.5 m).
void TintDirt(rw::Material& material, Dirt kind, glm::vec2 scale = {1.0f / 1.5f, 1.0f / 1.5f});
// The same on the material of `go`'s renderer, keeping its pattern's tiling.
void TintDirt(rw::GameObject* go, Dirt kind);

// A pose whose local +Z is `normal` (any direction, straight up and down included),
// at `centre`.
modelling::Pose FacingPose(glm::vec3 centre, glm::vec3 normal);
// A rectangle w x h centred at `centre` facing `normal` (w across, h up; on a
// horizontal face h runs along Z).
void Rect(modelling::Model& model, glm::vec3 centre, glm::vec3 normal, glm::vec2 size,
          const modelling::Surface& surface);

// The colours of a kit-built object: its painted atlas, lit with a highlight and a
// share of the sky that its painted shine mask scales.
std::shared_ptr<rw::Material> KitMaterial(const std::string& name, const modelling::Built& built, float gloss = 0.45f,
                                          float reflectivity = 0.2f);
// A kit-built piece of scenery: a renderer, no collider.
rw::GameObject* Scenery(const char* name, const modelling::Model& model, rw::Transform* parent = nullptr,
                        float gloss = 0.4f, float reflectivity = 0.15f, float occlusionRadius = 0.6f);
// A kit-built washable: its mask is the model's atlas at kTexelsPerMetre (each side at
// most 1024), its painted colours under dirt of `kind`. spec.maskWidth/Height are
// replaced by the atlas's.
Paint3D_Activation* KitWashable(const char* name, const modelling::Model& model, WashableSpec spec, Dirt kind,
                                rw::Transform* parent = nullptr, float gloss = 0.45f, float reflectivity = 0.2f);

// The scene's surroundings: sky, sun, ambient and fog of `daylight`, the horizon
// backdrop. Returns the sun; a sun another builder made before it is switched off so
// the scene has one.
rw::GameObject* Surroundings(look::Daylight daylight, const look::Backdrop& backdrop);

} // namespace content::ChallengeProps
