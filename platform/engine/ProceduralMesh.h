// Meshes made in code for content: box, plane, cylinder, sphere, and compositions of
// them (a van is a box body on cylinder wheels).
//
// Usage:
//   auto crate = rw::ProceduralMesh::Box({1, 1, 1});
//   auto wheel = rw::ProceduralMesh::Cylinder(0.4f, 0.25f, 24);
//   auto van = rw::ProceduralMesh::Combine({{body, glm::mat4(1)}, {wheel, wheelPose}},
//                                          /*packUvs*/ true, "Van");
//
// Contract:
// - Every shape is centred on the origin (the plane lies in y = 0, the cylinder's
//   axis is Y), wound clockwise seen from outside, with outward unit normals.
// - UVs run 0..1 over each face or side, u to the right and v up as seen from outside
//   (box faces: up is +Y, or +Z on the top and bottom faces; the plane: u along +X, v
//   along +Z; the cylinder's side: u once round, v bottom to top; the sphere: u once
//   round, v from the bottom pole to the top one).
// - UvLayout::Atlas instead gives each face (box) or the side and each cap (cylinder)
//   its own cell of the 0..1 square, with a small margin, so a painted mask (dirt
//   layer) is unique on every part of the surface. Combine(..., packUvs = true) does
//   the same across parts: part i keeps its layout, shrunk into cell i of a grid.
// - Combine transforms positions by each part's matrix and normals by its inverse
//   transpose, and keeps faces front-facing under mirroring matrices. Second UVs and
//   vertex colours are kept when any part has them (a part without gets its own UVs
//   and white); packing moves only the first UVs.
// - Counts below their minimum (segments < 3, rings < 2, subdivisions < 1) are raised
//   to it; sizes are used as given.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/Mesh.h"

namespace rw::ProceduralMesh {

enum class UvLayout { PerFace, Atlas };

std::shared_ptr<Mesh> Box(glm::vec3 size = {1.0f, 1.0f, 1.0f}, UvLayout layout = UvLayout::PerFace);
std::shared_ptr<Mesh> Plane(float width = 10.0f, float depth = 10.0f, int subdivisions = 1);
std::shared_ptr<Mesh> Cylinder(float radius = 0.5f, float height = 1.0f, int segments = 24,
                               UvLayout layout = UvLayout::PerFace);
std::shared_ptr<Mesh> Sphere(float radius = 0.5f, int segments = 24, int rings = 16);

struct Part {
    std::shared_ptr<const Mesh> mesh;
    glm::mat4 transform{1.0f};
};
std::shared_ptr<Mesh> Combine(const std::vector<Part>& parts, bool packUvs = false, std::string name = "Combined");

// The cell that part `index` of `count` gets when UVs are packed: {min, max} in 0..1
// (inset by the margin). Exposed for tools that paint a part's cell.
std::pair<glm::vec2, glm::vec2> PackedCell(int index, int count);

} // namespace rw::ProceduralMesh
