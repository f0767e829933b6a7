// What the career places are built from: models of the modelling kit
// (content/modelling/Model.h) turned into washable objects and scenery, the dirt each
// kind of surface collects, and the pieces the three places share (ground, houses,
// the panel van, trees and garden things).
//
// Usage:
//   using namespace content::CareerProps;
//   Model bin("Bin");
//   bin.RoundedBox(Pose::At({0, 0.5f, 0}), {0.6f, 1.0f, 0.7f}, 0.04f, {.finish = Finish::Plastic}, 3, "+x-x+y+z-z");
//   const Built b = BuildWashable(bin);
//   rw::GameObject* go = WashableModel("Bin", b, Dirt::Mud, kPlasticShine, 7, {2, 0, 3});
//   place.washables.push_back(MakeWashable(go, {.name = "Bin", .maskWidth = b.maskWidth, ...}));
//
// Contract:
// - Washables are built at kWashDensity texels per metre (the dirt mask costs the
//   same per square metre everywhere; the kit lowers it only to fit 1024 square), and
//   leave out the faces nobody can reach (undersides, roofs above reach): the cleaned
//   share is a share of what the player can wash.
// - A washable's material is a Grimy one over the model's painted colour texture (its
//   alpha the shine mask), the dirt tinted and patterned by its Dirt kind, its
//   emission black. Scenery is the same colour texture under a plain lit material.
// - Built models are cached by the kit: the next task of a place (its scene reloads)
//   gets the same meshes and textures back; treat them as read-only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "content/modelling/Model.h"
#include "content/modelling/Surface.h"
#include "engine/GameObject.h"
#include "engine/Material.h"
#include "engine/Texture2D.h"

namespace content::CareerProps {

using modelling::Built;
using modelling::Finish;
using modelling::Model;
using modelling::Pose;
using modelling::Surface;

inline constexpr float kWashDensity = 128.0f;    // texels per metre on washables
inline constexpr float kSceneryDensity = 48.0f;  // on scenery (colour only)

// What collects on a surface: mud and road film on vehicles and paving, moss and algae
// on stone and wood in the shade, soot on a barbecue, grime on a shop front.
enum class Dirt { Mud, RoadFilm, Moss, Algae, Soot, Grime };
glm::vec4 DirtColour(Dirt dirt);
// A seamless 128 x 128 pattern for "_DecalTex" (rgb multiplies DirtColour, alpha how
// thickly it lies), one per kind, shared.
std::shared_ptr<rw::Texture2D> DirtTexture(Dirt dirt);

// How a material takes the light (the colour texture's alpha scales the highlight and
// the sky reflection per texel, so glass and paint share one material).
struct Shine {
    float gloss = 0.3f;
    float specular = 0.5f;
    float reflectivity = 0.0f;
};
inline constexpr Shine kPaintShine{0.7f, 0.9f, 0.35f};
inline constexpr Shine kPlasticShine{0.45f, 0.5f, 0.12f};
inline constexpr Shine kWoodShine{0.12f, 0.15f, 0.0f};
inline constexpr Shine kStoneShine{0.08f, 0.1f, 0.0f};
inline constexpr Shine kGlassShine{0.8f, 1.0f, 0.5f};

Built BuildWashable(const Model& model);
Built BuildScenery(const Model& model, float texelsPerMetre = kSceneryDensity, int maxSize = 1024);

// A washable's body before MakeWashable, at a world position and yaw (degrees).
rw::GameObject* WashableModel(const char* name, const Built& built, Dirt dirt, Shine shine, uint32_t seed,
                              glm::vec3 position, float yaw = 0.0f);
// A scenery object with a static mesh collider of the given washer surface (none: no
// collider). Under a parent, position and yaw are local.
rw::GameObject* SceneryModel(const char* name, const Built& built, Shine shine, glm::vec3 position, float yaw,
                             const char* surface, rw::Transform* parent = nullptr);
// A flat ground plane (top at y = position.y) tiled with the surface's pattern
// (`tileMetres` square a repeat), a box collider 0.2 m deep under it.
rw::GameObject* GroundPlane(const char* name, glm::vec2 size, const Surface& surface, float tileMetres,
                            glm::vec3 position, const char* collider = "Ground");
// A static box collider on an existing object (local centre and size).
void BoxCollide(rw::GameObject* go, glm::vec3 center, glm::vec3 size, const char* surface);
// A block of scenery (rounded by `radius`, box collider included) at a world centre.
rw::GameObject* Block(const char* name, glm::vec3 center, glm::vec3 size, float radius, const Surface& surface,
                      const char* collider);

// A brick house seen from the front: `front` is the middle of its front wall's foot,
// the front faces -Z turned by yaw, size is width, eaves height and depth; a tiled
// pitched roof with gutters and a downpipe, a chimney, framed upper windows with
// sills and a ground floor as `floor` says (a garage gap on the left half, windows
// and a door, or bare for a shop front to go on).
enum class HouseFloor { Garage, Windows, Bare };
inline constexpr rw::Color32 kMortarColour{196, 188, 176, 255};
rw::GameObject* HouseFront(const char* name, glm::vec3 front, float yaw, glm::vec3 size, rw::Color32 brick,
                           HouseFloor floor);

// A panel van 4.6 m long, 1.9 m wide, facing +X with its base on y = 0: the washable
// body (sides, front, back, bonnet, windscreen, windows, lights; no roof, no
// underside)...
Model VanShell(rw::Color32 paint, rw::Color32 stripe);
// ...and what goes with it, under `van`: the roof (out of reach), wheels with tyres
// and rims, bumpers, mirrors.
void VanFittings(rw::GameObject* van, rw::Color32 paint);

// Garden and street things (scenery): a tree, a round shrub, a pot with a plant, a
// lamp post, a bollard; each with a small collider where it stands.
void Tree(const char* name, glm::vec3 at, float height, uint32_t seed = 1);
void Shrub(const char* name, glm::vec3 at, float radius, rw::Color32 leaves = {66, 112, 52, 255});
void PlantPot(const char* name, glm::vec3 at, float height, rw::Color32 pot = {170, 92, 60, 255});
void LampPost(const char* name, glm::vec3 at);
void Bollard(const char* name, glm::vec3 at);

} // namespace content::CareerProps
